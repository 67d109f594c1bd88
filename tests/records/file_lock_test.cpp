// SPDX-License-Identifier: GPL-3.0-or-later
// The system store's lock on the record, as the exit takes it: one game at a time, never a wait without end,
// and a lock left by a game that died holding it does not keep the record locked for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/forwarding_store.h"
#include "tests/support/game_fixture.h"
#include "tests/support/system_file_store.h"
#include "tests/support/temp_dir.h"

namespace vellatro::testing {
namespace {

namespace fs = std::filesystem;
using vellatro::testing::PrintTo;
using namespace std::chrono_literals;

constexpr int kShortWaitMs = 60;
constexpr int kStaleMs = 10000;

class FileLockTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileLock> Take() { return files.Lock(lock, kShortWaitMs, kStaleMs); }

  TempDir dir;
  SystemFileStore files;
  std::string lock = dir.File("record-in-uso.lock");
};

TEST_F(FileLockTest, OneHolderAtATimeAndTheNextOnceReleased) {
  std::unique_ptr<FileLock> first = Take();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Take(), nullptr) << "a second holder while the first holds it";
  first.reset();
  EXPECT_FALSE(fs::exists(lock)) << "a released lock leaves no file behind";
  EXPECT_NE(Take(), nullptr);
}

TEST_F(FileLockTest, NoLockInAFolderThatIsNotThere) {
  EXPECT_EQ(files.Lock(dir.File("manca") + "/record-in-uso.lock", kShortWaitMs, kStaleMs), nullptr);
}

#ifndef _WIN32
// The system's store on a steady clock the test moves on: a lock is watched for seconds without a wait.
class WatchingStore final : public ForwardingStore {
 public:
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override {
    return FileStore::Lock(path, waitMs, staleMs);  // NOLINT(bugprone-parent-virtual-call)
  }
  void Pause(int ms) override { laterMs += ms; }
  std::int64_t SteadyMs() override { return ForwardingStore::SteadyMs() + laterMs; }
  // A computer switched off between claiming a dead lock and moving it: the move never happens.
  FileResult Rename(const std::string& from, const std::string& to) override {
    if (offBeforeMove) return {false, std::make_error_code(std::errc::io_error)};
    return ForwardingStore::Rename(from, to);
  }
  std::int64_t laterMs = 0;
  bool offBeforeMove = false;
};

// What stands in the record's folder: the lock and anything else, and the claims on dead locks apart.
struct Beside {
  int claims = 0;
  int others = 0;
};
Beside WhatIsBeside(const std::string& folder) {
  Beside beside;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const bool claim = name.size() > 6 && name.compare(name.size() - 6, 6, ".claim") == 0;
    ++(claim ? beside.claims : beside.others);
  }
  return beside;
}

struct LeftCase {
  const char* name;
  std::chrono::seconds stamped;  // the lock file's time against now; negative: a clock ahead
  std::chrono::seconds watched;  // how long this game has seen it unchanged when its exit comes
  bool had;
};

class LeftLockTest : public FileLockTest, public ::testing::WithParamInterface<LeftCase> {};

// A lock file left by a game on a computer switched off mid-exit: taken over once this game has seen it
// unchanged for ten seconds on its own clock, from its start-up to its exit. Its file time, stamped by a
// server whose clock may be anything, is no sign either way.
TEST_P(LeftLockTest, ALockLeftBehindIsTakenOverOnceWatchedForTheStaleTime) {
  GameFixture::WriteBytes(lock, "altro-computer 4242\n");
  fs::last_write_time(lock, fs::file_time_type::clock::now() - GetParam().stamped);
  WatchingStore game;
  EXPECT_EQ(game.Lock(lock, kShortWaitMs, kStaleMs), nullptr) << "taken at first sight";
  game.laterMs += std::chrono::milliseconds(GetParam().watched).count();
  const std::unique_ptr<FileLock> held = game.Lock(lock, kShortWaitMs, kStaleMs);
  EXPECT_EQ(held != nullptr, GetParam().had);
  if (held) {
    EXPECT_NE(GameFixture::Bytes(lock), "altro-computer 4242\n") << "the lock is this game's now";
  }
  const Beside beside = WhatIsBeside(dir.Path());
  EXPECT_EQ(beside.others, 1) << "a takeover leaves nothing but the lock";
  EXPECT_EQ(beside.claims, GetParam().had ? 1 : 0) << "the claim stays until the next holder clears it";
}

INSTANTIATE_TEST_SUITE_P(Left, LeftLockTest,
                         ::testing::Values(LeftCase{"nine_seconds", 0s, 9s, false},
                                           LeftCase{"eleven_seconds", 0s, 11s, true},
                                           LeftCase{"an_hour_old_just_seen", 3600s, 0s, false},
                                           LeftCase{"an_hour_old_watched", 3600s, 11s, true},
                                           LeftCase{"a_minute_ahead_watched", -60s, 11s, true}),
                         CaseName());

