// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record files on POSIX systems: UTF-8 on disk, replaced with write, fsync, rename and a sync of the folder.

#include "platform/services.h"

namespace vellatro {

class PosixFileStore final : public FileStore {
 public:
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override;
  std::string ToFileText(const std::string& utf8) override { return utf8; }
  std::string FromFileText(const std::string& bytes) override { return bytes; }
};

}  // namespace vellatro
