// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record files on POSIX systems: UTF-8 on disk, replaced with write, fsync, rename and a sync of the folder.
// The lock is the record's own, a file made with O_EXCL, which holds on a network home shared by several
// computers too.

#include <string>

#include "core/services.h"

namespace vellatro {

class PosixFileStore : public FileStore {
 public:
  FileLook Look(const std::string& path) override;
  FileBytes Read(const std::string& path, std::uint64_t limit) override;
  FileResult MakeFolder(const std::string& path) override;
  FileResult Create(const std::string& path, const std::string& bytes) override;
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override;
  FileResult Remove(const std::string& path) override;
  FileResult Rename(const std::string& from, const std::string& to) override;
  FileNames List(const std::string& folder) override;
  void Pause(int ms) override;
  // CLOCK_BOOTTIME where there is one: a computer suspended while it holds the lock sees its lease end.
  std::int64_t SteadyMs() override;
  std::string Holder() override;
  std::string ToFileText(const std::string& utf8) override { return utf8; }
  std::string FromFileText(const std::string& bytes) override { return bytes; }
};

}  // namespace vellatro
