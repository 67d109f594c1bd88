// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/file_store_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vellatro {

namespace {

// The generic category makes these errors compare equal to std::errc values, whatever the system's
// own category would say.
FileResult Errno(int error) { return FileFailure(std::error_code(error, std::generic_category())); }

FileResult ErrnoFailure() { return Errno(errno); }

// Continues after short writes and retries when a signal interrupts a write; any other failure, or
// a write that makes no progress, ends it with false.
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

// "/r/score.txt" gives "/r", "/score.txt" gives "/", and a bare "score.txt" gives ".", the current
// folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string HostName() {
  // Zero-filled and given one byte less than its size, so the name stays terminated even when
  // gethostname cuts it short.
  char host[256] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) return "?";
  return host;
}

}  // namespace

FileLook PosixFileStore::Look(const std::string& path) {
  struct stat seen {};
  // Any stat failure, not only a missing file, reports the kind as Absent, with the error beside
  // it.
  if (::stat(path.c_str(), &seen) != 0) return {Errno(errno), FileKind::Absent, 0, 0};
  FileLook look;
  look.kind = S_ISREG(seen.st_mode)   ? FileKind::Regular
              : S_ISDIR(seen.st_mode) ? FileKind::Folder
                                      : FileKind::Other;
  look.size = static_cast<std::uint64_t>(seen.st_size);
  // Nanoseconds of the modification time: 2 s and 5 ns give 2000000005.
  look.stamp = static_cast<std::int64_t>(seen.st_mtim.tv_sec) * 1000000000 + seen.st_mtim.tv_nsec;
  return look;
}

FileBytes PosixFileStore::Read(const std::string& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {Errno(errno), {}};
  FileBytes read;
  std::string& bytes = read.bytes;
  // One byte past the limit is asked for so that the caller can tell a larger file: with limit 4,
  // a 10-byte file comes back as 5 bytes.
  bytes.resize(static_cast<std::size_t>(limit) + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read.result = Errno(errno);
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A read error returns no bytes at all, never a partial text.
  bytes.resize(read.result.ok ? got : 0);
  return read;
}

FileResult PosixFileStore::MakeFolder(const std::string& path) {
  // Each parent in turn, as mkdir -p does.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return Errno(errno);
    if (slash == std::string::npos) return {};
  }
}

FileResult PosixFileStore::Create(const std::string& path, const std::string& bytes) {
  // O_EXCL fails with EEXIST when the file is already there, which is what makes this usable as a
  // lock; O_NOFOLLOW refuses a symbolic link at the path.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return Errno(errno);
  const bool written = WriteAll(fd, bytes);
  // The write's errno is saved first, since close may overwrite it; on either failure the
  // half-written file is unlinked.
  const int failure = written ? 0 : errno;
  if (::close(fd) != 0 || !written) {
    const int error = written ? errno : failure;
    ::unlink(path.c_str());
    return Errno(error);
  }
  return {};
}

FileResult PosixFileStore::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return Errno(errno);
  return {};
}

FileResult PosixFileStore::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Errno(errno);
  return {};
}

FileNames PosixFileStore::List(const std::string& folder) {
  FileNames listed;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {Errno(errno), {}};
  // readdir returns null both at the end and on an error, so only errno, cleared beforehand, tells
  // the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") listed.names.push_back(name);
  }
  if (errno != 0) listed.result = Errno(errno);
  ::closedir(dir);
  return listed;
}

std::int64_t PosixFileStore::SteadyMs() {
  timespec now{};
#ifdef CLOCK_BOOTTIME
  // Falls back to the monotonic clock when the boot-time clock fails at run time.
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
#else
  ::clock_gettime(CLOCK_MONOTONIC, &now);
#endif
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PosixFileStore::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string PosixFileStore::Holder() {
  // Built once per process, so every call in one process returns the same text.
  static const std::string holder = [] {
    std::random_device random;
    return HostName() + " " + std::to_string(::getpid()) + " " + std::to_string(random()) +
           std::to_string(random());
  }();
  return holder;
}

FileResult PosixFileStore::ReplaceFile(const std::string& path, const std::string& bytes) {
  // A rename would go through a file the player may not write; Windows refuses that, and so do we.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return ErrnoFailure();
  const std::string folder = FolderOf(path);
  const std::size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file is hidden in the target's own folder, so the rename stays on one file
  // system: "/r/score.txt" gives "/r/.score.txt.XXXXXX".
  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return ErrnoFailure();
  const std::string temporary(name.data());
  // Keep the mode the record already had; a new one gets the usual 0644.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777U) : 0644U;
  // Each step runs only if the previous one succeeded, and the fsync puts the new bytes on disk
  // before the name points at them.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  // A close error counts only when nothing failed before it, so the first error is the one
  // reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  // On any failure the temporary file is removed and the old file is left as it was.
  if (!ok) {
    ::unlink(temporary.c_str());
    return Errno(failure);
  }
  // The rename is durable only once the folder itself is on disk.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure to open or sync the folder is ignored: the file is already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace vellatro
