// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record: the best game so far, kept as two one-line text files in a per-user folder.
// Paths are UTF-8. No operation keeps a file open; no operation throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/file_store.h"

namespace vellatro {

inline constexpr const char* kScoreFile = "aparidrop.txt";
inline constexpr const char* kNameFile = "paridrop.txt";
inline constexpr const char* kPendingFile = "record-in-scrittura.txt";
inline constexpr const char* kLockFile = "record-in-uso.lock";

// The exit's short lock on the record: waited for a few seconds at most, so that an exit never hangs, and
// taken over after ten, when its holder (on this computer or another sharing the folder) died holding it.
inline constexpr int kRecordLockWaitMs = 3000;
inline constexpr int kRecordLockStaleMs = 10000;

// A record file larger than this is taken as no record, without being read.
inline constexpr std::uintmax_t kMaxRecordFileBytes = std::uintmax_t{64} * 1024;

// The longest name kept, in bytes: with its line ending the name file stays small enough to be read back
// as a record.
inline constexpr std::size_t kMaxNameBytes = std::size_t{kMaxRecordFileBytes} - 2;

// The score a record file holds: its text with surrounding spaces and line endings removed must be a
// whole number. Nothing when the file is empty or holds anything else.
std::optional<long long> StoredScore(std::string_view recordText);

// folder with exactly one trailing separator ("/" or "\", whichever it already uses; the system's own
// when it ends in none).
std::string GetSystemDir(const std::string& folder);

// Creates the folder and its parents when absent.
FileResult EnsureRecordDir(FileStore& files, const std::string& dir);

// Creates the file empty when absent. An existing file is not opened at all: one the player may read but
// not write still counts as there.
FileResult TouchRecordFile(FileStore& files, const std::string& path);

struct RecordText {
  std::string text;  // the whole content, line endings included; empty on failure
  FileResult result;
  bool tooLarge = false;  // refused unread for its size: it is taken as no record
};

// Reads the whole file at nomefile and decodes it from the system's code page.
RecordText Leggifiletxt(FileStore& files, const std::string& nomefile);

// Replaces the file's content with text followed by carriage return and line feed, atomically.
FileResult WriteRecordLine(FileStore& files, const std::string& path, const std::string& text);

struct RecordPaths {
  std::string score;    // aparidrop.txt
  std::string name;     // paridrop.txt
  std::string pending;  // both new lines, present only while a write of the pair is under way
  std::string lock;     // held by a game while it re-reads, compares and writes the pair
};
RecordPaths RecordPathsIn(const std::string& recordDir);

struct RecordWrite {
  FileResult result;
  std::string failedPath;  // the file that could not be written, when !result.ok
  // The score file could not get its old bytes back: the pending file stays, and the next start-up
  // completes the new pair rather than show a mixed one.
  bool completedAtNextStart = false;
};

// Writes the pending file, then the score file, then the name file, then removes the pending file. If
// the name cannot be written the score file gets its old bytes back, so the pair never mixes two games; a
// program killed between the two files leaves the pending file for FinishRecordWrite.
RecordWrite WriteRecord(FileStore& files, const RecordPaths& paths, const std::string& scoreText,
                        const std::string& name);

// The two lines of a pending file, each with its carriage return and line feed, as they go on disk.
struct PendingRecord {
  std::string scoreLine;
  std::string nameLine;
};
// Nothing unless bytes are exactly two lines, each ended by carriage return and line feed.
std::optional<PendingRecord> ParsePendingRecord(std::string_view bytes);

// Completes a write of the pair that was cut short, from the pending file, then removes it; a pending file
// that does not hold two lines is removed unused. Succeeds at once when there is none.
RecordWrite FinishRecordWrite(FileStore& files, const RecordPaths& paths);

struct RecordProblem {
  std::string path;
  std::string reason;  // in Italian
};

struct LoadedRecord {
  // The two files' whole contents, line endings included; both empty unless both could be read, since a
  // half-read record would show one game's score beside another's name.
  std::string scoreText;
  std::string holderText;
  std::vector<RecordProblem> problems;
  // A record file that is there but could not be read: it may be better than any game, so it is never
  // replaced unseen. Empty when there is none (one too large to be a record is no record).
  std::string unreadFile;
};

// Start-up's work on the record folder: creates it and both files when absent, completes a write of the
// pair that was cut short when the lock can be had (else counts it, as the record, without completing it),
// then reads both files.
LoadedRecord LoadRecord(FileStore& files, const std::string& recordDir);

// The record as it stands on disk now, read by start-up's rules, creating and completing nothing. A pending
// file holding two lines is the record: its game was stored after the pair on disk, which start-up would
// complete from it.
struct StoredRecord {
  // The record's number; nothing when the file is gone, too large or holds no whole number.
  std::optional<long long> score;
  // A record file that is there but could not be read, and why: it must not be replaced unseen.
  std::string unreadFile;
  std::string reason;
};
StoredRecord ReadStoredRecord(FileStore& files, const RecordPaths& paths);

// What the exit's step on the record did.
struct RecordSave {
  enum class Outcome {
    Unread,   // a record file is there but could not be read: nothing was written
    Kept,     // the record is as good as this game or better
    Written,  // this game is the record now
    Failed,   // this game is better but could not be stored: write says why
  };
  Outcome outcome = Outcome::Kept;
  std::string unreadFile;  // Unread: the file, and why
  std::string reason;
  RecordWrite write;    // Failed
  bool locked = false;  // the step ran under the lock
};

// The exit's one step on the record, under the lock beside it when it can be had: completes a write of the
// pair that was cut short, re-reads the record, and stores this game when its score is higher. The lock is
// released before this returns, so no box opens while it is held; without it the step runs all the same,
// counting a pending file without completing it (another game may be writing it).
RecordSave SaveIfBetter(FileStore& files, const RecordPaths& paths, long long score,
                        const std::string& scoreText, const std::string& name);

}  // namespace vellatro
