// SPDX-License-Identifier: GPL-3.0-or-later
// A file server that answers slowly, for one game only: loaded with LD_PRELOAD, it delays every call that
// names a path inside VELLATRO_SLOW_DIR by VELLATRO_SLOW_MS milliseconds before making it, as a busy home
// server does at the end of a lesson. The game itself is unchanged. Each delayed call is written as one line
// ("start call path", start in milliseconds of CLOCK_BOOTTIME, the clock of /proc/uptime, as the call was
// asked for) to the file VELLATRO_SLOW_LOG, when set, so a test can tell when the game made its calls.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct Slow {
  std::string dir;
  long ms = 0;
  int log = -1;
};

const Slow& Settings() {
  static const Slow slow = [] {
    Slow made;
    const char* dir = std::getenv("VELLATRO_SLOW_DIR");
    const char* ms = std::getenv("VELLATRO_SLOW_MS");
    const char* log = std::getenv("VELLATRO_SLOW_LOG");
    if (dir != nullptr) made.dir = dir;
    if (ms != nullptr) made.ms = std::strtol(ms, nullptr, 10);
    // The raw system call: the open below is the delayed one.
    if (log != nullptr) {
      made.log = static_cast<int>(
          ::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    }
    return made;
  }();
  return slow;
}

// Relative paths are not the game's: it names its record files by their whole path.
void Delay(const char* call, const char* path) {
  const Slow& slow = Settings();
  if (path == nullptr || slow.dir.empty() || slow.ms <= 0) return;
  if (std::strncmp(path, slow.dir.c_str(), slow.dir.size()) != 0) return;
  timespec asked{};
  ::clock_gettime(CLOCK_BOOTTIME, &asked);
  timespec pause{slow.ms / 1000, (slow.ms % 1000) * 1000000};
  while (::nanosleep(&pause, &pause) != 0) {
  }
  if (slow.log >= 0) {
    const long long startMs = static_cast<long long>(asked.tv_sec) * 1000 + asked.tv_nsec / 1000000;
    const std::string line = std::to_string(startMs) + " " + call + " " + path + "\n";
    ::syscall(SYS_write, slow.log, line.data(), line.size());
  }
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, unsigned int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  Delay("open", path);
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  Delay("open", path);
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  Delay("openat", path);
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  return next(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  Delay("openat", path);
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
  return next(dir, path, flags, mode);
}

int rename(const char* from, const char* to) {
  Delay("rename", from);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  Delay("renameat", from);
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromDir, from, toDir, to);
}

int unlink(const char* path) {
  Delay("unlink", path);
  static const auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

int unlinkat(int dir, const char* path, int flags) {
  Delay("unlinkat", path);
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  return next(dir, path, flags);
}

int stat(const char* path, struct stat* seen) {
  Delay("stat", path);
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  return next(path, seen);
}

int stat64(const char* path, struct stat64* seen) {
  Delay("stat", path);
  static const auto next = Next<int (*)(const char*, struct stat64*)>("stat64");
  return next(path, seen);
}

int mkstemp(char* pattern) {
  Delay("mkstemp", pattern);
  static const auto next = Next<int (*)(char*)>("mkstemp");
  return next(pattern);
}

int mkstemp64(char* pattern) {
  Delay("mkstemp", pattern);
  static const auto next = Next<int (*)(char*)>("mkstemp64");
  return next(pattern);
}

DIR* opendir(const char* path) {
  Delay("opendir", path);
  static const auto next = Next<DIR* (*)(const char*)>("opendir");
  return next(path);
}

}  // extern "C"
