// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record files on Windows: text in the system's ANSI code page on disk, each file replaced through a
// flushed temporary file beside it and MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH.
// The lock is a file kept open without sharing: the system (or the file server) lets nobody else open it
// until its handle is closed, which also happens when the holder dies.

#include <string>

#include "core/services.h"

namespace vellatro {

class Win32FileStore final : public FileStore {
 public:
  FileLook Look(const std::string& path) override;
  // Opened sharing read, write and delete, so that a read never blocks another game's replace.
  FileBytes Read(const std::string& path, std::uint64_t limit) override;
  FileResult MakeFolder(const std::string& path) override;
  FileResult Create(const std::string& path, const std::string& bytes) override;
  // On failure the temporary file is gone, the target keeps its old bytes and the code names the cause.
  // Access denied counts as passing: another program holding the file without sharing delete causes it.
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override;
  FileResult Remove(const std::string& path) override;
  FileResult Rename(const std::string& from, const std::string& to) override;
  FileNames List(const std::string& folder) override;
  void Pause(int ms) override;
  // GetTickCount64, which counts the time the computer was asleep.
  std::int64_t SteadyMs() override;
  std::string Holder() override;
  // staleMs is not needed: a lock whose holder died is closed by the system.
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override;
  std::string ToFileText(const std::string& utf8) override;
  std::string FromFileText(const std::string& bytes) override;
};

// The kind of a Windows error code (GetLastError): the standard code where one means the same, a FileError
// where Windows says more, else the Windows code itself.
std::error_code WindowsErrorCode(unsigned long error);

}  // namespace vellatro
