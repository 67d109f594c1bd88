// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every file operation the record makes, behind one interface: each system implements it, and a test can
// make any one of them fail. Paths are UTF-8. No operation keeps a file open; no operation throws.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vellatro {

// Why an operation failed: what the record does next depends on it.
enum class FileFault {
  Other,      // anything else: it is not retried
  Absent,     // no such file (only that: a file that cannot be looked at is not absent)
  Exists,     // Create found something at the path
  Transient,  // a network home's dropped session, a file another program holds: it may pass if tried again
};

// What went wrong where no system code says it: the store names the kind, the game words it.
enum class FileError {
  NotAFile = 1,       // something that is neither a file nor a folder stands at the path
  TooLargeForRecord,  // larger than any record file can be
  // Windows tells these apart where POSIX has one code or none.
  FileMissing,
  FolderMissing,
  InUse,  // another program holds the file
  WriteProtected,
  BadName,
  DriveNotReady,
};
const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

// Outcome of a file operation: on failure, its code (the system's, or a FileError) and what to do next.
// Never dropped unread: a failed write that nobody looks at is a record lost.
struct [[nodiscard]] FileResult {
  bool ok = true;
  std::error_code error;
  FileFault fault = FileFault::Other;
  bool Failed(FileFault kind) const { return !ok && fault == kind; }
};

enum class FileKind { Absent, Regular, Folder, Other };

struct [[nodiscard]] FileLook {
  FileResult result;  // fails with Absent when nothing is there
  FileKind kind = FileKind::Absent;
  std::uint64_t size = 0;
  // The modification time the file's own file system stamped, in nanoseconds: on a network home that is the
  // server's clock, so it is only ever compared with another stamp from the same folder.
  std::int64_t stamp = 0;
};

struct [[nodiscard]] FileBytes {
  FileResult result;
  std::string bytes;
};

struct [[nodiscard]] FileNames {
  FileResult result;
  std::vector<std::string> names;  // the names in the folder, without the folder, in no order
};

// A lock had from FileStore::Lock; destroying it releases the lock.
class FileLock {
 public:
  virtual ~FileLock() = default;
  // The store's steady clock when the call that made the lock was issued: a lock on a file server fences no
  // one, so a holder changes the files only within a lease counted from here (see docs/record.md).
  virtual std::int64_t TakenAtMs() const = 0;
  // Keeps the lock where it is when its holder is done, to be taken over once it is judged dead: a holder
  // past its lease lets go this way, as its release could land after another game took the lock over.
  virtual void LeaveBehind() {}
};

class FileStore {
 public:
  virtual ~FileStore() = default;

  // What stands at path, following a link.
  virtual FileLook Look(const std::string& path) = 0;
  // The file's bytes, at most limit + 1 of them, so that a file over the limit shows itself.
  virtual FileBytes Read(const std::string& path, std::uint64_t limit) = 0;
  // The folder and its parents; one that is already there is fine.
  virtual FileResult MakeFolder(const std::string& path) = 0;
  // A new file holding bytes, only when nothing is at path (else it fails with Exists).
  virtual FileResult Create(const std::string& path, const std::string& bytes) = 0;
  // Replaces the file at path with bytes so that a crash or power cut at any moment leaves either the old
  // content or the new one: a temporary file beside it, flushed, renamed over it, the folder synced.
  virtual FileResult ReplaceFile(const std::string& path, const std::string& bytes) = 0;
  virtual FileResult Remove(const std::string& path) = 0;
  // Moves the file at from to to, which holds nothing.
  virtual FileResult Rename(const std::string& from, const std::string& to) = 0;
  // The names in a folder.
  virtual FileNames List(const std::string& folder) = 0;

  // Takes the lock file at path, which keeps one short step on the files beside it to one program at a
  // time, whichever computer it runs on: waits up to waitMs while another holds it. A lock seen unchanged
  // for staleMs on this computer's steady clock (this store remembers what it saw, from one call to the
  // next) is taken over: its holder died. Nothing when it cannot be had in time or cannot be made at all.
  // Built on the operations above unless a system has a lock of its own.
  virtual std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs);

  // Waits, before an operation is tried again.
  virtual void Pause(int ms) = 0;
  // This computer's steady clock in milliseconds, counting the time it was suspended: never set, never
  // going back. Every wait and lease of the record is measured on it.
  virtual std::int64_t SteadyMs() = 0;
  // Who this program is, as a lock it holds says: its computer, its process and a random value.
  virtual std::string Holder() = 0;

  // A text no other lock or file of any game's ever carried: who this program is, and a count of its own.
  std::string NextToken() { return Holder() + " " + std::to_string(++tokens_); }

  // Record texts are UTF-8 in the game; on disk they are in the system's code page.
  virtual std::string ToFileText(const std::string& utf8) = 0;
  virtual std::string FromFileText(const std::string& bytes) = 0;

 private:
  // A lock file held by another, as this store last saw it, and since when on SteadyMs: the watch that
  // tells a dead holder's lock from a live one spans calls, from start-up to the exit.
  struct SeenLock {
    std::int64_t stamp = 0;
    std::string bytes;
    std::int64_t sinceMs = 0;
    // Claims on it already there when the watch began, one on another: if it is still unchanged a stale
    // time later, their claimers died before they could move it.
    std::vector<std::string> claims;
  };
  std::map<std::string, SeenLock> seenLocks_;
  unsigned tokens_ = 0;

  static std::string ClaimName(const std::string& path, const SeenLock& lock);
  SeenLock Watch(const std::string& path, std::int64_t stamp, const std::string& bytes);
  bool TakeOver(const std::string& path, const std::string& token, const SeenLock& judged);
};

inline const FileResult& ResultOf(const FileResult& result) { return result; }
inline const FileResult& ResultOf(const FileLook& look) { return look.result; }
inline const FileResult& ResultOf(const FileBytes& read) { return read.result; }
inline const FileResult& ResultOf(const FileNames& list) { return list.result; }

// A network home's dropped session or another program holding the file passes in a moment: an operation that
// meets one is tried again, for about two seconds in all, never longer.
inline constexpr int kRetryDelaysMs[] = {20, 40, 80, 160, 300, 500, 900};

// Tries the operation again while it meets a fault that passes, starting no try after deadlineMs on the
// store's steady clock.
template <typename Operation>
auto RetryTransient(FileStore& files, Operation operation, std::int64_t deadlineMs = INT64_MAX) {
  auto outcome = operation();
  for (const int delay : kRetryDelaysMs) {
    if (!ResultOf(outcome).Failed(FileFault::Transient)) break;
    if (files.SteadyMs() + delay > deadlineMs) break;
    files.Pause(delay);
    outcome = operation();
  }
  return outcome;
}

// A failure from a system error, with its kind.
FileResult FileFailure(std::error_code error);

// A file handle the server no longer knows (NFS): Windows has no such error.
bool IsStaleHandle(std::error_code error);

}  // namespace vellatro

template <>
struct std::is_error_code_enum<vellatro::FileError> : std::true_type {};
