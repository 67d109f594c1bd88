// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/sim_world.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <system_error>
#include <utility>

namespace vellatro::testing::sim {

namespace {

// Wraps a standard error code as a failed FileResult, the form every simulated failure in Apply
// takes.
FileResult Fault(std::errc error) { return FileFailure(std::make_error_code(error)); }

// Builds an operation of the given kind; callers that need a read limit set it on the result
// afterwards, as Read and SimKeys::Get do.
Op Make(OpKind kind, std::string path, std::string to = {}, std::string bytes = {}) {
  Op op;
  op.kind = kind;
  op.path = std::move(path);
  op.to = std::move(to);
  op.bytes = std::move(bytes);
  return op;
}

// Folds value into seed. Because shifted copies of seed take part, the same values mixed in
// another order usually give another result, which lets State and each player's history tell
// orders apart.
std::uint64_t Mix(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6U) + (seed >> 2U));
}

std::uint64_t Hash(const std::string& text) { return std::hash<std::string>{}(text); }

// The part after the last slash, or the whole path when it has none: "/r/a.txt" gives "a.txt".
std::string Base(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part with its trailing slash kept, so "/r/a.txt" gives "/r/"; it is empty when there
// is no slash, which Apply takes as a parent that is always there.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Renders bytes for the schedule with carriage returns and line feeds written out, cut to 40
// characters plus "..." after escaping.
std::string Shown(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else {
      shown += c;
    }
  }
  return shown.size() > 40 ? shown.substr(0, 40) + "..." : shown;
}

}  // namespace

// Converts world microseconds to this computer's steady clock in milliseconds: stretched by skew,
// rounded, shifted by offset in microseconds, then divided. Example: world 2,000,000 with skew
// 0.001 gives 2,002,000; offset 500 makes 2,002,500, which reads as 2002 ms.
std::int64_t Computer::SteadyMsAt(Micros world) const {
  const double own = static_cast<double>(world) * (1.0 + skew);
  return (static_cast<Micros>(std::llround(own)) + offset) / 1000;
}

const char* OpName(OpKind kind) {
  switch (kind) {
    case OpKind::Look:
      return "look";
    case OpKind::Read:
      return "read";
    case OpKind::MakeFolder:
      return "mkdir";
    case OpKind::Create:
      return "create";
    case OpKind::Replace:
      return "replace";
    case OpKind::Remove:
      return "remove";
    case OpKind::Rename:
      return "rename";
    case OpKind::List:
      return "list";
    case OpKind::TabLock:
      return "tab lock";
    case OpKind::TabRelease:
      return "tab unlock";
  }
  return "?";
}

// Joins every player thread still running, so none outlives the players and the world it refers
// to.
World::~World() {
  for (const auto& player : players_) {
    if (player->thread.joinable()) player->thread.join();
  }
}

// Registers a player without starting its thread; Run starts it. Players are held by unique_ptr,
// so the returned reference and those held by running threads stay valid when Add grows the list
// mid-run, as a restart does. The computer is kept by address and must outlive the world.
Player& World::Add(std::string label, const Computer& computer, Micros start, Micros latency,
                   std::function<void(World&, Player&)> body, bool page) {
  auto player = std::make_unique<Player>();
  player->id = static_cast<int>(players_.size());
  player->label = std::move(label);
  player->computer = &computer;
  player->now = start;
  player->started = start;
  player->latency = latency;
  player->body = std::move(body);
  player->page = page;
  players_.push_back(std::move(player));
  return *players_.back();
}

// Records each slash-ended prefix of path as a folder; the search starts at index 1 so a leading
// slash alone is not added. "/home/v/" adds "/home/" and "/home/v/"; a last part without a
// trailing slash is not added, which is why MakeFolder appends one.
void World::AddFolder(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    folders_.insert(path.substr(0, slash + 1));
  }
}

void World::Start(Player& player) {
  // The thread blocks until its first grant, runs the body to its end and marks itself Done under
  // the lock; in between, the body moves only when one of its calls is granted.
  player.thread = std::thread([this, &player] {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&player] { return player.granted; });
      player.granted = false;
      player.state = Player::State::Running;
    }
    player.body(*this, player);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      player.state = Player::State::Done;
    }
    changed_.notify_all();
  });
}

