// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated file server shared by several games, each the real record code on a thread of its own. Every
// call a game makes on the file interface (or on a page's storage) is one step, and a scheduler chooses which
// game takes the next one: depth first through every choice, or from a seed. Time is simulated too: the
// server stamps files by its own clock, each computer has a steady clock of its own (skewed, and jumping
// forward), each call has a latency, and pauses only move a game's clock. Nothing sleeps for real, and only
// one game's code runs at a time, so a schedule replays exactly.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/key_store.h"
#include "records/file_store.h"

namespace vellatro::testing::sim {

using Micros = std::int64_t;

// One computer: its steady clock's rate off by skew, and the moments it sleeps (a lid closed): from `at` of
// the world's time for `by`, its game does nothing, and its clock, which counts sleep, jumps forward by as
// much when it wakes.
struct Computer {
  std::string name;
  double skew = 0;
  Micros offset = 0;
  std::vector<std::pair<Micros, Micros>> jumps;  // at, by
  std::int64_t SteadyMsAt(Micros world) const;
};

enum class OpKind { Look, Read, MakeFolder, Create, Replace, Remove, Rename, List, TabLock, TabRelease };
const char* OpName(OpKind kind);

struct Op {
  OpKind kind = OpKind::Look;
  std::string path;
  std::string to;
  std::string bytes;
  std::uint64_t limit = 0;
};

// What one call gave back.
struct Answer {
  FileResult result;
  FileLook look;
  std::string bytes;
  std::vector<std::string> names;
};

struct SimFile {
  std::string bytes;
  std::int64_t stampNs = 0;
};

// Faults chosen per call from the seed, when a world is random.
struct FaultRates {
  double transient = 0;  // fails with an error that passes
  double vanish = 0;     // a file that is there answers "no such file" for this call
  double full = 0;       // a write fails with a full disk
  double slow = 0;       // the call takes slowMs instead of the game's own latency
  Micros slowLatency = 0;
};

// Who chooses at each step.
class Chooser {
 public:
  virtual ~Chooser() = default;
  virtual int Choose(int options) = 0;
  // True when a state was reached before: the rest of this run repeats what was explored then.
  virtual bool Seen(std::uint64_t /*state*/) { return false; }
  virtual std::mt19937_64* Random() { return nullptr; }
};

class World;

// One game's process: the code it runs, on the computer it runs on.
struct Player {
  int id = 0;
  std::string label;  // for the schedule
  const Computer* computer = nullptr;
  Micros latency = 1000;
  // Seeded: this game's own chance of a slow call, in place of the world's (negative: the world's).
  double slowRate = -1;
  Micros slowLatency = 0;
  // A slow call of this game lands at the end of its time, not anywhere in it: a stalled call.
  bool slowLandsLate = false;
  // Every call this game issues from this moment of the world's time on is slow (negative: none).
  Micros slowFrom = -1;
  Micros now = 0;  // this game's own moment, in the world's time
  Micros started = 0;
  std::size_t slept = 0;  // how many of its computer's sleeps it has been through
  Micros sleptFor = 0;    // and how long they took
  std::function<void(World&, Player&)> body;

  enum class State { Starting, Running, Waiting, Done };
  State state = State::Starting;
  bool granted = false;
  bool crashed = false;
  bool page = false;  // a tab: its lock is the browser's, let go when the tab dies
  Op pending;
  Micros pendingLatency = 0;
  Micros pendingEarliest = 0;  // the first moment the pending call may land
  std::uint64_t history = 0;
  std::thread thread;
};

// One row of a schedule, as printed for a failing seed.
struct Step {
  Micros at = 0;
  std::string game;
  std::string what;
};

class World {
 public:
  struct Options {
    Micros serverOffset = 0;                    // the server's clock against the world's
    std::map<std::string, int> vanishingReads;  // a file there answers "no such file" to this many reads
    std::set<std::string> refused;              // files a replace may not change (read-only)
    std::vector<std::pair<Micros, Micros>> serverSteps;  // at, by (may go back)
    FaultRates faults;
    int crashes = 0;                               // how many crashes the chooser may place
    double crashRate = 0;                          // seeded: the chance of one at each step
    Micros restartAfter = 2'000'000;               // a crashed game's computer starts it again
    std::function<void(World&, Player&)> restart;  // what a restarted game runs
    // The lock file by its name: a game holds it from the moment its lock is made until it is done with it
    // (moved away, left behind, or its computer stopped). Nothing may make, move or remove it while a game
    // holds it (empty: not watched).
    std::string lockName;
  };

  explicit World(Options options) : options_(std::move(options)) {}
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // A game starting at the world's moment start.
  Player& Add(std::string label, const Computer& computer, Micros start, Micros latency,
              std::function<void(World&, Player&)> body, bool page = false);
  // Runs every game to its end. False when the chooser cut the run short (a state seen before).
  bool Run(Chooser& chooser, const std::function<void(World&)>& afterStep);

