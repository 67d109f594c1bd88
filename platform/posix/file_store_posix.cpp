// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/file_store_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "records/record_store.h"

namespace vellatro {

namespace {

FileResult ErrnoFailure() { return {false, ReasonFor(std::error_code(errno, std::generic_category()))}; }

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string HostName() {
  char host[256] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) return "?";
  return host;
}

// The same file as when it was looked at: the same inode and the same modification time (a removed file's
// inode may be given at once to a new one).
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class PosixFileLock final : public FileLock {
 public:
  PosixFileLock(std::string path, const struct stat& own) : path_(std::move(path)), own_(own) {}
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;
  ~PosixFileLock() override {
    // Only our own: a lock taken over as stale while this game was held up now belongs to another game.
    struct stat now {};
    if (::lstat(path_.c_str(), &now) == 0 && SameFile(now, own_)) ::unlink(path_.c_str());
  }

 private:
  std::string path_;
  struct stat own_;
};

// Removes the lock at path when it is older (or newer) than staleMs by this computer's clock: its holder
// died holding it. It is first moved aside under a name of this game's own, so that of two games judging it
// stale at once only one removes it; a fresh lock moved aside by mistake goes back. True when the place may
// be free now.
bool TakeOverIfStale(const std::string& path, int staleMs) {
  struct stat seen {};
  if (::lstat(path.c_str(), &seen) != 0) return errno == ENOENT;
  if (!S_ISREG(seen.st_mode)) return false;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long ageMs = (static_cast<long long>(now.tv_sec) - seen.st_mtim.tv_sec) * 1000 +
                          (now.tv_nsec - seen.st_mtim.tv_nsec) / 1000000;
  // A lock from the future means a clock out of step: waiting would not make it any older.
  if (ageMs <= staleMs && ageMs >= -staleMs) return false;
  const std::string aside = path + "." + HostName() + "." + std::to_string(::getpid()) + ".stale";
  if (::rename(path.c_str(), aside.c_str()) != 0) return errno == ENOENT;
  struct stat moved {};
  if (::lstat(aside.c_str(), &moved) == 0 && !SameFile(moved, seen)) {
    if (::link(aside.c_str(), path.c_str()) != 0 && errno != EEXIST) {
      static_cast<void>(::rename(aside.c_str(), path.c_str()));
      return false;
    }
  }
  ::unlink(aside.c_str());
  return true;
}

}  // namespace

std::unique_ptr<FileLock> PosixFileStore::Lock(const std::string& path, int waitMs, int staleMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (unsigned attempt = 0;; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      // Whose lock it is, for a person looking into the folder.
      WriteAll(fd, HostName() + " " + std::to_string(::getpid()) + "\n");
      struct stat own {};
      const bool known = ::fstat(fd, &own) == 0;
      ::close(fd);
      if (!known) {
        ::unlink(path.c_str());
        return nullptr;
      }
      return std::make_unique<PosixFileLock>(path, own);
    }
    if (errno == EINTR) continue;
    // A folder that is missing, read-only or full: no lock can be made, and waiting will not change that.
    if (errno != EEXIST) return nullptr;
    if (TakeOverIfStale(path, staleMs)) continue;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    // Games that found the lock at the same moment try again at different moments.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(4U + (static_cast<unsigned>(::getpid()) + attempt * 7U) % 13U));
  }
}

FileResult PosixFileStore::ReplaceFile(const std::string& path, const std::string& bytes) {
  // A rename would go through a file the player may not write; Windows refuses that, and so do we.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return ErrnoFailure();
  const std::string folder = FolderOf(path);
  const std::size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return ErrnoFailure();
  const std::string temporary(name.data());
  // Keep the mode the record already had; a new one gets the usual 0644.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777U) : 0644U;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return {false, ReasonFor(std::error_code(failure, std::generic_category()))};
  }
  // The rename is durable only once the folder itself is on disk.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace vellatro