// Blocks until no grant is outstanding and no player is Running. A granted player clears granted
// itself on waking, so this cannot return before the granted thread has taken its turn and reached
// its next call or its end.
void World::WaitStill(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] {
    return std::all_of(players_.begin(), players_.end(), [](const auto& player) {
      return !player->granted && player->state != Player::State::Running;
    });
  });
}

// Hands the turn to one player and waits until it stops again, so one player's code runs at a time
// and the caller holds the lock again on return.
void World::Grant(std::unique_lock<std::mutex>& lock, Player& player) {
  player.granted = true;
  changed_.notify_all();
  WaitStill(lock);
}

// Server time in nanoseconds for file stamps: world time plus serverOffset plus each step whose
// time has come. Example: offset 100, one step of 2000 at 5000, and at 6000 give 8100
// microseconds, stamped 8,100,000.
std::int64_t World::ServerNs(Micros at) const {
  Micros stepped = options_.serverOffset;
  for (const auto& [when, by] : options_.serverSteps) {
    if (at >= when) stepped += by;
  }
  return (at + stepped) * 1000;
}

// A fingerprint of clock, tab lock, crashes placed, lock holder, vanishing-read counts, each
// file's path, bytes and stamp, and each player's state, time, history and pending call; the
// chooser uses it to spot a state already explored. Folders and the schedule do not enter it.
std::uint64_t World::State() const {
  std::uint64_t state = Mix(static_cast<std::uint64_t>(now_), static_cast<std::uint64_t>(tabLock_) + 7U);
  state = Mix(state, static_cast<std::uint64_t>(crashesPlaced_));
  state = Mix(state, static_cast<std::uint64_t>(holder_) + 3U);
  for (const auto& [path, left] : options_.vanishingReads)
    state = Mix(state, Hash(path) + static_cast<std::uint64_t>(left));
  for (const auto& [path, file] : files_) {
    state = Mix(state, Hash(path));
    state = Mix(state, Hash(file.bytes));
    state = Mix(state, static_cast<std::uint64_t>(file.stampNs));
  }
  for (const auto& player : players_) {
    state = Mix(state, static_cast<std::uint64_t>(player->state));
    state = Mix(state, static_cast<std::uint64_t>(player->now));
    state = Mix(state, player->history);
    state = Mix(state, player->crashed ? 1U : 2U);
    state = Mix(state, static_cast<std::uint64_t>(player->pending.kind));
    state = Mix(state, Hash(player->pending.path + "|" + player->pending.to + "|" + player->pending.bytes));
    state = Mix(state, static_cast<std::uint64_t>(player->pendingLatency));
  }
  return state;
}

// Appends one schedule row at the current world time.
void World::Note(const Player& player, const std::string& what) {
  schedule_.push_back({now_, player.label, what});
}

// Follows who holds the lock file named lockName: a successful create of it makes the caller the
// holder, a successful remove or rename of it clears the holder. If another player does this while
// a holder that has not crashed has it, the first such event is kept in holderBroken_ with its
// step.
void World::WatchHolder(const Player& player, const Op& op, const Answer& answer) {
  const std::string& name = options_.lockName;
  // Matches the name whole or as the last path part: with "x.lock", "/r/x.lock" matches and
  // "/r/ax.lock" does not.
  const auto isLock = [&name](const std::string& path) {
    return !name.empty() && path.size() >= name.size() &&
           path.compare(path.size() - name.size(), name.size(), name) == 0 &&
           (path.size() == name.size() || path[path.size() - name.size() - 1] == '/');
  };
  if (!answer.result.ok || !isLock(op.path)) return;
  // Only these kinds change the holder; for a rename only the source path is checked, so moving a
  // file onto the lock name is not counted.
  if (op.kind != OpKind::Create && op.kind != OpKind::Rename && op.kind != OpKind::Remove) return;
  const bool liveHolder =
      holder_ >= 0 && holder_ != player.id && !players_[static_cast<std::size_t>(holder_)]->crashed;
  if (liveHolder && holderBroken_.empty()) {
    holderBroken_ = player.label + " " + OpName(op.kind) + " the lock while " +
                    players_[static_cast<std::size_t>(holder_)]->label + " holds it (step " +
                    std::to_string(schedule_.size()) + ")";
  }
  holder_ = op.kind == OpKind::Create ? player.id : -1;
}

