// SPDX-License-Identifier: GPL-3.0-or-later
// Reading record files: whatever bytes a record file or a pending file holds, reading it, taking its score
// and completing a cut-short write never crash; a file within the size limit reads back whole; a score
// read back is one the game would write the same way; a pending file is used only when it is two lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/numbers.h"
#include "fuzz/scratch_folder.h"
#include "platform/posix/file_store_posix.h"
#include "records/record_store.h"

namespace {

namespace fs = std::filesystem;

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellatro::fuzzing::ScratchFolder folder("vellatro-fuzz");
  vellatro::PosixFileStore files;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const vellatro::RecordPaths paths = vellatro::RecordPathsIn(folder.Path() + "/");

  Write(paths.score, bytes);
  const vellatro::RecordText read = vellatro::Leggifiletxt(files, paths.score);
  Require(read.result.ok == (size <= vellatro::kMaxRecordFileBytes));
  Require(read.text == (read.result.ok ? bytes : std::string()));
  Require(read.tooLarge == !read.result.ok);
  if (const std::optional<long long> score = vellatro::StoredScore(read.text)) {
    Require(vellatro::StoredScore(vellatro::NumberText(*score) + "\r\n") == score);
  }

  // The same bytes as a pending file, beside a record of 4 by Luca.
  Write(paths.score, "4\r\n");
  Write(paths.name, "Luca\r\n");
  Write(paths.pending, bytes);
  const std::optional<vellatro::PendingRecord> lines = vellatro::ParsePendingRecord(bytes);
  if (lines) Require(lines->scoreLine + lines->nameLine == bytes);
  const vellatro::RecordWrite finished = vellatro::FinishRecordWrite(files, paths);
  if (size <= 2 * vellatro::kMaxRecordFileBytes) {
    Require(finished.result.ok);
    Require(!fs::exists(paths.pending));
    Require(Read(paths.score) == (lines ? lines->scoreLine : "4\r\n"));
    Require(Read(paths.name) == (lines ? lines->nameLine : "Luca\r\n"));
  }
  fs::remove(paths.pending);
  return 0;
}
