// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's record store, every operation passed through: a test store overrides the few it changes.

#include <memory>
#include <string>

#include "records/file_store.h"
#include "tests/support/system_file_store.h"

namespace vellatro::testing {

// Passes each operation to one owned SystemFileStore, so a subclass overrides only what it changes
// and the rest reaches the real files unchanged.
class ForwardingStore : public FileStore {
 public:
  FileLook Look(const std::string& path) override { return system_.Look(path); }
  FileBytes Read(const std::string& path, std::uint64_t limit) override { return system_.Read(path, limit); }
  FileResult MakeFolder(const std::string& path) override { return system_.MakeFolder(path); }
  FileResult Create(const std::string& path, const std::string& bytes) override {
    return system_.Create(path, bytes);
  }
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override {
    return system_.ReplaceFile(path, bytes);
  }
  FileResult Remove(const std::string& path) override { return system_.Remove(path); }
  FileResult Rename(const std::string& from, const std::string& to) override {
    return system_.Rename(from, to);
  }
  FileNames List(const std::string& folder) override { return system_.List(folder); }
  // The lock is the system store's own, so its steps do not go through a subclass's overrides; a
  // subclass that wants them to calls FileStore::Lock instead.
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override {
    return system_.Lock(path, waitMs, staleMs);
  }
  void Pause(int ms) override { system_.Pause(ms); }
  std::int64_t SteadyMs() override { return system_.SteadyMs(); }
  std::string Holder() override { return system_.Holder(); }
  std::string ToFileText(const std::string& utf8) override { return system_.ToFileText(utf8); }
  std::string FromFileText(const std::string& bytes) override { return system_.FromFileText(bytes); }

 protected:
  // Lets a subclass reach the real store directly, past its own overrides.
  SystemFileStore& System() { return system_; }

 private:
  SystemFileStore system_;
};

}  // namespace vellatro::testing