// Clears the holder if it is this player, which also covers a lock left behind rather than
// removed.
void World::NoteDone(const Player& player) {
  if (holder_ == player.id) holder_ = -1;
}

// Keeps the largest amount, in microseconds, by which a lock wait ran past its waitMs: waitMs 500
// with 620,000 waited gives 120,000.
void World::NoteLockWait(const Player& player, int waitMs, Micros waited) {
  static_cast<void>(player);
  lockOverrun_ = std::max(lockOverrun_, waited - Micros{waitMs} * 1000);
}

// Carries out one operation on the simulated files. Random faults apply only when a random source
// is set, so a searched run meets only the scripted ones.
Answer World::Apply(Player& player, const Op& op, Micros at) {
  Answer answer;
  const auto chance = [this](double rate) {
    return random_ != nullptr && rate > 0 && std::uniform_real_distribution<double>(0, 1)(*random_) < rate;
  };
  // Tab lock calls never meet transient faults.
  const bool tabOp = op.kind == OpKind::TabLock || op.kind == OpKind::TabRelease;
  if (!tabOp && chance(options_.faults.transient)) {
    answer.result = Fault(std::errc::io_error);
    return answer;
  }
  const auto file = files_.find(op.path);
  const bool present = file != files_.end();
  const bool isFolder = folders_.count(op.path) != 0 || folders_.count(op.path + "/") != 0;
  const bool parentThere = FolderOf(op.path).empty() || folders_.count(FolderOf(op.path)) != 0;
  // A scripted vanishing read: while the path's count is above zero, a read of the present file
  // fails as not found and uses one up, so a count of 2 fails the next two reads and lets the
  // third through.
  const auto vanishing = options_.vanishingReads.find(op.path);
  const bool vanishes = present && op.kind == OpKind::Read && vanishing != options_.vanishingReads.end() &&
                        vanishing->second > 0 && vanishing->second-- > 0;
  // A random vanish can hit only looks and reads of a present file.
  const bool vanished = vanishes || (present && (op.kind == OpKind::Look || op.kind == OpKind::Read) &&
                                     chance(options_.faults.vanish));
  const bool full = (op.kind == OpKind::Create || op.kind == OpKind::Replace) && chance(options_.faults.full);
  switch (op.kind) {
    case OpKind::Look:
      if (isFolder) {
        answer.look = {{}, FileKind::Folder, 0, 0};
      } else if (!present || vanished) {
        answer.look = {Fault(std::errc::no_such_file_or_directory), FileKind::Absent, 0, 0};
      } else {
        answer.look = {{}, FileKind::Regular, file->second.bytes.size(), file->second.stampNs};
      }
      answer.result = answer.look.result;
      break;
    case OpKind::Read:
      if (!present || vanished) {
        answer.result = Fault(isFolder ? std::errc::is_a_directory : std::errc::no_such_file_or_directory);
      } else {
        // Returns up to one byte more than limit, so a file longer than limit comes back longer
        // than limit.
        answer.bytes = file->second.bytes.substr(0, static_cast<std::size_t>(op.limit) + 1);
      }
      break;
    case OpKind::MakeFolder:
      // Needs no parent and never fails; each missing folder above is made too.
      AddFolder(op.path.back() == '/' ? op.path : op.path + "/");
      break;
    case OpKind::Create:
      // Checks run in this order, so with no parent a create reports not found even when the disk
      // would also be full.
      if (!parentThere) {
        answer.result = Fault(std::errc::no_such_file_or_directory);
      } else if (present || isFolder) {
        answer.result = Fault(std::errc::file_exists);
      } else if (full) {
        answer.result = Fault(std::errc::no_space_on_device);
      } else {
        files_[op.path] = {op.bytes, ServerNs(at)};
      }
      break;
    // Writes whether or not the file is there, stamped with server time; paths in refused fail as
    // permission denied.
    case OpKind::Replace:
      if (!parentThere) {
        answer.result = Fault(std::errc::no_such_file_or_directory);
      } else if (isFolder) {
        answer.result = Fault(std::errc::is_a_directory);
      } else if (options_.refused.count(op.path) != 0) {
        answer.result = Fault(std::errc::permission_denied);
      } else if (full) {
        answer.result = Fault(std::errc::no_space_on_device);
      } else {
        files_[op.path] = {op.bytes, ServerNs(at)};
      }
      break;
    case OpKind::Remove:
      // Only files are removed; folders stay.
      if (!present) {
        answer.result = Fault(std::errc::no_such_file_or_directory);
      } else {
        files_.erase(file);
      }
      break;
    case OpKind::Rename:
      // The destination's folder is not checked.
      if (!present) {
        answer.result = Fault(std::errc::no_such_file_or_directory);
      } else {
        // A rename keeps the file's stamp, and replaces what stood at the new name, as POSIX's does.
        const SimFile moved = file->second;
        files_.erase(file);
        files_[op.to] = moved;
      }
      break;
    case OpKind::List: {
      // Lists only files directly in the folder: for "r", "r/a.txt" gives "a.txt" while
      // "r/s/b.txt" is skipped, and folders never appear. An empty path lists names with no slash.
      const std::string folder = op.path.empty() || op.path.back() == '/' ? op.path : op.path + "/";
      for (const auto& [path, held] : files_) {
        if (path.rfind(folder, 0) == 0 && path.find('/', folder.size()) == std::string::npos) {
          answer.names.push_back(path.substr(folder.size()));
        }
      }
      break;
    }
    case OpKind::TabLock:
      // The holder may take the tab lock again; anyone else gets busy until it is released.
      if (tabLock_ == -1 || tabLock_ == player.id) {
        tabLock_ = player.id;
      } else {
        answer.result = Fault(std::errc::device_or_resource_busy);
      }
      break;
    case OpKind::TabRelease:
      // A release by a non-holder does nothing.
      if (tabLock_ == player.id) tabLock_ = -1;
      break;
  }
  return answer;
}

