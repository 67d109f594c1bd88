// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/file_store.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

namespace vellatro {

namespace {

// A file handle the server no longer knows (NFS): Windows has no such error.
bool IsStaleHandle(std::error_code error) {
#ifdef ESTALE
  return error.value() == ESTALE && error.category() == std::generic_category();
#else
  static_cast<void>(error);
  return false;
#endif
}

// A lock file holds one line; anything longer is not one of ours.
constexpr std::uint64_t kMaxLockBytes = 512;

class HeldLock final : public FileLock {
 public:
  HeldLock(FileStore& files, std::string path, std::string token)
      : files_(files), path_(std::move(path)), token_(std::move(token)) {}
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() override {
    // Only our own, known by the token written in it: a lock taken over as stale while this game was held
    // up belongs to another game now. A network home may stamp any time on the file, so its time is no sign.
    const FileBytes now = RetryTransient(files_, [this] { return files_.Read(path_, kMaxLockBytes); });
    if (now.result.ok && now.bytes == token_) {
      static_cast<void>(RetryTransient(files_, [this] { return files_.Remove(path_); }));
    }
  }

 private:
  FileStore& files_;
  std::string path_;
  std::string token_;
};

// A name of this lock attempt's own beside path: the holder text may hold anything a file name may not.
std::string OwnName(const std::string& path, const std::string& token, const char* what) {
  return path + "." + std::to_string(std::hash<std::string>{}(token)) + what;
}

// True when the lock was last written more than staleMs ago by the clock of the file system that holds it:
// a probe file made beside it now carries that clock's time. This computer's clock may be minutes off the
// server's, so it is never compared with the lock's stamp.
bool StaleOnItsOwnClock(FileStore& files, const std::string& path, const FileLook& lock,
                        const std::string& token, int staleMs) {
  const std::string probe = OwnName(path, token, ".probe");
  if (!files.Create(probe, token).ok) return false;
  const FileLook now = files.Look(probe);
  static_cast<void>(files.Remove(probe));
  if (!now.result.ok) return false;
  const std::int64_t ageNs = now.stamp - lock.stamp;
  const std::int64_t staleNs = std::int64_t{staleMs} * 1000000;
  // A lock stamped far in the future of its own server means that server's clock went back: waiting would
  // not make it any older.
  return ageNs > staleNs || ageNs < -staleNs;
}

// Removes the lock at path when its holder died holding it. It is first moved aside under a name of this
// game's own, so that of two games judging it stale at once only one removes it; a lock that turns out to be
// another's fresh one goes back. True when the place may be free now.
bool TakeOverIfStale(FileStore& files, const std::string& path, const std::string& token, int staleMs) {
  const FileLook seen = files.Look(path);
  if (!seen.result.ok) return seen.result.Failed(FileFault::Absent);
  if (seen.kind != FileKind::Regular) return false;
  const FileBytes held = files.Read(path, kMaxLockBytes);
  if (!held.result.ok) return held.result.Failed(FileFault::Absent);
  if (!StaleOnItsOwnClock(files, path, seen, token, staleMs)) return false;
  const std::string aside = OwnName(path, token, ".stale");
  const FileResult moved = files.Rename(path, aside);
  if (!moved.ok) return moved.Failed(FileFault::Absent);
  const FileBytes taken = files.Read(aside, kMaxLockBytes);
  if (taken.result.ok && taken.bytes != held.bytes) {
    // Another game took the stale lock over and made its own in the moment between: give it back.
    static_cast<void>(files.Create(path, taken.bytes));
    static_cast<void>(files.Remove(aside));
    return false;
  }
  static_cast<void>(files.Remove(aside));
  return true;
}

}  // namespace

std::unique_ptr<FileLock> FileStore::Lock(const std::string& path, int waitMs, int staleMs) {
  static unsigned taken = 0;
  const std::string token = Holder() + " " + std::to_string(++taken) + "\n";
  const auto spread = static_cast<unsigned>(std::hash<std::string>{}(token));
  int waited = 0;
  for (unsigned attempt = 0;; ++attempt) {
    const FileResult made = Create(path, token);
    if (made.ok) return std::make_unique<HeldLock>(*this, path, token);
    // A folder that is missing, read-only or full: no lock can be made, and waiting will not change that.
    if (!made.Failed(FileFault::Exists) && !made.Failed(FileFault::Transient)) return nullptr;
    if (made.Failed(FileFault::Exists) && TakeOverIfStale(*this, path, token, staleMs) && attempt < 8) {
      continue;
    }
    if (waited >= waitMs) return nullptr;
    // Games that found the lock at the same moment try again at different moments.
    const int step = 4 + static_cast<int>((spread + attempt * 7U) % 13U);
    Pause(step);
    waited += step;
  }
}

FileResult FileFailure(std::error_code error) {
  using std::errc;
  FileResult failure{false, ReasonFor(error)};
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

std::string ReasonFor(std::error_code error) {
  using std::errc;
  if (error == errc::no_such_file_or_directory) return "il file o la cartella non esiste";
  if (error == errc::permission_denied || error == errc::operation_not_permitted) return "permesso negato";
  if (error == errc::read_only_file_system) return "il disco è in sola lettura";
  if (error == errc::no_space_on_device) return "il disco è pieno";
  if (error == errc::is_a_directory) return "al suo posto c'è una cartella";
  if (error == errc::not_a_directory || error == errc::file_exists) {
    return "un file occupa il posto di una cartella";
  }
  if (error == errc::file_too_large) return "il file è troppo grande";
  if (error == errc::filename_too_long) return "il percorso è troppo lungo";
  if (error == errc::io_error) return "errore di lettura o scrittura sul disco";
  if (error == errc::too_many_files_open || error == errc::too_many_files_open_in_system) {
    return "troppi file aperti";
  }
  if (error == errc::timed_out || IsStaleHandle(error) || error == errc::network_down ||
      error == errc::network_unreachable || error == errc::host_unreachable ||
      error == errc::connection_reset || error == errc::connection_aborted) {
    return "la cartella di rete non risponde";
  }
  return "errore di sistema n. " + std::to_string(error.value());
}

}  // namespace vellatro
