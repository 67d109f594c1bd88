// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record on a browser's storage: each record file is the key of the same name, byte for byte what the
// desktop's file holds, and the record folder is the storage itself. Standard C++ only, so that the record's
// tests run it against simulated tabs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/file_store.h"

namespace vellatro::web {

// The folder the game is given: every path in it names a key.
inline constexpr const char* kRecordFolder = "localStorage";

// What the page's storage gives: one origin's keys, shared by its tabs, and the lock they share.
class StorageKeys {
 public:
  enum class Stored { Yes, Refused, Full };

  virtual ~StorageKeys() = default;
  // Whether the browser lets the page keep anything (storage blocked, a private window that refuses it).
  virtual bool Usable() = 0;
  virtual std::optional<std::string> Get(const std::string& key) = 0;
  virtual Stored Set(const std::string& key, const std::string& value) = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual std::vector<std::string> Keys() = 0;
  // The record's lock across the origin's tabs: true once had, false when not had within waitMs. A tab that
  // closes lets it go.
  virtual bool TakeLock(int waitMs, int staleMs) = 0;
  virtual void ReleaseLock() = 0;
  virtual std::int64_t SteadyMs() = 0;
  virtual void Pause(int ms) = 0;
  // This tab, among the origin's others.
  virtual std::string Tab() = 0;
};

class KeyFileStore : public FileStore {
 public:
  explicit KeyFileStore(StorageKeys& keys) : keys_(keys) {}

  FileLook Look(const std::string& path) override;
  FileBytes Read(const std::string& path, std::uint64_t limit) override;
  FileResult MakeFolder(const std::string& path) override;
  FileResult Create(const std::string& path, const std::string& bytes) override;
  // One key set: the browser stores it whole or not at all.
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override;
  FileResult Remove(const std::string& path) override;
  FileResult Rename(const std::string& from, const std::string& to) override;
  FileNames List(const std::string& folder) override;
  // The tabs' own lock, not a lock key: a key would not go away with a tab that closes.
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override;
  void Pause(int ms) override { keys_.Pause(ms); }
  std::int64_t SteadyMs() override { return keys_.SteadyMs(); }
  std::string Holder() override { return keys_.Tab(); }
  std::string ToFileText(const std::string& utf8) override { return utf8; }
  std::string FromFileText(const std::string& bytes) override { return bytes; }

 private:
  bool Usable();
  FileResult Store(const std::string& key, const std::string& bytes);

  StorageKeys& keys_;
  std::optional<bool> usable_;
};

}  // namespace vellatro::web