// One store call from the player's thread: it posts the call, waits for the scheduler's grant,
// then runs it at world time and logs it. The player's own clock moves by the call's latency,
// while the world clock only moves forward.
Answer World::Call(Player& player, Op op) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A computer that slept meanwhile issues this call only once it wakes.
  const auto& sleeps = player.computer->jumps;
  for (; player.slept < sleeps.size() && player.now >= sleeps[player.slept].first; ++player.slept) {
    if (sleeps[player.slept].first >= player.started) {
      player.now += sleeps[player.slept].second;
      player.sleptFor += sleeps[player.slept].second;
    }
  }
  player.pending = std::move(op);
  player.pendingLatency = player.latency;
  // A player's own slowRate, when zero or more, replaces the world's slow fault rate, and its
  // slowLatency the world's.
  const bool own = player.slowRate >= 0;
  const double slowRate = own ? player.slowRate : options_.faults.slow;
  if (random_ != nullptr && slowRate > 0 &&
      std::uniform_real_distribution<double>(0, 1)(*random_) < slowRate) {
    player.pendingLatency = own ? player.slowLatency : options_.faults.slowLatency;
  }
  // From slowFrom on, each call takes slowLatency.
  if (player.slowFrom >= 0 && player.now >= player.slowFrom) player.pendingLatency = player.slowLatency;
  player.pendingEarliest = player.now;
  // With slowLandsLate a slow call also lands only after its latency, not at its start.
  if (player.slowLandsLate && player.pendingLatency > player.latency)
    player.pendingEarliest += player.pendingLatency;
  player.state = Player::State::Waiting;
  changed_.notify_all();
  changed_.wait(lock, [&player] { return player.granted; });
  player.granted = false;
  player.state = Player::State::Running;
  Answer answer;
  // After a crash or an abort the call fails as an I/O error without touching the files.
  if (player.crashed || aborting_) {
    answer.result = Fault(std::errc::io_error);
    answer.look.result = answer.result;
    return answer;
  }
  // Lands no earlier than the world's clock, so world time never goes back even when this player's
  // clock is behind.
  const Micros at = std::max(now_, player.pendingEarliest);
  now_ = at;
  answer = Apply(player, player.pending, at);
  WatchHolder(player, player.pending, answer);
  player.now += player.pendingLatency;
  std::string what = std::string(OpName(player.pending.kind)) + " " + Base(player.pending.path);
  if (!player.pending.to.empty()) what += " -> " + Base(player.pending.to);
  if (!player.pending.bytes.empty()) what += " \"" + Shown(player.pending.bytes) + "\"";
  what += answer.result.ok ? ": ok" : ": " + answer.result.error.message();
  if (player.pending.kind == OpKind::Read && answer.result.ok) what += " \"" + Shown(answer.bytes) + "\"";
  if (player.pending.kind == OpKind::Look && answer.result.ok) {
    what += " @" + std::to_string(answer.look.stamp / 1000000);
  }
  Note(player, what);
  // History mixes the logged line, the look stamp and each listed name, so players whose outcomes
  // differ leave different fingerprints.
  player.history = Mix(player.history, Hash(what));
  player.history = Mix(player.history, static_cast<std::uint64_t>(answer.look.stamp));
  for (const std::string& name : answer.names) player.history = Mix(player.history, Hash(name));
  return answer;
}

