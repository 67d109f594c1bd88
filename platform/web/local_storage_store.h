// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record in the browser profile. records/ reads, creates and removes its files through the POSIX store,
// so the page keeps them in Emscripten's file system (a folder named localStorage) and mirrors that folder's
// record files to the localStorage keys of the same names, byte for byte what the desktop's files hold. A
// storage the browser refuses leaves the folder read-only, so the game says what it says of a record folder
// it cannot write.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/file_store_posix.h"

namespace vellatro::web {

inline constexpr const char* kRecordFolder = "localStorage";

class LocalStorageStore final : public PosixFileStore {
 public:
  // Once, before the game starts: whether the browser lets the page use localStorage, and its record.
  void Open();
  bool Usable() const { return usable_; }

  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override;

  // What the keys hold now, into the folder: another tab may have stored a game since.
  void Pull();
  // What the program changed in the folder (a file created or removed), into the keys.
  void Push();

  // The record's lock across tabs instead of a lock file, which would only be seen by this tab: the
  // browser's Web Lock, or where the page has none (plain http) a lock row in IndexedDB. Waited for by the
  // event loop; the keys are read again once it is had, and what changed reaches them before it is let go.
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override;
  // The page's answer to a lock asked for: had, or not had in time.
  void Answered(bool had);

 private:
  class TabLock;

  std::map<std::string, std::optional<std::string>> mirrored_;
  bool usable_ = false;
  bool answered_ = false;
  bool had_ = false;
};

}  // namespace vellatro::web
