// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record in the browser profile. records/ reads, creates and removes its files through the POSIX store,
// so the page keeps them in Emscripten's file system (a folder named localStorage) and mirrors that folder's
// record files to the localStorage keys of the same names, byte for byte what the desktop's files hold. A
// storage the browser refuses leaves the folder read-only, so the game says what it says of a record folder
// it cannot write.

#include <map>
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

  // One step for the exit's re-read, compare and write across tabs: a Web Lock, waited for by the event
  // loop. Unlock is harmless when nothing is held.
  void Lock();
  void Granted() { granted_ = true; }
  void Unlock();
  bool Locked() const { return locked_; }

 private:
  std::map<std::string, std::optional<std::string>> mirrored_;
  bool usable_ = false;
  bool granted_ = false;
  bool locked_ = false;
};

}  // namespace vellatro::web
