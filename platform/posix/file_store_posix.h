// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record files on POSIX systems: UTF-8 on disk, replaced with write, fsync, rename and a sync of the folder.
// The lock is a file made with O_EXCL, which holds on a network home shared by several computers too; its
// age is its modification time against this computer's clock.

#include "platform/services.h"

namespace vellatro {

class PosixFileStore final : public FileStore {
 public:
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override;
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override;
  std::string ToFileText(const std::string& utf8) override { return utf8; }
  std::string FromFileText(const std::string& bytes) override { return bytes; }
};

}  // namespace vellatro