// Runs the players to their ends, choosing at each step which waiting call lands next or which
// player crashes. chooser.Random() gives a source for seeded runs or null for searched ones.
// Returns false if the run was cut short because a state repeated.
bool World::Run(Chooser& chooser, const std::function<void(World&)>& afterStep) {
  random_ = chooser.Random();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    bool moved = false;
    for (std::size_t i = 0; i < players_.size(); ++i) {
      Player& player = *players_[i];
      // New players without a thread start and run up to their first call; waiting players that
      // crashed, or all of them once aborting, are let through at once, as their calls fail
      // without a choice.
      if (player.state == Player::State::Starting && !player.thread.joinable()) {
        Start(player);
        Grant(lock, player);
        moved = true;
      } else if (player.state == Player::State::Waiting && (player.crashed || aborting_)) {
        Grant(lock, player);
        moved = true;
      }
    }
    if (moved) continue;
    std::vector<Player*> waiting;
    for (const auto& player : players_) {
      if (player->state == Player::State::Waiting) waiting.push_back(player.get());
    }
    if (waiting.empty()) break;
    // A repeated state ends this run: with aborting_ set, later passes release each waiter with a
    // failure until all are done.
    if (chooser.Seen(State())) {
      aborting_ = true;
      continue;
    }
    // No call may be passed by others for longer than it takes: it lands within its own latency.
    Micros due = INT64_MAX;
    // Example: A at 10 with latency 5 makes due 15, so B, whose call cannot land before 20, is not
    // eligible this step.
    for (const Player* player : waiting) due = std::min(due, player->now + player->pendingLatency);
    std::vector<Player*> eligible;
    for (Player* player : waiting) {
      if (std::max(now_, player->pendingEarliest) <= due) eligible.push_back(player);
    }
    const int steps = static_cast<int>(eligible.size());
    // Searched, a crash is one more choice at every step; seeded, it comes at a rate of its own.
    const bool mayCrash = crashesPlaced_ < options_.crashes;
    // Searched, options below steps land a call and steps to 2*steps-1 crash the same player
    // instead; with one option the chooser is not asked.
    const int options = steps + (mayCrash && random_ == nullptr ? steps : 0);
    int choice = options == 1 ? 0 : chooser.Choose(options);
    if (mayCrash && random_ != nullptr && options_.crashRate > 0 &&
        std::uniform_real_distribution<double>(0, 1)(*random_) < options_.crashRate) {
      choice += steps;
    }
    // choice % steps names the player in both cases.
    Player& player = *eligible[static_cast<std::size_t>(choice % steps)];
    if (choice >= steps) {
      // The computer stops: this call never lands, except a replace's temporary file, and nothing after it.
      player.crashed = true;
      ++crashesPlaced_;
      const Micros at = std::max(now_, player.now);
      now_ = at;
      // A crashed replace leaves a temporary beside its target: "/r/a.txt" for player 1 becomes
      // "/r/.a.txt.tmp1", holding the new bytes.
      if (player.pending.kind == OpKind::Replace) {
        files_[FolderOf(player.pending.path) + "." + Base(player.pending.path) + ".tmp" +
               std::to_string(player.id)] = {player.pending.bytes, ServerNs(at)};
      }
      // A page's tab lock is freed along with it.
      if (player.page && tabLock_ == player.id) tabLock_ = -1;
      Note(player,
           std::string("CRASH before ") + OpName(player.pending.kind) + " " + Base(player.pending.path));
      // With a restart body, a new player labelled with a prime stands in for the crashed one on
      // the same computer, starting restartAfter later; later passes of the loop start it.
      if (options_.restart) {
        Add(player.label + "'", *player.computer, at + options_.restartAfter, player.latency,
            options_.restart, player.page);
      }
    }
    // Granted after a crash, the player's call returns an I/O error, and so does each later one.
    Grant(lock, player);
    if (!aborting_ && afterStep) afterStep(*this);
  }
  lock.unlock();
  // Threads are joined with the lock released, since a finishing thread takes it to mark itself
  // Done.
  for (const auto& player : players_) {
    if (player->thread.joinable()) player->thread.join();
  }
  return !aborting_;
}

