// SPDX-License-Identifier: GPL-3.0-or-later
// The exit's step on the record under the lock beside it: several games of one player (two screens, two
// computers on one network home) may end at the same moment, and the best game must stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "records/record_store.h"
#include "tests/support/case_name.h"
#include "tests/support/game_fixture.h"
#include "tests/support/logged_lock_store.h"

namespace vellatro::testing {
namespace {

using vellatro::testing::PrintTo;

const std::string kChampionBox = "box:Ok ho registrato il tuo record, C A M P I O N E\"|0|Vellatro";
const std::string kFarewell = "box:Ciao a presto. Ore 300|0|Data 12/12/2026";
const std::string kNone = "(none)";

class ExitLockTest : public GameFixture {
 protected:
  ExitLockTest() { lockStore.available = true; }

  void StartLocked(const std::string& name) {
    dialogs.typedName = name;
    lockedGame.StartGame();
    log.clear();
  }

  // Index of the first log entry equal to entry, or the log's size.
  std::size_t At(const std::string& entry) const {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
  }
  std::size_t FirstBoxAfterFarewell() const {
    for (std::size_t i = At(kFarewell) + 1; i < log.size(); ++i) {
      if (log[i].rfind("box:", 0) == 0) return i;
    }
    return log.size();
  }

  LoggedLockStore lockStore{log};
  RecordingView lockedView;
  Game lockedGame{Services{dialogs, sound, random, timer, calendar, folders, terminator, lockStore},
                  lockedView};
};

struct LockCase {
  const char* name;
  std::string stored;   // the score file when the game ends (the name file holds "Luca")
  std::string pending;  // a write of the pair cut short, or kNone
  int score;
  bool lockHad;
  std::string scoreAfter;  // the score file after the exit
  std::string nameAfter;
  bool pendingAfter;  // the pending file is still there
  bool champion;
  std::string outboxAfter = kNone;  // the game left beside the record for the next holder to fold in
};

class ExitUnderLockTest : public ExitLockTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ExitUnderLockTest, KeepsTheBestGameAndOpensNoBoxWhileLocked) {
  const LockCase& row = GetParam();
  StartLocked("Ada");
  PlayTo(lockedGame, row.score);
  StoreRecord(row.stored, "Luca\r\n");
  if (row.pending != kNone) WriteBytes(RecordFile(kPendingFile), row.pending);
  lockStore.available = row.lockHad;
  lockedGame.ExitGame();

  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), kFarewell) << "the farewell comes first, lock or not";
  EXPECT_EQ(log.back(), "end");
  EXPECT_EQ(Count(kChampionBox), row.champion ? 1 : 0) << ::testing::PrintToString(log);
  EXPECT_EQ(Count("lock:" + std::string(kLockFile)), 1);
  EXPECT_EQ(lockStore.lastWaitMs, kRecordLockWaitMs);
  EXPECT_EQ(lockStore.lastStaleMs, kRecordLockStaleMs);
  if (row.lockHad) {
    EXPECT_LT(At("unlock"), FirstBoxAfterFarewell()) << "a box opened while the lock was held";
    EXPECT_LT(At("lock:" + std::string(kLockFile)), At("unlock"));
  }
  EXPECT_EQ(Bytes(RecordFile(kScoreFile)), row.scoreAfter);
  EXPECT_EQ(Bytes(RecordFile(kNameFile)), row.nameAfter);
  EXPECT_EQ(std::filesystem::exists(RecordFile(kPendingFile)), row.pendingAfter);
  std::string outbox = kNone;
  for (const auto& entry : std::filesystem::directory_iterator(RecordFile(""))) {
    if (entry.path().filename().string().rfind(kOutboxPrefix, 0) == 0) outbox = Bytes(entry.path().string());
  }
  EXPECT_EQ(outbox, row.outboxAfter);
}

