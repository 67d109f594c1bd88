// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's record store, with one of its operations made to fail: every look, read, folder, create,
// replace, remove, rename and listing is numbered as it comes, and the chosen one fails in the chosen way.
// Pauses only add up the time they would take, so that a run with retries stays quick. The lock is the
// record's own, built on these same operations, so that its steps can fail too.

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/forwarding_store.h"

namespace vellatro::testing {

enum class Fault {
  NotFound,   // no such file: the folder or the file went away
  Transient,  // an error the next try does not meet (a soft NFS mount, a dropped SMB session)
  Lasting,    // the same error on every later operation on that file
  Permanent,  // permission denied
  DiskFull,
  Crash,  // the program stops: the operation and all after it do nothing
};

inline const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::NotFound:
      return "not found";
    case Fault::Transient:
      return "transient";
    case Fault::Lasting:
      return "lasting";
    case Fault::Permanent:
      return "permanent";
    case Fault::DiskFull:
      return "disk full";
    case Fault::Crash:
      return "crash";
  }
  return "?";
}

class FaultingStore final : public ForwardingStore {
 public:
  FaultingStore() = default;
  FaultingStore(int failAt, Fault fault) : failAt_(failAt), fault_(fault) {}

  FileLook Look(const std::string& path) override {
    if (auto failure = Next(path)) return {*failure, FileKind::Absent, 0, 0};
    return ForwardingStore::Look(path);
  }
  FileBytes Read(const std::string& path, std::uint64_t limit) override {
    if (auto failure = Next(path)) return {*failure, {}};
    return ForwardingStore::Read(path, limit);
  }
  FileResult MakeFolder(const std::string& path) override {
    if (auto failure = Next(path)) return *failure;
    return ForwardingStore::MakeFolder(path);
  }
  FileResult Create(const std::string& path, const std::string& bytes) override {
    if (auto failure = Next(path)) return *failure;
    return ForwardingStore::Create(path, bytes);
  }
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override {
    if (auto failure = Next(path)) return *failure;
    return ForwardingStore::ReplaceFile(path, bytes);
  }
  FileResult Remove(const std::string& path) override {
    if (auto failure = Next(path)) return *failure;
    return ForwardingStore::Remove(path);
  }
  FileResult Rename(const std::string& from, const std::string& to) override {
    if (auto failure = Next(from)) return *failure;
    return ForwardingStore::Rename(from, to);
  }
  FileNames List(const std::string& folder) override {
    if (auto failure = Next(folder)) return {*failure, {}};
    return ForwardingStore::List(folder);
  }
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override {
    return FileStore::Lock(path, waitMs, staleMs);  // NOLINT(bugprone-parent-virtual-call)
  }
  void Pause(int ms) override { pausedMs += ms; }
  // Pauses take no time here, but the clock runs on by what they would have taken.
  std::int64_t SteadyMs() override { return ForwardingStore::SteadyMs() + pausedMs; }

  // Fails the operation fromNow operations ahead (1 for the next one).
  void Arm(int fromNow, Fault fault) {
    failAt_ = operations + fromNow;
    fault_ = fault;
  }

  int operations = 0;  // numbered so far
  int pausedMs = 0;    // what the pauses would have taken
  bool Crashed() const { return crashed_; }

 private:
  // The failure the operation now due must meet, if any.
  std::optional<FileResult> Next(const std::string& path) {
    const int number = ++operations;
    if (crashed_) return FileFailure(std::make_error_code(std::errc::io_error));
    if (!lastingOn_.empty() && path == lastingOn_)
      return FileFailure(std::make_error_code(std::errc::io_error));
    if (number != failAt_) return std::nullopt;
    switch (fault_) {
      case Fault::NotFound:
        return FileFailure(std::make_error_code(std::errc::no_such_file_or_directory));
      case Fault::Transient:
        return FileFailure(std::make_error_code(std::errc::io_error));
      case Fault::Lasting:
        lastingOn_ = path;
        return FileFailure(std::make_error_code(std::errc::io_error));
      case Fault::Permanent:
        return FileFailure(std::make_error_code(std::errc::permission_denied));
      case Fault::DiskFull:
        return FileFailure(std::make_error_code(std::errc::no_space_on_device));
      case Fault::Crash:
        crashed_ = true;
        return FileFailure(std::make_error_code(std::errc::io_error));
    }
    return std::nullopt;
  }

  int failAt_ = 0;
  Fault fault_ = Fault::Transient;
  std::string lastingOn_;
  bool crashed_ = false;
};

}  // namespace vellatro::testing
