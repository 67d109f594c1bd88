// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "records/record_store.h"
#include "tests/support/game_fixture.h"
#include "tests/support/system_file_store.h"
#include "tests/support/temp_dir.h"

namespace vellatro::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Pair {
  std::string score;
  std::string name;
};

// Which of the two games a file's bytes are, or -1 when they are neither whole.
int Which(const std::string& bytes, const std::string& line0, const std::string& line1) {
  if (bytes == line0 + "\r\n") return 0;
  if (bytes == line1 + "\r\n") return 1;
  return -1;
}

// A child stores two games in turn, for ever, and is killed at a random moment, hundreds of times over.
// Long lines make each file's write last long enough for kills to land inside it, not only between files.
TEST(KillCampaignTest, AKilledWriteLeavesWholeFilesAndTheNextStartOneWholeGame) {
  const TempDir dir;
  SystemFileStore files;
  const RecordPaths paths = RecordPathsIn(dir.Path().string() + "/");
  const Pair games[2] = {{std::string(20000, '1'), std::string(20000, 'a')},
                         {std::string(20000, '2'), std::string(20000, 'b')}};
  const auto store = [&](int game) { return WriteRecord(files, paths, games[game].score, games[game].name); };

  // How long storing one game takes here: the kills are spread over two of them.
  ASSERT_TRUE(store(0).result.ok);
  const auto started = Clock::now();
  constexpr int kTimed = 10;
  for (int i = 1; i <= kTimed; ++i) ASSERT_TRUE(store(i % 2).result.ok);
  const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started) / kTimed;
  std::mt19937 gen(20261212);
  std::uniform_int_distribution<long long> delay(0, 2 * cycle.count());

  constexpr int kKills = 400;
  int mixedBeforeStart = 0;
  int pendingLeft = 0;
  int sawGame[2] = {0, 0};
  for (int round = 0; round < kKills; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      // The first write after the fork is slower than the rest: it is not where the kills should land.
      static_cast<void>(store(round % 2));
      static_cast<void>(write(ready[1], "!", 1));
      for (int i = round + 1;; ++i) static_cast<void>(store(i % 2));
    }
    close(ready[1]);
    char first = 0;
    const bool childRuns = read(ready[0], &first, 1) == 1;
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(gen)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(childRuns);

    const int score = Which(GameFixture::Bytes(paths.score), games[0].score, games[1].score);
    const int name = Which(GameFixture::Bytes(paths.name), games[0].name, games[1].name);
    ASSERT_NE(score, -1) << "kill " << round << ": the score file is not one game's line whole";
    ASSERT_NE(name, -1) << "kill " << round << ": the name file is not one game's line whole";
    if (score != name) ++mixedBeforeStart;
    if (fs::exists(paths.pending)) ++pendingLeft;

    // What the next start-up does first.
    ASSERT_TRUE(FinishRecordWrite(files, paths).result.ok);
    const int finished = Which(GameFixture::Bytes(paths.score), games[0].score, games[1].score);
    ASSERT_NE(finished, -1);
    ASSERT_EQ(Which(GameFixture::Bytes(paths.name), games[0].name, games[1].name), finished)
        << "kill " << round << ": after start-up the two files hold different games";
    ASSERT_FALSE(fs::exists(paths.pending));
    ++sawGame[finished];
  }
  int scraps = 0;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().front() == '.') ++scraps;
  }
  std::cout << "kill campaign: " << kKills << " kills, one write of the pair every " << cycle.count()
            << " us; pending file left by " << pendingLeft << ", files of two games before start-up "
            << mixedBeforeStart << ", after start-up 0; game 1 kept " << sawGame[0] << ", game 2 kept "
            << sawGame[1] << "; " << scraps << " temporary files left behind\n";
  // The kills landed everywhere: inside the write and between the two files.
  EXPECT_GT(pendingLeft, 0);
  EXPECT_GT(mixedBeforeStart, 0);
  EXPECT_GT(sawGame[0], 0);
  EXPECT_GT(sawGame[1], 0);
}

}  // namespace
}  // namespace vellatro::testing