// One row per noted step: its number, world time in milliseconds to one decimal, the game label
// and what happened.
std::string World::ScheduleTable() const {
  std::ostringstream table;
  table << "  step      ms  game    call\n";
  int number = 0;
  for (const Step& step : schedule_) {
    char line[64];
    static_cast<void>(std::snprintf(line, sizeof(line), "  %4d %7.1f  %-6s  ", ++number,
                                    static_cast<double>(step.at) / 1000.0, step.game.c_str()));
    table << line << step.what << "\n";
  }
  return table.str();
}

// Each store operation becomes one call through the world, so it waits its turn and meets the
// world's faults.
FileLook SimStore::Look(const std::string& path) {
  return world_.Call(player_, Make(OpKind::Look, path)).look;
}

FileBytes SimStore::Read(const std::string& path, std::uint64_t limit) {
  Op op = Make(OpKind::Read, path);
  op.limit = limit;
  Answer answer = world_.Call(player_, op);
  return {answer.result, std::move(answer.bytes)};
}

FileResult SimStore::MakeFolder(const std::string& path) {
  return world_.Call(player_, Make(OpKind::MakeFolder, path)).result;
}

namespace {

// The store's own lock, and the world told when its holder is done with it: let go, or left behind.
class WatchedLock final : public FileLock {
 public:
  WatchedLock(World& world, const Player& player, std::unique_ptr<FileLock> lock)
      : world_(world), player_(player), lock_(std::move(lock)) {}
  WatchedLock(const WatchedLock&) = delete;
  WatchedLock& operator=(const WatchedLock&) = delete;
  // The inner lock goes first, so any store calls it makes on release are still seen with this
  // player as holder; NoteDone then clears the holder if nothing did.
  ~WatchedLock() override {
    lock_.reset();
    world_.NoteDone(player_);
  }
  std::int64_t TakenAtMs() const override { return lock_->TakenAtMs(); }
  void LeaveBehind() override { lock_->LeaveBehind(); }

 private:
  World& world_;
  const Player& player_;
  std::unique_ptr<FileLock> lock_;
};

}  // namespace

