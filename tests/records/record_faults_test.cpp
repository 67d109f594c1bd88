// SPDX-License-Identifier: GPL-3.0-or-later
// Every file operation of start-up's load and of the exit's save, failed in turn in every way a network home
// or a busy disk fails: each routine runs once to count its operations, then once for each operation and
// each kind of fault. After every run the record must still be whole: never a worse game over a better one,
// the pair on disk from one game (or a complete pending pair beside it), a save not done always said, and a
// start-up after a crash finding the pair again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "records/record_store.h"
#include "tests/support/faulting_store.h"
#include "tests/support/temp_dir.h"

namespace vellatro::testing {
namespace {

namespace fs = std::filesystem;

struct Pair {
  std::string score;
  std::string name;
  friend bool operator==(const Pair&, const Pair&) = default;
};

const Pair kStored{"50\r\n", "Zia\r\n"};
const Pair kBetter{"70\r\n", "Ugo\r\n"};
const Pair kWorse{"10\r\n", "Ugo\r\n"};
const Pair kCutShort{"60\r\n", "Eva\r\n"};  // a game whose write was cut short before this run

struct Routine {
  const char* name;
  Pair pendingBefore;  // a pending pair on disk before the run; empty for none
  Pair game;           // the exit's game; empty for a start-up
};

const Routine kRoutines[] = {
    {"start-up", {}, {}},
    {"start-up completing a cut-short write", kCutShort, {}},
    {"exit of a better game", {}, kBetter},
    {"exit of a worse game", {}, kWorse},
    {"exit of a better game after a cut-short write", kCutShort, kBetter},
};

const Fault kFaults[] = {Fault::NotFound,  Fault::Transient, Fault::Lasting,
                         Fault::Permanent, Fault::DiskFull,  Fault::Crash};

std::string Describe(const Routine& routine, int failAt, Fault fault) {
  return std::string(routine.name) + ", operation " + std::to_string(failAt) + " " + FaultName(fault);
}

class RecordFaultsTest : public ::testing::Test {
 protected:
  void Prepare(const Routine& routine) {
    fs::remove_all(dir.Path() / "record");
    fs::create_directories(dir.Path() / "record");
    std::ofstream(paths.score, std::ios::binary) << kStored.score;
    std::ofstream(paths.name, std::ios::binary) << kStored.name;
    if (!routine.pendingBefore.score.empty()) {
      std::ofstream(paths.pending, std::ios::binary)
          << routine.pendingBefore.score << routine.pendingBefore.name;
    }
  }

  // What the routine said: for a start-up, whether it showed a record or said it could not; for an exit,
  // the save's outcome.
  struct Said {
    bool saved = false;     // the exit said this game is the record now
    bool couldNot = false;  // it said it could not read or write the record
    Pair shown;             // what start-up showed
  };

  Said Run(const Routine& routine, FileStore& files) {
    Said said;
    if (routine.game.score.empty()) {
      const LoadedRecord loaded = LoadRecord(files, folder);
      said.couldNot = !loaded.problems.empty() || !loaded.unreadFile.empty();
      said.shown = {loaded.scoreText, loaded.holderText};
      return said;
    }
    const std::string score = routine.game.score.substr(0, routine.game.score.size() - 2);
    const std::string name = routine.game.name.substr(0, routine.game.name.size() - 2);
    const RecordSave save = SaveIfBetter(files, paths, std::stoll(score), score, name);
    said.saved = save.outcome == RecordSave::Outcome::Written;
    said.couldNot =
        save.outcome == RecordSave::Outcome::Failed || save.outcome == RecordSave::Outcome::Unread;
    return said;
  }

  // The games that may stand on disk after the run: the stored one, the cut-short one once completed, and
  // the exit's game when it is better.
  std::vector<Pair> Allowed(const Routine& routine) const {
    std::vector<Pair> allowed{kStored};
    if (!routine.pendingBefore.score.empty()) allowed.push_back(routine.pendingBefore);
    if (routine.game == kBetter) allowed.push_back(kBetter);
    return allowed;
  }

  // Whether a game waits beside the pair for the next holder, whole: that one (in the pending file or the
  // outbox), or any in the outbox.
  bool Waiting(const std::optional<Pair>& game) const {
    if (game && fs::exists(paths.pending) && BytesIn(paths.pending) == game->score + game->name) return true;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "record")) {
      if (entry.path().filename().string().rfind(kOutboxPrefix, 0) != 0) continue;
      if (!game || BytesIn(entry.path().string()) == game->score + game->name) return true;
    }
    return false;
  }

  static bool In(const std::vector<Pair>& pairs, const Pair& pair) {
    return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
  }

