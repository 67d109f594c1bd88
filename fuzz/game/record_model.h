// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the record files must hold, as the game fuzzer models them: the folder and its three files as they
// stand, made as a script asks and looked at as the game left them, and what the exit must do to them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "fuzz/game/script.h"
#include "fuzz/game/show.h"
#include "records/record_store.h"

namespace vellatro::fuzzing {

namespace fs = std::filesystem;

constexpr std::size_t kTooLargeBytes = std::size_t{140} * 1024;  // beyond a record and a pending file

// ---- Making the disk as the script says -----------------------------------------------------------------

inline void Put(const fs::path& path, const FileSpec& spec) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
  switch (spec.kind) {
    case FileKind::Absent:
    case FileKind::kCount:
      return;
    case FileKind::Bytes:
    case FileKind::ScoreLine:
      std::ofstream(path, std::ios::binary | std::ios::trunc) << spec.bytes;
      return;
    case FileKind::Folder:
      fs::create_directory(path, ignored);
      return;
    case FileKind::TooLarge:
      std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(kTooLargeBytes, '7');
      return;
    case FileKind::Loop:
      fs::create_symlink(path.filename(), path, ignored);
      return;
  }
}

inline void PutFolder(const fs::path& path, FolderKind kind) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
  if (kind == FolderKind::Folder) fs::create_directories(path, ignored);
  if (kind == FolderKind::File) std::ofstream(path, std::ios::binary) << "x";
}

// ---- What the disk holds ----------------------------------------------------------------------------------

enum class Kind { Absent, File, Folder, Other };
struct Entry {
  Kind kind = Kind::Absent;
  std::string bytes;
  bool operator==(const Entry&) const = default;
};
struct Disk {
  Entry folder, score, name, pending;
};

inline Entry Look(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error) {
    const bool missing = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    return {missing ? Kind::Absent : Kind::Other, {}};
  }
  if (!fs::exists(status)) return {Kind::Absent, {}};
  if (fs::is_directory(status)) return {Kind::Folder, {}};
  if (!fs::is_regular_file(status)) return {Kind::Other, {}};
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return {Kind::File, std::move(bytes)};
}

// The folder and its three files as they stand now.
inline Disk DiskAt(const std::string& folder) {
  const auto path = [&folder](const char* file) { return folder + "/" + file; };
  return {{Look(folder).kind, {}}, Look(path(kScoreFile)), Look(path(kNameFile)), Look(path(kPendingFile))};
}

inline std::string Show(const Entry& entry) {
  switch (entry.kind) {
    case Kind::Absent:
      return "nothing";
    case Kind::Folder:
      return "a folder";
    case Kind::Other:
      return "something that is not a file";
    case Kind::File:
      break;
  }
  return Show(entry.bytes);
}

// The whole number a score file holds, by the mended rule: surrounding spaces and line endings ignored.
inline std::optional<long long> WholeNumber(std::string text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.back())) text.pop_back();
  const auto first = std::find_if_not(text.begin(), text.end(), space);
  text.erase(text.begin(), first);
  const bool negative = !text.empty() && text[0] == '-';
  if (text.size() == (negative ? 1U : 0U)) return std::nullopt;
  unsigned long long magnitude = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (magnitude > (1ULL << 63U) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (magnitude > (negative ? (1ULL << 63U) : (1ULL << 63U) - 1)) return std::nullopt;
  if (!negative) return static_cast<long long>(magnitude);
  return magnitude == (1ULL << 63U) ? std::numeric_limits<long long>::min()
                                    : -static_cast<long long>(magnitude);
}

// ---- What the exit does to the record ---------------------------------------------------------------------

enum class ExitOutcome {
  Kept,      // the stored game is as good: nothing is written
  Stored,    // this game is better: both files hold it
  NotSaved,  // a file stands in the way: the record stays as it was
};
struct ExitRecord {
  ExitOutcome outcome = ExitOutcome::Kept;
  const char* file = nullptr;  // NotSaved: the file the box names
};

// Once the farewell has closed: the better game is stored, or the reason it cannot be is told. The exit
// first completes a write cut short, under the record's lock (to be had where the record folder is a
// folder), then compares with the pair as it stands, the pending one counted. `now` becomes what the files
// hold after the exit.
inline ExitRecord ExitOnRecord(Disk& now, std::int16_t score, const std::string& name) {
  const auto unreadable = [](const Entry& entry) {
    return entry.kind == Kind::Folder || entry.kind == Kind::Other ||
           (entry.kind == Kind::File && entry.bytes.size() > 2 * kMaxRecordFileBytes);
  };
  const auto replaceable = [](const Entry& entry) {
    return entry.kind == Kind::Absent || entry.kind == Kind::File;
  };
  std::optional<PendingRecord> pendingPair;
  if (now.pending.kind == Kind::File && !unreadable(now.pending)) {
    pendingPair = ParsePendingRecord(now.pending.bytes);
  }
  if (now.folder.kind == Kind::Folder && now.pending.kind == Kind::File && !unreadable(now.pending)) {
    if (!pendingPair) {
      now.pending = {};
    } else if (replaceable(now.score)) {
      now.score = {Kind::File, pendingPair->scoreLine};
      if (replaceable(now.name)) {
        now.name = {Kind::File, pendingPair->nameLine};
        now.pending = {};
        pendingPair.reset();
      }
    }
  }
  const auto unreadableRecord = [](const Entry& entry) {
    return entry.kind == Kind::Folder || entry.kind == Kind::Other;
  };
  if (unreadableRecord(now.score) || unreadableRecord(now.name)) {
    return {ExitOutcome::NotSaved, unreadableRecord(now.score) ? kScoreFile : kNameFile};
  }
  if (now.pending.kind != Kind::Absent && unreadable(now.pending))
    return {ExitOutcome::NotSaved, kPendingFile};
  std::optional<long long> stored;
  if (now.score.kind == Kind::File && now.score.bytes.size() <= kMaxRecordFileBytes) {
    stored = WholeNumber(now.score.bytes);
  }
  if (pendingPair) stored = WholeNumber(pendingPair->scoreLine);
  if (stored && score <= *stored) return {ExitOutcome::Kept};
  if (now.folder.kind != Kind::Folder) return {ExitOutcome::NotSaved, kScoreFile};
  now.score = {Kind::File, std::to_string(score) + "\r\n"};
  now.name = {Kind::File, name + "\r\n"};
  now.pending = {};
  return {ExitOutcome::Stored};
}

}  // namespace vellatro::fuzzing
