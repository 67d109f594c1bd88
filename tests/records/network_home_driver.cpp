// SPDX-License-Identifier: GPL-3.0-or-later
// One game's step on a record folder shared like a network home, for network_home.sh to run two at a time:
// the file server's clock is simulated by stamping every file a game creates or replaces with this
// computer's time plus an offset, as a server whose clock runs that far off would.
//
// Usage: network_home_driver hold FOLDER OFFSET_S HOLD_MS   takes the record's lock and keeps it HOLD_MS
//        network_home_driver try FOLDER OFFSET_S            tries for the lock while another holds it
//        network_home_driver exit FOLDER SCORE NAME SLOW_MS [GO_FILE]
//                                     the exit's step, each read and replace taking SLOW_MS; with GO_FILE it
//                                     says "ready" and starts once that file exists, so that two games'
//                                     steps line up whatever their programs took to start. It says what
//                                     the step did and how long it took on the steady clock.
//        network_home_driver start FOLDER SLOW_MS           start-up's load, each read taking SLOW_MS
//        network_home_driver scan FILE HOLD_MS              (Windows) holds FILE open as a virus scanner does
// Exit status 0 when the step did what it must; 1, with what happened, when not; 2 for a wrong call.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#ifdef _WIN32
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#endif
#include "records/record_store.h"
#include "tests/support/forwarding_store.h"

namespace {

namespace fs = std::filesystem;
using vellatro::FileBytes;
using vellatro::FileResult;

class SharedFolderStore final : public vellatro::testing::ForwardingStore {
 public:
  SharedFolderStore(std::chrono::seconds offset, int slowMs) : offset_(offset), slowMs_(slowMs) {}
  FileResult Create(const std::string& path, const std::string& bytes) override {
    return Stamped(path, ForwardingStore::Create(path, bytes));
  }
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override {
    FileResult result = Stamped(path, ForwardingStore::ReplaceFile(path, bytes));
    std::this_thread::sleep_for(std::chrono::milliseconds(slowMs_));
    return result;
  }
#ifndef _WIN32
  // The record's own lock, on these stamped files; the Windows store's lock is an open handle, no file time.
  std::unique_ptr<vellatro::FileLock> Lock(const std::string& path, int waitMs, int staleMs) override {
    return FileStore::Lock(path, waitMs, staleMs);  // NOLINT(bugprone-parent-virtual-call)
  }
#endif
  FileBytes Read(const std::string& path, std::uint64_t limit) override {
    FileBytes read = ForwardingStore::Read(path, limit);
    std::this_thread::sleep_for(std::chrono::milliseconds(slowMs_));
    return read;
  }

 private:
  FileResult Stamped(const std::string& path, FileResult result) {
    if (result.ok) {
      std::error_code ignored;
      fs::last_write_time(fs::u8path(path), fs::file_time_type::clock::now() + offset_, ignored);
    }
    return result;
  }

  std::chrono::seconds offset_;
  int slowMs_;
};

int Usage() {
  std::cerr << "usage: network_home_driver hold|try|exit|start FOLDER ...\n";
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  const std::string folder = vellatro::GetSystemDir(argv[2]);
  const vellatro::RecordPaths paths = vellatro::RecordPathsIn(folder);
  if (mode == "hold" && argc == 5) {
    SharedFolderStore files(std::chrono::seconds(std::stoi(argv[3])), 0);
    const auto lock = files.Lock(paths.lock, vellatro::kRecordLockWaitMs, vellatro::kRecordLockStaleMs);
    if (!lock) {
      std::cerr << "network home: the lock could not be had\n";
      return 1;
    }
    std::cout << "held" << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[4])));
    return 0;
  }
  if (mode == "try" && argc == 4) {
    SharedFolderStore files(std::chrono::seconds(std::stoi(argv[3])), 0);
    if (files.Lock(paths.lock, 1000, vellatro::kRecordLockStaleMs)) {
      std::cerr << "network home: another game's fresh lock was broken\n";
      return 1;
    }
    return 0;
  }
  if (mode == "exit" && (argc == 6 || argc == 7)) {
    SharedFolderStore files(std::chrono::seconds(0), std::stoi(argv[5]));
    if (argc == 7) {
      std::cout << "ready" << std::endl;
      std::error_code ignored;
      while (!fs::exists(fs::u8path(argv[6]), ignored)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    const auto began = std::chrono::steady_clock::now();
    const vellatro::RecordSave save =
        vellatro::SaveIfBetter(files, paths, std::stoll(argv[3]), argv[3], argv[4]);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    static constexpr const char* kOutcomes[] = {"unread", "kept", "written", "failed"};
    std::cout << "exit: " << kOutcomes[static_cast<int>(save.outcome)]
              << (save.queued ? " into the outbox" : "") << (save.locked ? " under the lock" : "") << " in "
              << took.count() << " ms" << std::endl;
    if (save.outcome != vellatro::RecordSave::Outcome::Written) {
      std::cerr << "network home: the better game was not stored\n";
      return 1;
    }
    return 0;
  }
  if (mode == "start" && argc == 4) {
    SharedFolderStore files(std::chrono::seconds(0), std::stoi(argv[3]));
    const vellatro::LoadedRecord loaded = vellatro::LoadRecord(files, folder);
    std::cout << "shown: " << loaded.scoreText.substr(0, loaded.scoreText.find('\r')) << " "
              << loaded.holderText.substr(0, loaded.holderText.find('\r')) << std::endl;
    return 0;
  }
#ifdef _WIN32
  if (mode == "scan" && argc == 4) {
    // Reading, sharing read and write but not delete: a replace of the file is denied while it is open.
    const HANDLE file = CreateFileW(vellatro::win32::ToWide(argv[2]).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::cerr << "network home: the scanner could not open the file\n";
      return 1;
    }
    std::cout << "holding" << std::endl;
    Sleep(static_cast<DWORD>(std::stoi(argv[3])));
    CloseHandle(file);
    return 0;
  }
#endif
  return Usage();
}
