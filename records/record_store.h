#pragma once
// The record: the best game so far, kept as two one-line text files in a per-user folder.
// Paths are UTF-8. No operation keeps a file open; no operation throws.

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/services.h"

namespace vellatro {

// A record file larger than this is taken as no record, without being read.
inline constexpr std::uintmax_t kMaxRecordFileBytes = 64 * 1024;

// folder with exactly one trailing separator ("/" or "\", whichever it already uses; the system's own
// when it ends in none).
std::string GetSystemDir(const std::string& folder);

// Creates the folder and its parents when absent.
FileResult EnsureRecordDir(const std::string& dir);

// Creates the file empty when absent; existing content is left as it was.
FileResult TouchRecordFile(const std::string& path);

struct RecordText {
  std::string text;  // the whole content, line endings included; empty on failure
  FileResult result;
};

// Reads the whole file at nomefile and decodes it from the system's code page.
RecordText Leggifiletxt(FileStore& files, const std::string& nomefile);

// Replaces the file's content with text followed by carriage return and line feed, atomically.
FileResult WriteRecordLine(FileStore& files, const std::string& path, const std::string& text);

struct RecordPaths {
  std::string score;  // aparidrop.txt
  std::string name;   // paridrop.txt
};
RecordPaths RecordPathsIn(const std::string& recordDir);

struct RecordWrite {
  FileResult result;
  std::string failedPath;  // the file that could not be written, when !result.ok
};

// Writes the score file, then the name file. If the name cannot be written the score file gets its old
// bytes back, so the pair never mixes two games.
RecordWrite WriteRecord(FileStore& files, const RecordPaths& paths, const std::string& scoreText,
                        const std::string& name);

// The Italian reason for a system error, for messages that name what went wrong.
std::string ReasonFor(std::error_code error);

}  // namespace vellatro
