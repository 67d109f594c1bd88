// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/file_store.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>

namespace vellatro {

bool IsStaleHandle(std::error_code error) {
#ifdef ESTALE
  return error.value() == ESTALE && error.category() == std::generic_category();
#else
  static_cast<void>(error);
  return false;
#endif
}

namespace {

// A lock file holds one line; anything longer is not one of ours.
constexpr std::uint64_t kMaxLockBytes = 512;

// FNV-1a: the same number on every computer and every build, as names that games share must be.
std::uint64_t StableHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// A name of this lock attempt's own beside path: the holder text may hold anything a file name may not.
std::string OwnName(const std::string& path, const std::string& token, const char* what) {
  return path + "." + std::to_string(std::hash<std::string>{}(token)) + what;
}

// Puts back a lock that was moved aside by mistake, when its place is still free: its holder is alive and
// knows it by its bytes. The aside copy goes only once the lock is back; one that will not go is litter,
// which a later holder clears once it is old.
void GiveBack(FileStore& files, const std::string& path, const std::string& aside, const std::string& bytes) {
  if (files.Create(path, bytes).ok) static_cast<void>(files.Remove(aside));
}

class HeldLock final : public FileLock {
 public:
  HeldLock(FileStore& files, std::string path, std::string token, std::int64_t takenAtMs)
      : files_(files), path_(std::move(path)), token_(std::move(token)), takenAtMs_(takenAtMs) {}
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() override {
    if (leftBehind_) return;
    // Moved aside under this game's own name first, then read: a lock taken over while this game was held
    // up is another game's now, and a read followed by a remove could remove one made in between.
    const std::string aside = OwnName(path_, token_, ".release");
    const FileResult moved = RetryTransient(files_, [this, &aside] { return files_.Rename(path_, aside); });
    if (!moved.ok) return;
    const FileBytes read =
        RetryTransient(files_, [this, &aside] { return files_.Read(aside, kMaxLockBytes); });
    // One that cannot be read stays: the next holder clears it once it is old.
    if (!read.result.ok) return;
    if (read.bytes == token_) {
      // The lock is let go once it is moved: a copy that will not go is litter, cleared later once old.
      static_cast<void>(RetryTransient(files_, [this, &aside] { return files_.Remove(aside); }));
      return;
    }
    GiveBack(files_, path_, aside, read.bytes);
  }
  std::int64_t TakenAtMs() const override { return takenAtMs_; }
  void LeaveBehind() override { leftBehind_ = true; }

