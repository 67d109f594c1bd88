// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder of the fuzz target's own for the record files, made once and removed when the target ends: in
// memory where the system offers it, since a record is synced at every write and a real disk would slow
// every run down a thousandfold.

#include <stdlib.h>  // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vellatro::fuzzing {

class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Without a trailing separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vellatro::fuzzing