// A pending file is a game stored after the pair on disk whose write was cut short: it counts as the record.
// Under the lock it is completed as at start-up; without it another game may be writing it, so it is only
// counted. Without the lock nobody writes the pair: a better game waits beside it, whole, in the outbox.
INSTANTIATE_TEST_SUITE_P(
    Exit, ExitUnderLockTest,
    ::testing::Values(
        LockCase{"better_game", "4\r\n", kNone, 6, true, "6\r\n", "Ada\r\n", false, true},
        LockCase{"worse_game", "9\r\n", kNone, 6, true, "9\r\n", "Luca\r\n", false, false},
        LockCase{"lock_not_had_better_game", "4\r\n", kNone, 6, false, "4\r\n", "Luca\r\n", false, true,
                 "6\r\nAda\r\n"},
        LockCase{"lock_not_had_worse_game", "9\r\n", kNone, 6, false, "9\r\n", "Luca\r\n", false, false},
        LockCase{"better_pair_cut_short", "4\r\n", "20\r\nBea\r\n", 6, true, "20\r\n", "Bea\r\n", false,
                 false},
        LockCase{"better_pair_cut_short_lock_not_had", "4\r\n", "20\r\nBea\r\n", 6, false, "4\r\n",
                 "Luca\r\n", true, false},
        LockCase{"worse_pair_cut_short", "4\r\n", "5\r\nBea\r\n", 6, true, "6\r\n", "Ada\r\n", false, true},
        LockCase{"worse_pair_cut_short_lock_not_had", "4\r\n", "5\r\nBea\r\n", 6, false, "4\r\n", "Luca\r\n",
                 true, true, "6\r\nAda\r\n"},
        LockCase{"pending_file_of_one_line", "4\r\n", "20\r\n", 6, true, "6\r\n", "Ada\r\n", false, true}),
    CaseName());

// The re-read happens once the lock is had: a game that held it stored a better record meanwhile.
TEST_F(ExitLockTest, ReadsTheRecordAsTheGameBeforeLeftIt) {
  StartLocked("Ada");
  PlayTo(lockedGame, 6);
  StoreRecord("4\r\n", "Luca\r\n");
  lockStore.beforeHad = [this] { StoreRecord("8\r\n", "Bea\r\n"); };
  lockedGame.ExitGame();
  EXPECT_EQ(Count(kChampionBox), 0);
  EXPECT_EQ(Bytes(RecordFile(kScoreFile)), "8\r\n");
  EXPECT_EQ(Bytes(RecordFile(kNameFile)), "Bea\r\n");
}

// An error box is a box too: it opens once the lock is released.
TEST_F(ExitLockTest, TheErrorBoxOpensOnceTheLockIsReleased) {
  StartLocked("Ada");
  PlayTo(lockedGame, 6);
  std::filesystem::remove(RecordFile(kScoreFile));
  std::filesystem::create_directory(RecordFile(kScoreFile));
  lockedGame.ExitGame();
  const std::size_t box = FirstBoxAfterFarewell();
  ASSERT_LT(box, log.size());
  EXPECT_EQ(log[box].rfind("box:Non riesco a salvare il tuo record", 0), 0U) << log[box];
  EXPECT_LT(At("unlock"), box);
  EXPECT_EQ(log.back(), "end");
}

// Start-up completes a write cut short only under the lock: without it another computer's exit may be
// writing that very pair. It then shows the pending pair as the record, and leaves the files as they are.
struct StartCase {
  const char* name;
  bool lockHad;
  std::string scoreAfter;
  bool pendingAfter;
};

class StartUnderLockTest : public ExitLockTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUnderLockTest, CompletesAPendingPairOnlyUnderTheLock) {
  StoreRecord("4\r\n", "Luca\r\n");
  WriteBytes(RecordFile(kPendingFile), "20\r\nBea\r\n");
  lockStore.available = GetParam().lockHad;
  const LoadedRecord loaded = LoadRecord(lockStore, RecordFile(""));
  EXPECT_TRUE(loaded.problems.empty());
  EXPECT_EQ(loaded.scoreText, "20\r\n");
  EXPECT_EQ(loaded.holderText, "Bea\r\n");
  EXPECT_EQ(Count("lock:" + std::string(kLockFile)), 1);
  EXPECT_EQ(Bytes(RecordFile(kScoreFile)), GetParam().scoreAfter);
  EXPECT_EQ(std::filesystem::exists(RecordFile(kPendingFile)), GetParam().pendingAfter);
}

INSTANTIATE_TEST_SUITE_P(StartUp, StartUnderLockTest,
                         ::testing::Values(StartCase{"lock_had", true, "20\r\n", false},
                                           StartCase{"lock_not_had", false, "4\r\n", true}),
                         CaseName());

}  // namespace
}  // namespace vellatro::testing