 private:
  FileStore& files_;
  std::string path_;
  std::string token_;
  std::int64_t takenAtMs_;
  bool leftBehind_ = false;
};

}  // namespace

// The file that claims a dead lock: named after the lock (its bytes and stamp) and the dead claims before
// it, so that only one game can make it.
std::string FileStore::ClaimName(const std::string& path, const SeenLock& lock) {
  std::string generation = lock.bytes + "@" + std::to_string(lock.stamp);
  for (const std::string& claim : lock.claims) generation += "/" + claim;
  return path + "." + std::to_string(StableHash(generation)) + ".claim";
}

FileStore::SeenLock FileStore::Watch(const std::string& path, std::int64_t stamp, const std::string& bytes) {
  SeenLock seen{stamp, bytes, SteadyMs(), {}};
  // A claimer switched off before it moved the lock leaves its claim: seen now, it counts as dead if the
  // lock is still unchanged a stale time later.
  for (int level = 0; level < 4; ++level) {
    const FileBytes claim = Read(ClaimName(path, seen), kMaxLockBytes);
    if (!claim.result.ok) break;
    seen.claims.push_back(claim.bytes);
  }
  return seen;
}

// Removes the lock at path when it is the very one seen unchanged for the stale time. The dead lock is
// claimed first: of games that judged it at once, only the claimer moves anything, so a late rename can
// never carry off the fresh lock made after it. The claim stays until the next holder clears it as old.
// The lock is moved aside under a name of this game's own, then checked to be the file judged (same stamp,
// same bytes); one moved by mistake goes back. True when the place may be free now.
bool FileStore::TakeOver(const std::string& path, const std::string& token, const SeenLock& judged) {
  if (!Create(ClaimName(path, judged), token).ok) return false;
  const std::string aside = OwnName(path, token, ".stale");
  if (!Rename(path, aside).ok) return false;
  const FileLook look = Look(aside);
  const FileBytes read = Read(aside, kMaxLockBytes);
  // Never removed unread: the next holder clears it once it is old.
  if (!look.result.ok || !read.result.ok) return false;
  if (look.stamp == judged.stamp && read.bytes == judged.bytes) {
    // The place is free once the lock is moved: a copy that will not go is litter, cleared later once old.
    static_cast<void>(Remove(aside));
    return true;
  }
  GiveBack(*this, path, aside, read.bytes);
  return false;
}

std::unique_ptr<FileLock> FileStore::Lock(const std::string& path, int waitMs, int staleMs) {
  const std::string token = NextToken() + "\n";
  const auto spread = static_cast<unsigned>(std::hash<std::string>{}(token));
  const std::int64_t start = SteadyMs();
  // No call starts once the wait is over: on a slow server only the one under way may end later.
  const auto inTime = [this, start, waitMs] { return SteadyMs() - start < waitMs; };
  int pause = 5;
  for (unsigned attempt = 0;; ++attempt) {
    const std::int64_t issued = SteadyMs();
    const FileResult made = Create(path, token);
    if (made.ok) {
      seenLocks_.erase(path);
      return std::make_unique<HeldLock>(*this, path, token, issued);
    }
    // A folder that is missing, read-only or full: no lock can be made, and waiting will not change that.
    if (!made.Failed(FileFault::Exists) && !made.Failed(FileFault::Transient)) return nullptr;
    if (!inTime()) return nullptr;
    if (made.Failed(FileFault::Exists)) {
      // Watched by its stamp and bytes on this computer's own clock: a file server's clock may be stepped
      // while a game waits, this computer's steady clock is not.
      const FileLook look = Look(path);
      const auto seen = seenLocks_.find(path);
      const bool same = look.result.ok && seen != seenLocks_.end() && seen->second.stamp == look.stamp;
      if (look.result.Failed(FileFault::Absent) && attempt < 16 && inTime()) continue;  // let go this moment
      if (look.result.ok && !same && inTime()) {
        const FileBytes read = Read(path, kMaxLockBytes);
        if (read.result.ok) {
          seenLocks_[path] = Watch(path, look.stamp, read.bytes);
        } else {
          seenLocks_.erase(path);
        }
      } else if (same && SteadyMs() - seen->second.sinceMs > staleMs && inTime()) {
        // Its holder died holding it: the same bytes still there prove it was never let go meanwhile.
        const FileBytes read = Read(path, kMaxLockBytes);
        const SeenLock judged = seen->second;
        seenLocks_.erase(path);
        if (read.result.ok && read.bytes == judged.bytes && TakeOver(path, token, judged) && attempt < 16) {
          continue;
        }
      }
    }
    const std::int64_t waited = SteadyMs() - start;
    if (waited >= waitMs) return nullptr;
    // A growing pause, spread so that games that found the lock at the same moment try again apart.
    const int step = pause + static_cast<int>((spread + attempt * 7U) % static_cast<unsigned>(pause / 2 + 1));
    Pause(static_cast<int>(std::min<std::int64_t>(step, waitMs - waited)));
    pause = std::min(pause * 2, 400);
  }
}

FileResult FileFailure(std::error_code error) {
  using std::errc;
  FileResult failure{false, error};
  if (error == errc::no_such_file_or_directory) {
    failure.fault = FileFault::Absent;
  } else if (error == errc::file_exists) {
    failure.fault = FileFault::Exists;
  } else if (error == errc::io_error || error == errc::timed_out || error == errc::interrupted ||
             error == errc::resource_unavailable_try_again || error == errc::device_or_resource_busy ||
             error == errc::no_lock_available || error == errc::connection_reset ||
             error == errc::connection_aborted || error == errc::network_down ||
             error == errc::network_unreachable || error == errc::host_unreachable || IsStaleHandle(error)) {
    failure.fault = FileFault::Transient;
  }
  return failure;
}

namespace {

// Its messages are for logs and tests; a child reads the game's own words for each kind.
class FileErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "vellatro.file"; }
  std::string message(int value) const override {
    switch (static_cast<FileError>(value)) {
      case FileError::NotAFile:
        return "not a regular file";
      case FileError::TooLargeForRecord:
        return "too large for a record";
      case FileError::FileMissing:
        return "no such file";
      case FileError::FolderMissing:
        return "no such folder";
      case FileError::InUse:
        return "in use by another program";
      case FileError::WriteProtected:
        return "write-protected";
      case FileError::BadName:
        return "invalid name";
      case FileError::DriveNotReady:
        return "drive not ready";
    }
    return "file error " + std::to_string(value);
  }
};

}  // namespace

const std::error_category& FileErrorCategory() {
  static const FileErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(FileError error) { return {static_cast<int>(error), FileErrorCategory()}; }

}  // namespace vellatro