  // The checks after one run; empty when all hold, else what broke.
  std::string Check(const Routine& routine, const Said& said, bool crashed) {
    const std::vector<Pair> allowed = Allowed(routine);
    const Pair onDisk{BytesIn(paths.score), BytesIn(paths.name)};
    if (fs::exists(paths.pending)) {
      // A write cut short: the pair may mix two games, as long as the whole new pair stands beside it.
      const std::string pending = BytesIn(paths.pending);
      const bool whole = std::any_of(allowed.begin(), allowed.end(),
                                     [&](const Pair& pair) { return pending == pair.score + pair.name; });
      if (!whole) return "a pending file that is no game's: \"" + pending + "\"";
    } else if (!In(allowed, onDisk)) {
      return "the pair on disk is \"" + onDisk.score + "\" by \"" + onDisk.name + "\"";
    }
    if (!crashed && !routine.game.score.empty()) {
      // Stored: in the pair, or whole beside it for the next holder to complete or fold in.
      const bool stored = onDisk == routine.game || Waiting(routine.game);
      if (said.saved && !stored) return "the exit said it saved, and the record is not its game";
      if (routine.game == kBetter && !stored && !said.couldNot) {
        return "the better game was not stored, and the exit did not say so";
      }
    }
    if (!crashed && routine.game.score.empty() && !said.couldNot && !In(allowed, said.shown)) {
      return "start-up showed \"" + said.shown.score + "\" by \"" + said.shown.name + "\"";
    }
    // The next start-up, on a healthy disk, finds one game's pair; a lock a crash left behind is taken over
    // by a game that has watched it for the stale time, as the exit of a game started meanwhile would.
    FaultingStore healthy;
    if (fs::exists(paths.lock)) {
      static_cast<void>(LoadRecord(healthy, folder));
      healthy.Pause(kRecordLockStaleMs + 1000);
    }
    const LoadedRecord next = LoadRecord(healthy, folder);
    if (!next.problems.empty())
      return "the next start-up could not read the record: " + next.problems[0].error.message();
    if (!In(allowed, {next.scoreText, next.holderText})) {
      return "the next start-up showed \"" + next.scoreText + "\" by \"" + next.holderText + "\"";
    }
    if (fs::exists(paths.pending)) return "the next start-up left the pending file";
    if (Waiting(std::nullopt)) return "the next start-up left a game in the outbox";
    const Pair after{BytesIn(paths.score), BytesIn(paths.name)};
    if (after != Pair{next.scoreText, next.holderText}) return "the next start-up showed a pair not on disk";
    return {};
  }

  TempDir dir;
  std::string folder = GetSystemDir((dir.Path() / "record").string());
  RecordPaths paths = RecordPathsIn(folder);
};

TEST_F(RecordFaultsTest, EveryOperationFailedInEveryWayLeavesTheRecordWhole) {
  for (const Routine& routine : kRoutines) {
    Prepare(routine);
    FaultingStore counting;
    const Said clean = Run(routine, counting);
    const int operations = counting.operations;
    ASSERT_GT(operations, 0) << routine.name;
    ASSERT_EQ(Check(routine, clean, false), "") << routine.name << ", no fault";
    int passed = 0;
    for (const Fault fault : kFaults) {
      for (int failAt = 1; failAt <= operations; ++failAt) {
        Prepare(routine);
        FaultingStore files(failAt, fault);
        const Said said = Run(routine, files);
        const std::string broken = Check(routine, said, files.Crashed());
        EXPECT_EQ(broken, "") << Describe(routine, failAt, fault);
        if (broken.empty()) ++passed;
        if (fault != Fault::Crash) {
          EXPECT_LE(files.pausedMs, 2 * 2000 + 3000)
              << Describe(routine, failAt, fault) << ": waited too long";
        }
      }
    }
    // For the record of what ran: each routine's operations and the runs that kept the record whole.
    std::cout << "[ record faults ] " << routine.name << ": " << operations << " operations, " << passed
              << " of " << operations * static_cast<int>(std::size(kFaults))
              << " runs kept the record whole\n";
  }
}

// A fault that passes on the next try changes nothing: the run ends as it would on a healthy disk.
TEST_F(RecordFaultsTest, ATransientFaultAnywhereEndsAsIfThereWasNone) {
  for (const Routine& routine : kRoutines) {
    Prepare(routine);
    FaultingStore counting;
    Run(routine, counting);
    const Pair healthy{BytesIn(paths.score), BytesIn(paths.name)};
    for (int failAt = 1; failAt <= counting.operations; ++failAt) {
      Prepare(routine);
      FaultingStore files(failAt, Fault::Transient);
      const Said said = Run(routine, files);
      EXPECT_FALSE(said.couldNot) << Describe(routine, failAt, Fault::Transient);
      EXPECT_EQ((Pair{BytesIn(paths.score), BytesIn(paths.name)}), healthy)
          << Describe(routine, failAt, Fault::Transient);
      EXPECT_GT(files.pausedMs, 0) << Describe(routine, failAt, Fault::Transient) << ": not tried again";
    }
  }
}

// The loss seen on a network home: one failed look at the score file at the exit of a worse game.
TEST_F(RecordFaultsTest, AScoreFileThatCannotBeLookedAtIsNeverReplaced) {
  const Routine worse = kRoutines[3];
  Prepare(worse);
  // Every look at the score file fails, as on a mount that keeps answering EIO.
  class Unreadable final : public ForwardingStore {
   public:
    explicit Unreadable(std::string path) : path_(std::move(path)) {}
    FileLook Look(const std::string& path) override {
      if (path == path_)
        return {FileFailure(std::make_error_code(std::errc::io_error)), FileKind::Absent, 0, 0};
      return ForwardingStore::Look(path);
    }
    void Pause(int) override {}

   private:
    std::string path_;
  } unreadable(paths.score);
  const RecordSave save = SaveIfBetter(unreadable, paths, 0, "0", "Ugo");
  EXPECT_EQ(save.outcome, RecordSave::Outcome::Unread);
  EXPECT_EQ(save.unreadFile, paths.score);
  EXPECT_EQ(BytesIn(paths.score), kStored.score);
  EXPECT_EQ(BytesIn(paths.name), kStored.name);
}

}  // namespace
}  // namespace vellatro::testing