// The lock is the base FileStore's, built on this store's operations, so its steps are scheduled
// like any call. Time waited is the player's clock advance minus any sleep during the wait, so a
// sleep does not count as overrun.
std::unique_ptr<FileLock> SimStore::Lock(const std::string& path, int waitMs, int staleMs) {
  const Micros start = player_.now;
  const Micros slept = player_.sleptFor;
  std::unique_ptr<FileLock> lock = FileStore::Lock(path, waitMs, staleMs);
  world_.NoteLockWait(player_, waitMs, player_.now - start - (player_.sleptFor - slept));
  if (!lock) return lock;
  return std::make_unique<WatchedLock>(world_, player_, std::move(lock));
}

FileResult SimStore::Create(const std::string& path, const std::string& bytes) {
  return world_.Call(player_, Make(OpKind::Create, path, {}, bytes)).result;
}

FileResult SimStore::ReplaceFile(const std::string& path, const std::string& bytes) {
  return world_.Call(player_, Make(OpKind::Replace, path, {}, bytes)).result;
}

FileResult SimStore::Remove(const std::string& path) {
  return world_.Call(player_, Make(OpKind::Remove, path)).result;
}

FileResult SimStore::Rename(const std::string& from, const std::string& to) {
  return world_.Call(player_, Make(OpKind::Rename, from, to)).result;
}

FileNames SimStore::List(const std::string& folder) {
  Answer answer = world_.Call(player_, Make(OpKind::List, folder));
  return {answer.result, std::move(answer.names)};
}

// The limit is one below the maximum because Read returns limit+1 bytes; the maximum itself would
// wrap to zero and return nothing.
std::optional<std::string> SimKeys::Get(const std::string& key) {
  Op op = Make(OpKind::Read, key);
  op.limit = UINT64_MAX - 1;
  Answer answer = world_.Call(player_, op);
  if (!answer.result.ok) return std::nullopt;
  return answer.bytes;
}

// A failure classed FileFault::Other is reported as full, any other failure as refused.
web::StorageKeys::Stored SimKeys::Set(const std::string& key, const std::string& value) {
  const FileResult set = world_.Call(player_, Make(OpKind::Replace, key, {}, value)).result;
  if (set.ok) return Stored::Yes;
  return set.fault == FileFault::Other ? Stored::Full : Stored::Refused;
}

void SimKeys::Remove(const std::string& key) {
  static_cast<void>(world_.Call(player_, Make(OpKind::Remove, key)));
}

// The empty path lists the top-level keys, those with no slash.
std::vector<std::string> SimKeys::Keys() { return world_.Call(player_, Make(OpKind::List, "")).names; }

// Tries the tab lock every 25 ms until it is had or waitMs has passed since the start; staleMs is
// not used.
bool SimKeys::TakeLock(int waitMs, int /*staleMs*/) {
  const std::int64_t start = SteadyMs();
  for (;;) {
    if (world_.Call(player_, Make(OpKind::TabLock, "(lock)")).result.ok) return true;
    if (SteadyMs() - start >= waitMs) return false;
    Pause(25);
  }
}

void SimKeys::ReleaseLock() { static_cast<void>(world_.Call(player_, Make(OpKind::TabRelease, "(lock)"))); }

// Replays the current prefix, then takes option 0 at each new depth, recording each choice with
// its count of options.
int DepthFirst::Choose(int options) {
  const int choice = depth_ < prefix_.size() ? prefix_[depth_] : 0;
  made_.emplace_back(choice, options);
  ++depth_;
  return choice;
}

// Moves to the next unexplored schedule: drops trailing choices that already took their last
// option and steps the deepest remaining one. Example: made [(0,2),(1,2)] pops (1,2) and replays
// [1]; [(0,2),(0,3)] gives [0,1]. Returns false once every choice is used up.
bool DepthFirst::Next() {
  ++runs;
  while (!made_.empty() && made_.back().first + 1 >= made_.back().second) made_.pop_back();
  if (made_.empty()) return false;
  prefix_.clear();
  for (const auto& [choice, options] : made_) prefix_.push_back(choice);
  ++prefix_.back();
  made_.clear();
  depth_ = 0;
  return true;
}

}  // namespace vellatro::testing::sim
