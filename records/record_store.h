// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record: the best game so far, kept as two one-line text files in a per-user folder.
// Paths are UTF-8. No operation keeps a file open; no operation throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "records/file_store.h"

namespace vellatro {

inline constexpr const char* kScoreFile = "aparidrop.txt";
inline constexpr const char* kNameFile = "paridrop.txt";
inline constexpr const char* kPendingFile = "record-in-scrittura.txt";
inline constexpr const char* kLockFile = "record-in-uso.lock";
// A game that ended while another held the lock, waiting to be folded into the pair by the next holder:
// kOutboxPrefix, a name of that game's own, kOutboxSuffix. It holds two lines, as the pending file does.
inline constexpr const char* kOutboxPrefix = "record-in-attesa.";
inline constexpr const char* kOutboxSuffix = ".txt";

// The record's short lock, and the clock every step on it keeps (docs/record.md says why these numbers):
// - an exit waits for the lock three seconds at most, a start-up one: then it goes on without it;
// - a lock seen unchanged for ten seconds on this computer's steady clock is taken over: its holder died;
// - a holder changes the files only within five seconds of taking the lock (its lease), so that a holder
//   slowed down by up to kRecordSlowCallMs in any call is done before anyone may take its lock over;
// - an exit starts no file call later than nine seconds after it began, but to let go of the lock.
inline constexpr int kRecordLockWaitMs = 3000;
inline constexpr int kRecordStartLockWaitMs = 1000;
inline constexpr int kRecordLockStaleMs = 10000;
inline constexpr int kRecordLeaseMs = 5000;
inline constexpr int kRecordSlowCallMs = 4500;
inline constexpr int kRecordExitBudgetMs = 9000;
static_assert(kRecordLeaseMs + kRecordSlowCallMs < kRecordLockStaleMs,
              "a holder's last write must land before its lock can be taken over");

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
  std::string folder;   // the record folder, ending in its separator
  std::string score;    // aparidrop.txt
  std::string name;     // paridrop.txt
  std::string pending;  // both new lines, present only while a write of the pair is under way
  std::string lock;     // held by a game while it re-reads, compares and writes the pair
};
RecordPaths RecordPathsIn(const std::string& recordDir);

struct [[nodiscard]] RecordWrite {
  FileResult result;
  std::string failedPath;  // the file that could not be written, when !result.ok
  // The new pair is whole in the pending file, which stays, and the next holder completes it rather than
  // show a mixed one.
  bool completedAtNextStart = false;
  // The lease ended before the write was done: before the pending file was written nothing was changed,
  // after it the pending file stands for the new pair (completedAtNextStart).
  bool late = false;
};

// No end: a write outside a lease (tests, a folder where no lock can be made).
inline constexpr std::int64_t kNoLeaseEnd = INT64_MAX;

// Writes the pending file, then the score file, then the name file, then removes the pending file, each
// only before leaseEndMs on the store's steady clock. The pending file is the point of no return: once it is
// whole nothing is undone, so whatever stops the pair after it (a record file that refuses it, a crash, a
// lease that ends) leaves the whole new pair there for FinishRecordWrite (completedAtNextStart).
RecordWrite WriteRecord(FileStore& files, const RecordPaths& paths, const std::string& scoreText,
                        const std::string& name, std::int64_t leaseEndMs = kNoLeaseEnd);

// The two lines of a pending file, each with its carriage return and line feed, as they go on disk.
struct PendingRecord {
  std::string scoreLine;
  std::string nameLine;
};
// Nothing unless bytes are exactly two lines, each ended by carriage return and line feed.
std::optional<PendingRecord> ParsePendingRecord(std::string_view bytes);

// Completes a write of the pair that was cut short, from the pending file, then removes it; a pending file
// that does not hold two lines is removed unused. Succeeds at once when there is none.
RecordWrite FinishRecordWrite(FileStore& files, const RecordPaths& paths,
                              std::int64_t leaseEndMs = kNoLeaseEnd);

struct RecordProblem {
  std::string path;
  std::error_code error;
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

// Start-up's work on the record folder: creates it and both files when absent; when the lock can be had,
// completes a write of the pair that was cut short and folds the games waiting in the outbox into the pair;
// then reads the record, counting what it could not complete or fold: the best game of all is shown.
LoadedRecord LoadRecord(FileStore& files, const std::string& recordDir);

// The record as it stands on disk now, read by start-up's rules, creating and completing nothing. A pending
// file holding two lines stands for the pair: its game was stored after the pair on disk, which the next
// holder completes from it. A game waiting in the outbox counts when it is better.
struct StoredRecord {
  // The record's number; nothing when the file is gone, too large or holds no whole number.
  std::optional<long long> score;
  // A record file that is there but could not be read, and why: it must not be replaced unseen.
  std::string unreadFile;
  std::error_code error;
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
  std::error_code error;
  RecordWrite write;    // Failed
  bool locked = false;  // the step ran under the lock
  bool queued = false;  // Written: into the outbox, for the next holder to fold into the pair
};

// The exit's one step on the record. Under the lock, within its lease: completes a write of the pair that
// was cut short, folds the outbox, re-reads the record and stores this game when its score is higher. A game
// that cannot have the lock in time, or whose lease ends first, reads the files again and, when it is
// better, puts itself into the outbox: nobody writes the pair without the lock, and where not even the
// outbox can be written the game says why. The lock is released before this returns, so no box opens while
// it is held.
RecordSave SaveIfBetter(FileStore& files, const RecordPaths& paths, long long score,
                        const std::string& scoreText, const std::string& name);

}  // namespace vellatro
