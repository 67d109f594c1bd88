// SPDX-License-Identifier: GPL-3.0-or-later
// The system store's lock on the record, as the exit takes it: one game at a time, never a wait without end,
// and a lock left by a game that died holding it does not keep the record locked for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/case_name.h"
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
struct LeftCase {
  const char* name;
  std::chrono::seconds age;  // negative: from a clock ahead of this computer's
  bool had;
};

class LeftLockTest : public FileLockTest, public ::testing::WithParamInterface<LeftCase> {};

// A lock file left by a game on another computer that was switched off mid-exit: stale after ten seconds by
// this computer's clock, whatever host wrote it.
TEST_P(LeftLockTest, ALockLeftBehindCountsOnlyOnceItIsStale) {
  GameFixture::WriteBytes(lock, "altro-computer 4242\n");
  fs::last_write_time(lock, fs::file_time_type::clock::now() - GetParam().age);
  const std::unique_ptr<FileLock> held = Take();
  EXPECT_EQ(held != nullptr, GetParam().had);
  if (held) {
    EXPECT_NE(GameFixture::Bytes(lock), "altro-computer 4242\n") << "the lock is this game's now";
  }
}

INSTANTIATE_TEST_SUITE_P(Left, LeftLockTest,
                         ::testing::Values(LeftCase{"fresh", 1s, false}, LeftCase{"nine_seconds", 9s, false},
                                           LeftCase{"eleven_seconds", 11s, true},
                                           LeftCase{"an_hour", 3600s, true},
                                           LeftCase{"a_minute_ahead", -60s, true}),
                         CaseName());

// A game held up past the stale time lost its lock to another: letting go must not remove the other's.
TEST_F(FileLockTest, AHolderWhoseLockWasTakenOverLeavesTheNewHoldersLock) {
  std::unique_ptr<FileLock> slow = Take();
  ASSERT_NE(slow, nullptr);
  fs::last_write_time(lock, fs::file_time_type::clock::now() - 20s);
  std::unique_ptr<FileLock> next = Take();
  ASSERT_NE(next, nullptr);
  slow.reset();
  EXPECT_TRUE(fs::exists(lock));
  EXPECT_EQ(Take(), nullptr) << "the new holder's lock still holds";
  next.reset();
  EXPECT_FALSE(fs::exists(lock));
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