  // Called from a game's thread: one step.
  Answer Call(Player& player, Op op);
  std::int64_t SteadyMs(const Player& player) const { return player.computer->SteadyMsAt(player.now); }
  void Pause(Player& player, int ms) { player.now += Micros{ms} * 1000; }

  const std::map<std::string, SimFile>& Files() const { return files_; }
  std::map<std::string, SimFile>& MutableFiles() { return files_; }
  // A folder there from the start, its parents with it.
  void AddFolder(const std::string& path);
  Micros Now() const { return now_; }
  const std::vector<Step>& Schedule() const { return schedule_; }
  std::string ScheduleTable() const;
  int CrashesPlaced() const { return crashesPlaced_; }
  // What broke the one-holder rule, with the step; empty while it holds.
  const std::string& HolderBroken() const { return holderBroken_; }
  // A lock's wait, in the world's time with the computer's sleeps left out, against the wait it was given.
  void NoteLockWait(const Player& player, int waitMs, Micros waited);
  // The game is done with the lock it holds, whether it let it go or left it behind.
  void NoteDone(const Player& player);
  std::int64_t LongestLockOverrunMs() const { return lockOverrun_ / 1000; }

 private:
  void Start(Player& player);
  void WaitStill(std::unique_lock<std::mutex>& lock);
  void Grant(std::unique_lock<std::mutex>& lock, Player& player);
  Answer Apply(Player& player, const Op& op, Micros at);
  std::int64_t ServerNs(Micros at) const;
  std::uint64_t State() const;
  void Note(const Player& player, const std::string& what);
  void WatchHolder(const Player& player, const Op& op, const Answer& answer);

  Options options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Player>> players_;
  std::map<std::string, SimFile> files_;
  std::set<std::string> folders_;
  int tabLock_ = -1;
  int holder_ = -1;  // the game that holds the watched lock
  std::string holderBroken_;
  Micros lockOverrun_ = 0;
  Micros now_ = 0;
  int crashesPlaced_ = 0;
  std::vector<Step> schedule_;
  std::mt19937_64* random_ = nullptr;
  bool aborting_ = false;
};

// The record's files on the simulated server, as a desktop game sees them.
class SimStore final : public FileStore {
 public:
  SimStore(World& world, Player& player) : world_(world), player_(player) {}
  FileLook Look(const std::string& path) override;
  FileBytes Read(const std::string& path, std::uint64_t limit) override;
  FileResult MakeFolder(const std::string& path) override;
  FileResult Create(const std::string& path, const std::string& bytes) override;
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override;
  FileResult Remove(const std::string& path) override;
  FileResult Rename(const std::string& from, const std::string& to) override;
  FileNames List(const std::string& folder) override;
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override;
  void Pause(int ms) override { world_.Pause(player_, ms); }
  std::int64_t SteadyMs() override { return world_.SteadyMs(player_); }
  std::string Holder() override { return player_.computer->name + " " + std::to_string(player_.id); }
  std::string ToFileText(const std::string& utf8) override { return utf8; }
  std::string FromFileText(const std::string& bytes) override { return bytes; }

 private:
  World& world_;
  Player& player_;
};

// A tab's storage on the simulated server: the keys are the server's files, the tabs' lock is the world's.
class SimKeys final : public web::StorageKeys {
 public:
  SimKeys(World& world, Player& player) : world_(world), player_(player) {}
  bool Usable() override { return true; }
  std::optional<std::string> Get(const std::string& key) override;
  Stored Set(const std::string& key, const std::string& value) override;
  void Remove(const std::string& key) override;
  std::vector<std::string> Keys() override;
  bool TakeLock(int waitMs, int staleMs) override;
  void ReleaseLock() override;
  std::int64_t SteadyMs() override { return world_.SteadyMs(player_); }
  void Pause(int ms) override { world_.Pause(player_, ms); }
  std::string Tab() override { return "tab " + std::to_string(player_.id); }

 private:
  World& world_;
  Player& player_;
};

// Depth first through every choice, one run at a time: each run replays the choices of the last one up to
// its deepest choice with an untried option left, then takes that option.
class DepthFirst final : public Chooser {
 public:
  int Choose(int options) override;
  // Only past the replayed choices: a state met there again was explored whole by the runs since.
  bool Seen(std::uint64_t state) override {
    return depth_ >= prefix_.size() && !states_.insert(state).second;
  }
  // Prepares the next run; false when every run has been made.
  bool Next();
  long long runs = 0;

 private:
  std::vector<std::pair<int, int>> made_;  // choice, options
  std::vector<int> prefix_;
  std::size_t depth_ = 0;
  std::set<std::uint64_t> states_;
};

class Seeded final : public Chooser {
 public:
  explicit Seeded(std::uint64_t seed) : random_(seed) {}
  int Choose(int options) override {
    return static_cast<int>(std::uniform_int_distribution<int>(0, options - 1)(random_));
  }
  std::mt19937_64* Random() override { return &random_; }

 private:
  std::mt19937_64 random_;
};

}  // namespace vellatro::testing::sim
