// SPDX-License-Identifier: GPL-3.0-or-later
// A whole class ending at once on one network home: the record code of several games on one simulated file
// server, every order of two games' calls explored, then seeded runs of many games with slow calls, faults,
// skewed clocks and crashes. After every step the record's promises are checked:
// - the best game stored (the pair, the pending pair that stands for it, or a game waiting in the outbox)
//   never gets worse;
// - the pair is one game's, or a whole pending pair stands beside it;
// - a game told "Ok ho registrato il tuo record" is in the record at the end, or a better one is;
// - no exit keeps a child waiting longer than its bound.
// A failing run prints its schedule. VELLATRO_SIM_SEED=N replays one seed of the random runs, printed;
// VELLATRO_SIM_SEEDS=N runs the first N seeds.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/key_store.h"
#include "records/record_store.h"
#include "tests/support/case_name.h"
#include "tests/support/sim_world.h"

namespace vellatro::testing {
namespace {

using sim::Computer;
using sim::Micros;
using sim::Player;
using sim::SimFile;
using sim::World;
using vellatro::testing::PrintTo;

const std::string kDir = "/srv/classe/Vellatro/";
constexpr Micros kMs = 1000;

std::optional<long long> Number(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  long long value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (line.empty() || error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return value;
}

// Two lines each ended by \r\n, as the checker reads them: its own reading, not the store's.
std::optional<std::pair<std::string, std::string>> TwoLines(const std::string& bytes) {
  const std::size_t first = bytes.find("\r\n");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t second = bytes.find("\r\n", first + 2);
  if (second == std::string::npos || second + 2 != bytes.size()) return std::nullopt;
  return std::make_pair(bytes.substr(0, first + 2), bytes.substr(first + 2));
}

// The best game the files hold, whatever the code under test makes of them.
struct Held {
  std::optional<long long> best;
  std::string scoreLine;
  std::string nameLine;
  bool pendingWhole = false;
};

Held WhatTheFilesHold(const std::map<std::string, SimFile>& files, const std::string& dir) {
  Held held;
  const auto at = [&files, &dir](const std::string& name) -> const std::string* {
    const auto found = files.find(dir + name);
    return found == files.end() ? nullptr : &found->second.bytes;
  };
  if (const std::string* score = at(kScoreFile)) {
    held.scoreLine = *score;
    held.best = Number(*score);
  }
  if (const std::string* name = at(kNameFile)) held.nameLine = *name;
  if (const std::string* pending = at(kPendingFile)) {
    if (const auto lines = TwoLines(*pending)) {
      held.pendingWhole = true;
      held.best = Number(lines->first);
    }
  }
  for (const auto& [path, file] : files) {
    if (path.rfind(dir + kOutboxPrefix, 0) != 0) continue;
    if (const auto lines = TwoLines(file.bytes)) {
      const std::optional<long long> score = Number(lines->first);
      if (score && (!held.best || *score > *held.best)) held.best = score;
    }
  }
  return held;
}

struct GameRun {
  std::string name;
  long long score = 0;
  Player* player = nullptr;
  bool exited = false;
  bool told = false;          // the congratulation: the game was stored
  std::int64_t waitedMs = 0;  // in the world's time: a computer that slept meanwhile did not make it wait
};

// The farewell's bound: the exit's budget, then the calls already under way and the lock's release.
std::int64_t BoundMs(Micros longestCall) { return kRecordExitBudgetMs + 4 * longestCall / kMs; }

// Calls a lock's wait may make past its end: the takeover's, begun in time, and the lock's own.
constexpr int kLockCallsPastWait = 8;

// The record's promises, checked after every step and at the end.
class Promises {
 public:
  Promises(std::string dir, const std::vector<GameRun>& games,
           const std::pair<std::string, std::string>& first)
      : dir_(std::move(dir)), games_(games) {
    pairs_.insert({"", ""});
    pairs_.insert(first);
    for (const GameRun& game : games) {
      pairs_.insert({std::to_string(game.score) + "\r\n", game.name + "\r\n"});
    }
  }

  void AfterStep(const World& world) {
    if (!broken_.empty()) return;
    if (!world.HolderBroken().empty()) Break(world, world.HolderBroken());
    const Held held = WhatTheFilesHold(world.Files(), dir_);
    if (best_ && (!held.best || *held.best < *best_)) {
      Break(world, "the best game stored went from " + std::to_string(*best_) + " to " +
                       (held.best ? std::to_string(*held.best) : std::string("none")));
    }
    if (held.best) best_ = held.best;
    if (!held.pendingWhole && pairs_.count({held.scoreLine, held.nameLine}) == 0) {
      Break(world, "the pair mixes two games: \"" + held.scoreLine + "\" beside \"" + held.nameLine + "\"");
    }
  }

  void AtEnd(const World& world, Micros longestCall) {
    if (!broken_.empty()) return;
    // A lock's wait starts no call once it is over; a takeover begun in time may still make its few calls.
    if (world.LongestLockOverrunMs() > kLockCallsPastWait * longestCall / kMs) {
      Break(world, "a lock's wait ran " + std::to_string(world.LongestLockOverrunMs()) + " ms past its end");
    }
    const std::int64_t boundMs = BoundMs(longestCall);
    const Held held = WhatTheFilesHold(world.Files(), dir_);
    for (const GameRun& game : games_) {
      if (!game.exited || game.player->crashed) continue;
      if (game.told && (!held.best || *held.best < game.score)) {
        Break(world, game.name + " (" + std::to_string(game.score) +
                         ") was told it was stored, and the record is " +
                         (held.best ? std::to_string(*held.best) : std::string("none")));
      }
      if (game.waitedMs > boundMs) {
        Break(world, game.name + " kept its child waiting " + std::to_string(game.waitedMs) + " ms");
      }
      longestWaitMs = std::max(longestWaitMs, game.waitedMs);
    }
  }

  const std::string& Broken() const { return broken_; }
  std::int64_t longestWaitMs = 0;

 private:
  void Break(const World& world, const std::string& what) {
    broken_ = what + " (step " + std::to_string(world.Schedule().size()) + ")\n" + world.ScheduleTable();
  }

  std::string dir_;
  const std::vector<GameRun>& games_;
  std::set<std::pair<std::string, std::string>> pairs_;
  std::optional<long long> best_;
  std::string broken_;
};

// The exit's step once the farewell is closed, and what the child was told and how long it waited.
void SaveGame(FileStore& files, const Player& player, GameRun& game, const std::string& dir) {
  const Micros start = player.now;
  const Micros slept = player.sleptFor;
  const RecordSave save =
      SaveIfBetter(files, RecordPathsIn(dir), game.score, std::to_string(game.score), game.name);
  game.exited = true;
  game.told = save.outcome == RecordSave::Outcome::Written;
  // A computer asleep meanwhile kept no child waiting.
  game.waitedMs = (player.now - start - (player.sleptFor - slept)) / kMs;
}

void Exit(World& world, Player& player, GameRun& game) {
  sim::SimStore files(world, player);
  SaveGame(files, player, game, kDir);
}

void StartUp(World& world, Player& player) {
  sim::SimStore files(world, player);
  static_cast<void>(LoadRecord(files, kDir));
}

// A whole game: start-up, play for playMs, and the exit unless the record could not be read at start.
void WholeGame(World& world, Player& player, GameRun& game, int playMs) {
  sim::SimStore files(world, player);
  const LoadedRecord loaded = LoadRecord(files, kDir);
  files.Pause(playMs);
  if (loaded.unreadFile.empty()) SaveGame(files, player, game, kDir);
}

// The page: a tab's start-up and exit on the origin's keys.
void TabExit(World& world, Player& player, GameRun& game) {
  sim::SimKeys keys(world, player);
  web::KeyFileStore files(keys);
  SaveGame(files, player, game, GetSystemDir(web::kRecordFolder));
}

// A whole tab, as the page runs it: one store from the tab's start-up to its exit.
void TabWholeGame(World& world, Player& player, GameRun& game, int playMs) {
  sim::SimKeys keys(world, player);
  web::KeyFileStore files(keys);
  const std::string dir = GetSystemDir(web::kRecordFolder);
  static_cast<void>(LoadRecord(files, dir));
  files.Pause(playMs);
  SaveGame(files, player, game, dir);
}

void TabStartUp(World& world, Player& player) {
  sim::SimKeys keys(world, player);
  web::KeyFileStore files(keys);
  static_cast<void>(LoadRecord(files, GetSystemDir(web::kRecordFolder)));
}

// ---- Every order of two games ---------------------------------------------------------------------------

struct TwoCase {
  const char* name;
  bool page;            // two tabs of one browser instead of two computers
  bool secondStartsUp;  // the second game starts up instead of ending
  long long first, second;
  Micros secondAfter;  // when the second starts, after the first
  Micros firstLatency, secondLatency;
  int crashes;      // crashes the search may place, each followed by a start-up
  int playMs = -1;  // tabs only: each tab starts up, plays this long and ends, on one store
};

void PrintTo(const TwoCase& row, std::ostream* out) { *out << row.name; }

class EveryOrderTest : public ::testing::TestWithParam<TwoCase> {};

TEST_P(EveryOrderTest, KeepsEveryPromise) {
  const TwoCase& row = GetParam();
  const Computer one{"uno", 0.0, 0, {}};
  const Computer two{"due", 0.004, 123 * kMs, {}};
  const std::string dir = row.page ? GetSystemDir(web::kRecordFolder) : kDir;
  sim::DepthFirst search;
  long long runs = 0;
  long long pruned = 0;
  std::int64_t longest = 0;
  do {
    std::vector<GameRun> games{{"Ada", row.first}, {"Bob", row.second}};
    World::Options options;
    options.lockName = kLockFile;
    options.crashes = row.crashes;
    options.restart = [row](World& world, Player& player) {
      if (row.page) {
        TabStartUp(world, player);
      } else {
        StartUp(world, player);
      }
    };
    World world(options);
    if (row.page) {
      world.MutableFiles()[kScoreFile] = {"50\r\n", 0};
      world.MutableFiles()[kNameFile] = {"Luca\r\n", 0};
    } else {
      world.AddFolder(kDir);
      world.MutableFiles()[kDir + kScoreFile] = {"50\r\n", 0};
      world.MutableFiles()[kDir + kNameFile] = {"Luca\r\n", 0};
    }
    games[0].player = &world.Add(
        "A", one, 0, row.firstLatency,
        [&games, row](World& w, Player& p) {
          if (row.page && row.playMs >= 0) {
            TabWholeGame(w, p, games[0], row.playMs);
          } else if (row.page) {
            TabExit(w, p, games[0]);
          } else {
            Exit(w, p, games[0]);
          }
        },
        row.page);
    games[1].player = &world.Add(
        "B", row.page ? one : two, row.secondAfter, row.secondLatency,
        [&games, row](World& w, Player& p) {
          if (row.secondStartsUp) {
            if (row.page) {
              TabStartUp(w, p);
            } else {
              StartUp(w, p);
            }
          } else if (row.page && row.playMs >= 0) {
            TabWholeGame(w, p, games[1], row.playMs);
          } else if (row.page) {
            TabExit(w, p, games[1]);
          } else {
            Exit(w, p, games[1]);
          }
        },
        row.page);
    if (row.secondStartsUp) games.pop_back();
    // The page's folder is the storage itself: its keys have no folder before them.
    Promises promises(row.page ? std::string() : kDir, games, {"50\r\n", "Luca\r\n"});
    const bool whole = world.Run(search, [&promises](World& w) { promises.AfterStep(w); });
    if (whole) {
      promises.AtEnd(world, (std::max(row.firstLatency, row.secondLatency)));
      if (std::getenv("VELLATRO_SIM_SHOW") != nullptr) std::cout << world.ScheduleTable() << "\n";
      ++runs;
    } else {
      ++pruned;
    }
    ASSERT_EQ(promises.Broken(), "") << "run " << search.runs;
    longest = std::max(longest, promises.longestWaitMs);
  } while (search.Next());
  std::cout << "[ explored ] " << row.name << ": " << runs << " schedules run to the end, " << pruned
            << " cut at a state already explored; longest exit " << longest << " ms\n";
  EXPECT_GT(runs, 1) << "the two games never met";
}

INSTANTIATE_TEST_SUITE_P(
    TwoGames, EveryOrderTest,
    ::testing::Values(
        TwoCase{"two_exits_together", false, false, 60, 70, 0, 2 * kMs, 2 * kMs, 0},
        TwoCase{"the_worse_one_second", false, false, 70, 60, 20 * kMs, 2 * kMs, 2 * kMs, 0},
        TwoCase{"a_slow_server_for_the_first", false, false, 60, 70, 300 * kMs, 400 * kMs, 2 * kMs, 0},
        TwoCase{"a_slow_server_for_the_worse", false, false, -3, 0, 500 * kMs, 400 * kMs, 2 * kMs, 0},
        TwoCase{"a_holder_slowed_past_its_lease", false, false, 60, 70, 300 * kMs, 1500 * kMs, 5 * kMs, 0},
        TwoCase{"two_exits_on_a_busy_server", false, false, 60, 70, 30 * kMs, 100 * kMs, 80 * kMs, 0},
        TwoCase{"two_exits_and_a_crash", false, false, 60, 70, 0, 2 * kMs, 2 * kMs, 1},
        TwoCase{"an_exit_beside_a_start_up", false, true, 60, 0, 0, 2 * kMs, 2 * kMs, 0},
        TwoCase{"an_exit_beside_a_start_up_and_a_crash", false, true, 60, 0, 0, 2 * kMs, 2 * kMs, 1},
        TwoCase{"two_tabs_ending", true, false, 60, 70, 0, 1 * kMs, 1 * kMs, 0},
        TwoCase{"two_tabs_and_a_tab_closed", true, false, 60, 70, 0, 1 * kMs, 1 * kMs, 1},
        TwoCase{"a_tab_ending_beside_a_tab_starting", true, true, 60, 0, 0, 1 * kMs, 1 * kMs, 0},
        TwoCase{"two_whole_tabs_ending", true, false, 70, 60, 0, 1 * kMs, 1 * kMs, 0, 100}),
    CaseName());

// An earlier crash left score 60 beside name Zia, with the pending pair "60 Eva" standing for them; the name
// file cannot be written (read-only, held by a scanner). Every order of an exit of 70 beside a start-up: the
// pending pair stays whole, or the pair is one game's.
TEST(EarlierPendingPairTest, AFailedNameWriteNeverLosesIt) {
  sim::DepthFirst search;
  long long runs = 0;
  const Computer one{"uno", 0.0, 0, {}};
  const Computer two{"due", 0.004, 123 * kMs, {}};
  do {
    std::vector<GameRun> games{{"Bob", 70}};
    World::Options options;
    options.lockName = kLockFile;
    options.refused.insert(kDir + kNameFile);
    World world(options);
    world.AddFolder(kDir);
    world.MutableFiles()[kDir + kScoreFile] = {"60\r\n", 0};
    world.MutableFiles()[kDir + kNameFile] = {"Zia\r\n", 0};
    world.MutableFiles()[kDir + kPendingFile] = {"60\r\nEva\r\n", 0};
    games[0].player =
        &world.Add("A", one, 0, 2 * kMs, [&games](World& w, Player& p) { Exit(w, p, games[0]); });
    world.Add("B", two, 0, 2 * kMs, [](World& w, Player& p) { StartUp(w, p); });
    Promises promises(kDir, games, {"60\r\n", "Eva\r\n"});
    if (world.Run(search, [&promises](World& w) { promises.AfterStep(w); })) {
      promises.AtEnd(world, (2 * kMs));
      ++runs;
    }
    ASSERT_EQ(promises.Broken(), "") << "run " << search.runs;
  } while (search.Next());
  std::cout << "[ explored ] an earlier pending pair beside a name that cannot be written: " << runs
            << " schedules run to the end\n";
}

// A holder whose last calls are slowed to the bound, while a game that has watched its lock since its own
// start-up takes the lock over as soon as it may: the holder's letting go must land before that, or not be
// made at all, never on the lock the other game made (one holder at a time).
struct LateCase {
  const char* name;
  Micros slowFrom;  // the holder's calls from here on take 4.5 s
};

void PrintTo(const LateCase& row, std::ostream* out) { *out << row.name; }

class LateReleaseTest : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReleaseTest, NeverTouchesTheNextLock) {
  sim::DepthFirst search;
  long long runs = 0;
  const Computer one{"uno", 0.0, 0, {}};
  const Computer two{"due", 0.004, 123 * kMs, {}};
  do {
    std::vector<GameRun> games{{"Ada", 60}, {"Bob", 70}};
    World::Options options;
    options.lockName = kLockFile;
    World world(options);
    world.AddFolder(kDir);
    world.MutableFiles()[kDir + kScoreFile] = {"50\r\n", 0};
    world.MutableFiles()[kDir + kNameFile] = {"Luca\r\n", 0};
    Player& ada = world.Add("A", one, 0, 400 * kMs, [&games](World& w, Player& p) { Exit(w, p, games[0]); });
    ada.slowFrom = GetParam().slowFrom;
    ada.slowLatency = kRecordSlowCallMs * kMs;
    ada.slowLandsLate = true;
    games[0].player = &ada;
    games[1].player = &world.Add("B", two, 300 * kMs, 2 * kMs,
                                 [&games](World& w, Player& p) { WholeGame(w, p, games[1], 10000); });
    Promises promises(kDir, games, {"50\r\n", "Luca\r\n"});
    if (world.Run(search, [&promises](World& w) { promises.AfterStep(w); })) {
      promises.AtEnd(world, kRecordSlowCallMs * kMs);
      if (std::getenv("VELLATRO_SIM_SHOW") != nullptr) std::cout << world.ScheduleTable() << "\n";
      ++runs;
    }
    ASSERT_EQ(promises.Broken(), "") << "run " << search.runs;
  } while (search.Next());
  std::cout << "[ explored ] " << GetParam().name << ": " << runs << " schedules run to the end\n";
  EXPECT_GT(runs, 1) << "the two games never met";
}

INSTANTIATE_TEST_SUITE_P(Slowed, LateReleaseTest,
                         ::testing::Values(LateCase{"the_let_go_slowed_inside_the_lease", 3900 * kMs},
                                           LateCase{"the_last_writes_slowed_past_the_lease", 2300 * kMs}),
                         CaseName());

// The record (90 by Vera) answers "no such file" to two reads in a row while every look finds it, as a file
// server may while another computer renames over it. Every order of an exit of 10 beside a start-up: the
// record is never taken as absent.
TEST(VanishingFileTest, TwoMissedReadsAreNotAbsent) {
  sim::DepthFirst search;
  long long runs = 0;
  const Computer one{"uno", 0.0, 0, {}};
  const Computer two{"due", 0.004, 123 * kMs, {}};
  do {
    std::vector<GameRun> games{{"Ada", 10}};
    World::Options options;
    options.lockName = kLockFile;
    options.vanishingReads[kDir + kScoreFile] = 2;
    World world(options);
    world.AddFolder(kDir);
    world.MutableFiles()[kDir + kScoreFile] = {"90\r\n", 0};
    world.MutableFiles()[kDir + kNameFile] = {"Vera\r\n", 0};
    games[0].player =
        &world.Add("A", one, 0, 2 * kMs, [&games](World& w, Player& p) { Exit(w, p, games[0]); });
    world.Add("B", two, 0, 2 * kMs, [](World& w, Player& p) { StartUp(w, p); });
    Promises promises(kDir, games, {"90\r\n", "Vera\r\n"});
    if (world.Run(search, [&promises](World& w) { promises.AfterStep(w); })) {
      promises.AtEnd(world, (2 * kMs));
      ++runs;
    }
    ASSERT_EQ(promises.Broken(), "") << "run " << search.runs;
  } while (search.Next());
  std::cout << "[ explored ] a record that two reads miss: " << runs << " schedules run to the end\n";
}

// ---- Seeded runs of a whole class -------------------------------------------------------------------------

// One class at the end of a lesson, drawn from a seed: 3 to 30 games started within seconds of each other on
// computers with clocks of their own, ending within seconds of each other five minutes later; slow calls,
// errors that pass, files missing for an instant, a full disk, the server's clock stepped, computers that
// sleep, and crashes each followed by a start-up.
struct ClassRun {
  std::string broken;
  std::string schedule;
  std::int64_t longestWaitMs = 0;
  int games = 0;
  int crashes = 0;
  std::size_t steps = 0;
};

ClassRun RunClass(std::uint64_t seed) {
  std::mt19937_64 draw(seed * 7919 + 17);
  const auto uniform = [&draw](long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(draw);
  };
  const auto chance = [&draw](double rate) {
    return std::uniform_real_distribution<double>(0, 1)(draw) < rate;
  };
  World::Options options;
  options.lockName = kLockFile;
  options.faults.transient = 0.02;
  options.faults.vanish = 0.02;
  options.faults.full = 0.01;
  options.faults.slow = 0.03;
  options.faults.slowLatency = uniform(500, kRecordSlowCallMs) * kMs;
  options.crashes = static_cast<int>(uniform(0, 3));
  options.crashRate = 0.01;
  options.serverOffset = uniform(-600000, 600000) * kMs;
  if (chance(0.3))
    options.serverSteps.emplace_back(uniform(0, 320000) * kMs, uniform(-3600000, 3600000) * kMs);
  options.restart = [](World& world, Player& player) { StartUp(world, player); };
  World world(options);
  world.AddFolder(kDir);
  world.MutableFiles()[kDir + kScoreFile] = {"50\r\n", 0};
  world.MutableFiles()[kDir + kNameFile] = {"Luca\r\n", 0};
  // A computer switched off mid-exit: its lock stays until a game judges it dead.
  if (chance(0.2)) world.MutableFiles()[kDir + kLockFile] = {"spento 1 1\n", 0};

  const int count = static_cast<int>(uniform(3, 30));
  std::vector<Computer> computers(static_cast<std::size_t>(count));
  std::vector<GameRun> games(static_cast<std::size_t>(count));
  Micros longestCall = options.faults.slowLatency;
  for (int i = 0; i < count; ++i) {
    Computer& computer = computers[static_cast<std::size_t>(i)];
    computer.name = "pc" + std::to_string(i);
    computer.skew = static_cast<double>(uniform(-100, 100)) / 10000.0;
    computer.offset = uniform(0, 1000000000) * kMs;
    if (chance(0.1)) computer.jumps.emplace_back(uniform(0, 320000) * kMs, uniform(1, 60000) * kMs);
    GameRun& game = games[static_cast<std::size_t>(i)];
    game.name = "G" + std::to_string(i);
    game.score = uniform(-20, 120);
    const Micros start = uniform(0, 10000) * kMs;
    const Micros latency = uniform(1, 60) * kMs;
    longestCall = std::max(longestCall, latency);
    const int playMs = static_cast<int>(300000 - start / kMs + uniform(0, 5000));
    game.player = &world.Add(game.name, computer, start, latency,
                             [&game, playMs](World& w, Player& p) { WholeGame(w, p, game, playMs); });
  }
  Promises promises(kDir, games, {"50\r\n", "Luca\r\n"});
  sim::Seeded chooser(seed);
  world.Run(chooser, [&promises](World& w) { promises.AfterStep(w); });
  promises.AtEnd(world, (longestCall));
  ClassRun run;
  run.broken = promises.Broken();
  run.schedule = world.ScheduleTable();
  run.longestWaitMs = promises.longestWaitMs;
  run.games = count;
  run.crashes = world.CrashesPlaced();
  run.steps = world.Schedule().size();
  return run;
}

TEST(SeededClassTest, EverySeedKeepsEveryPromise) {
  if (const char* one = std::getenv("VELLATRO_SIM_SEED")) {
    const ClassRun run = RunClass(std::strtoull(one, nullptr, 10));
    std::cout << run.schedule;
    EXPECT_EQ(run.broken, "");
    return;
  }
  std::int64_t longest = 0;
  int crashes = 0;
  std::size_t steps = 0;
  // VELLATRO_SIM_SEEDS=N runs more of them, for a longer search than ctest's.
  const char* more = std::getenv("VELLATRO_SIM_SEEDS");
  const std::uint64_t seeds = more != nullptr ? std::strtoull(more, nullptr, 10) : 200;
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    const ClassRun run = RunClass(seed);
    ASSERT_EQ(run.broken, "") << "seed " << seed << " (replay: VELLATRO_SIM_SEED=" << seed << ")";
    longest = std::max(longest, run.longestWaitMs);
    crashes += run.crashes;
    steps += run.steps;
  }
  std::cout << "[ explored ] " << seeds << " classes, " << steps << " calls, " << crashes
            << " crashes; longest exit " << longest << " ms\n";
}

// ---- Past the bound ------------------------------------------------------------------------------------

// A holder some of whose calls stall for longer than any file server can fence (30 s, past the 4.5 s the
// lease allows for) while a game that watched its lock from its own start-up takes the lock over. The
// promises may break here, as a lost write would break them, but nothing worse: every record file still holds
// one line of one of the two games, the record is never worse than the stalled game's own, and no exit waits
// longer than its budget and the calls under way.
TEST(PastTheBoundTest, AStalledHolderCanOnlyPutItsOwnGameBack) {
  int broken = 0;
  int runs = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const Computer one{"uno", 0.0, 0, {}};
    const Computer two{"due", 0.003, 77 * kMs, {}};
    std::vector<GameRun> games{{"Ada", 60}, {"Bob", 70}};
    World world(World::Options{});
    world.AddFolder(kDir);
    world.MutableFiles()[kDir + kScoreFile] = {"50\r\n", 0};
    world.MutableFiles()[kDir + kNameFile] = {"Luca\r\n", 0};
    constexpr Micros kStall = 30000 * kMs;
    games[0].player =
        &world.Add("A", one, 0, 3 * kMs, [&games](World& w, Player& p) { Exit(w, p, games[0]); });
    games[0].player->slowRate = 0.3;
    games[0].player->slowLatency = kStall;
    games[0].player->slowLandsLate = true;
    games[1].player = &world.Add("B", two, 300 * kMs, 3 * kMs,
                                 [&games](World& w, Player& p) { WholeGame(w, p, games[1], 15000); });
    Promises promises(kDir, games, {"50\r\n", "Luca\r\n"});
    sim::Seeded chooser(seed);
    world.Run(chooser, [&promises](World& w) { promises.AfterStep(w); });
    promises.AtEnd(world, (kStall));
    ++runs;
    if (!promises.Broken().empty()) ++broken;
    const Held held = WhatTheFilesHold(world.Files(), kDir);
    ASSERT_TRUE(held.best.has_value()) << world.ScheduleTable();
    EXPECT_GE(*held.best, 60) << "worse than the stalled game's own\n" << world.ScheduleTable();
    const std::set<std::string> lines{"50\r\n", "60\r\n", "70\r\n", "Luca\r\n", "Ada\r\n", "Bob\r\n"};
    EXPECT_EQ(lines.count(held.scoreLine), 1U) << held.scoreLine << "\n" << world.ScheduleTable();
    EXPECT_EQ(lines.count(held.nameLine), 1U) << held.nameLine << "\n" << world.ScheduleTable();
    for (const GameRun& game : games) {
      EXPECT_LE(game.waitedMs, BoundMs(kStall)) << game.name << "\n" << world.ScheduleTable();
    }
  }
  std::cout << "[ past the bound ] " << broken << " of " << runs
            << " runs lost the later game's write to the stalled one, as a lost write would\n";
}

}  // namespace
}  // namespace vellatro::testing