// A lock let go and taken again by another game meanwhile is a new one: it is watched from the change.
TEST_F(FileLockTest, ALockTakenAgainIsWatchedAfresh) {
  GameFixture::WriteBytes(lock, "primo 1\n");
  WatchingStore game;
  EXPECT_EQ(game.Lock(lock, kShortWaitMs, kStaleMs), nullptr);
  game.laterMs += 6000;
  GameFixture::WriteBytes(lock, "secondo 2\n");
  EXPECT_EQ(game.Lock(lock, kShortWaitMs, kStaleMs), nullptr);
  game.laterMs += 6000;
  EXPECT_EQ(game.Lock(lock, kShortWaitMs, kStaleMs), nullptr) << "taken after six seconds of the new lock";
  EXPECT_EQ(GameFixture::Bytes(lock), "secondo 2\n");
}

// A game held up past the stale time lost its lock to another: letting go must not remove the other's.
TEST_F(FileLockTest, AHolderWhoseLockWasTakenOverLeavesTheNewHoldersLock) {
  WatchingStore slowGame;
  std::unique_ptr<FileLock> slow = slowGame.Lock(lock, kShortWaitMs, kStaleMs);
  ASSERT_NE(slow, nullptr);
  WatchingStore nextGame;
  ASSERT_EQ(nextGame.Lock(lock, kShortWaitMs, kStaleMs), nullptr);
  nextGame.laterMs += 11000;
  std::unique_ptr<FileLock> next = nextGame.Lock(lock, kShortWaitMs, kStaleMs);
  ASSERT_NE(next, nullptr);
  slow.reset();
  EXPECT_TRUE(fs::exists(lock));
  EXPECT_EQ(Take(), nullptr) << "the new holder's lock still holds";
  next.reset();
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_EQ(WhatIsBeside(dir.Path()).others, 0) << "nothing is left but the takeover's claim";
}

// A game that claimed a dead lock and was switched off before it moved it: its claim would keep every other
// game from the lock, so a claim found beside a lock that stays unchanged for the stale time is dead too.
TEST_F(FileLockTest, AClaimWhoseClaimerDiedIsPassedOver) {
  GameFixture::WriteBytes(lock, "altro-computer 4242\n");
  WatchingStore claimer;
  ASSERT_EQ(claimer.Lock(lock, kShortWaitMs, kStaleMs), nullptr);
  claimer.laterMs += 11000;
  claimer.offBeforeMove = true;
  ASSERT_EQ(claimer.Lock(lock, kShortWaitMs, kStaleMs), nullptr);
  ASSERT_EQ(WhatIsBeside(dir.Path()).claims, 1) << "claimed, not moved";
  ASSERT_EQ(GameFixture::Bytes(lock), "altro-computer 4242\n");

  WatchingStore next;
  EXPECT_EQ(next.Lock(lock, kShortWaitMs, kStaleMs), nullptr) << "taken at first sight";
  next.laterMs += 11000;
  const std::unique_ptr<FileLock> held = next.Lock(lock, kShortWaitMs, kStaleMs);
  ASSERT_NE(held, nullptr);
  EXPECT_NE(GameFixture::Bytes(lock), "altro-computer 4242\n");
  EXPECT_EQ(WhatIsBeside(dir.Path()).claims, 2);
}

// A holder past its lease lets go by leaving its lock where it is: it stays for a game that watches it for
// the stale time, and no sooner.
TEST_F(FileLockTest, ALockLeftBehindWaitsForATakeover) {
  WatchingStore holder;
  std::unique_ptr<FileLock> held = holder.Lock(lock, kShortWaitMs, kStaleMs);
  ASSERT_NE(held, nullptr);
  const std::string token = GameFixture::Bytes(lock);
  held->LeaveBehind();
  held.reset();
  EXPECT_EQ(GameFixture::Bytes(lock), token) << "left as it was";
  WatchingStore next;
  EXPECT_EQ(next.Lock(lock, kShortWaitMs, kStaleMs), nullptr) << "taken at first sight";
  next.laterMs += 11000;
  EXPECT_NE(next.Lock(lock, kShortWaitMs, kStaleMs), nullptr);
}

// A network home may stamp the lock again after it is made (CIFS does when the file is closed): its holder
// still knows it for its own, by the token written in it.
TEST_F(FileLockTest, AHolderKnowsItsLockByWhatItSaysNotByItsTime) {
  std::unique_ptr<FileLock> held = Take();
  ASSERT_NE(held, nullptr);
  fs::last_write_time(lock, fs::file_time_type::clock::now() + 3s);
  held.reset();
  EXPECT_FALSE(fs::exists(lock)) << "the holder left its own lock behind";
}
#else
// A lock file whose holder died is closed by the system: the file alone holds nothing.
TEST_F(FileLockTest, AFileLeftBehindHoldsNothing) {
  GameFixture::WriteBytes(lock, "");
  EXPECT_NE(Take(), nullptr);
}
#endif

}  // namespace
}  // namespace vellatro::testing
