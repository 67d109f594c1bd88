// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One whole game of the game fuzzer, played on the test fakes from a script (fuzz/game/script.h): the
// fakes' setup, the events run one by one with the boxes nested as the desktop's modal loops run them, and
// a model of what the game must hold and show, kept from the events alone. After every event the game is
// checked against the model and the rules (fuzz/game/invariants.cpp); a broken rule aborts.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/game.h"
#include "fuzz/game/record_model.h"
#include "fuzz/game/script.h"
#include "fuzz/game/show.h"
#include "tests/support/fakes.h"
#include "tests/support/faulting_store.h"

namespace vellatro::fuzzing {

using testing::FakeCalendar;
using testing::FakeDialogs;
using testing::FakeFolders;
using testing::FakeRandom;
using testing::FakeSound;
using testing::FakeTerminator;
using testing::FakeTimer;
using testing::Log;
using testing::RecordingView;

constexpr int kMaxDepth = 48;              // boxes open inside each other; deeper ones close at once
constexpr long kMaxEvents = 13000;         // events in one game, repetitions included
constexpr std::size_t kMaxNumbers = 8000;  // about thirty batches
constexpr int kGameSeconds = 300;
inline const std::string kAppFolder = "/opt/vellatro";
inline const std::string kDate = "12/12/2026";

// ---- The services the game is played on -------------------------------------------------------------------

// The fakes' draws, kept so that a batch can be checked against the two draws it took.
class KeptRandom final : public vellatro::Random {
 public:
  explicit KeptRandom(FakeRandom& random) : random_(random) {}
  float Draw() override {
    taken.push_back(random_.Draw());
    return taken.back();
  }
  void Reseed() override { random_.Reseed(); }
  void Reseed(double seed) override { random_.Reseed(seed); }
  std::vector<float> taken;

 private:
  FakeRandom& random_;
};

// The fakes' window, counting the changes to its lists so that unchanged lists need not be compared.
class CountingView final : public vellatro::GameView {
 public:
  void ItemInserted(ListId list, int index, const std::string& text) override {
    ++listChanges;
    shown.ItemInserted(list, index, text);
  }
  void ItemRemoved(ListId list, int index) override {
    ++listChanges;
    shown.ItemRemoved(list, index);
  }
  void CurrentNumberChanged(int index) override { shown.CurrentNumberChanged(index); }
  void TextChanged(TextId id, const std::string& text) override { shown.TextChanged(id, text); }
  void NewNumbersOfferChanged(bool offered) override { shown.NewNumbersOfferChanged(offered); }
  void IconVisibilityChanged(int icon, bool visible) override { shown.IconVisibilityChanged(icon, visible); }
  void IconsTakeWindowBackground() override { shown.IconsTakeWindowBackground(); }
  void CenterWindow() override { shown.CenterWindow(); }
  void Announce(vellatro::AnnouncementKind kind, const std::string& text) override {
    shown.Announce(kind, text);
  }
  RecordingView shown;
  long listChanges = 0;
};

// One entry the log must show next: the whole text, or a beginning and an end around a part not foretold.
struct Expected {
  std::string head;
  std::string tail;
  bool whole = true;
  bool optional = false;
  int rule = 0;
  bool Matches(const std::string& entry) const {
    if (whole) return entry == head;
    return entry.size() >= head.size() + tail.size() && entry.compare(0, head.size(), head) == 0 &&
           entry.compare(entry.size() - tail.size(), tail.size(), tail) == 0;
  }
  std::string Describe() const { return whole ? Show(head) : Show(head) + "..." + Show(tail); }
};

enum class Box { Name, Greeting, RecordUnread, Wrong, Farewell, Champion, SaveError, Other };

// What the game must hold, kept from the events alone.
struct Model {
  bool started = false;  // start-up has finished: the window shows
  bool exiting = false;
  bool ended = false;
  std::int16_t score = 0;
  int secondsLeft = kGameSeconds;
  bool offered = false;
  std::vector<std::string> numbers, divisible, notDivisible, dealt;
  std::string name;
  Disk disk;
};

class OneGame {
 public:
  OneGame(const std::uint8_t* data, std::size_t size, const std::string& base);
  void Play();

 private:
  // -- the play (one_game.cpp) --
  std::string Path(const char* file) const { return recordFolder_ + "/" + file; }
  Disk Snapshot() const { return DiskAt(recordFolder_); }
  void StartUp();
  std::string TypedName();
  void KnowDisk();
  void RunEvents();
  void Finish();
  void Run(const Event& event);
  void Tick();
  void Key(const Event& event);
  bool Press(int raw);
  void Drop(bool divisible);
  void NewNumbers();
  void ChangeRecord(const Event& event);

  // -- what the game must do (one_game.cpp) --
  void Expect(const std::string& entry, int rule);
  void ExpectAround(const std::string& head, const std::string& tail, int rule, bool optional = false);
  std::string Sound(const char* file) const;
  void Judge(bool divisible);
  void DealBatch(std::size_t firstDraw, const char* what);
  void BeginExit(int rule);
  void End();
  void Save();
  void SaveError(const char* file);

  // -- boxes (one_game.cpp) --
  Box KindOf(const std::string& entry) const;
  void BoxOpen();
  void BoxClosed(Box box);

  // -- the checks (invariants.cpp) --
  std::string Doing() const;
  [[noreturn]] void Fail(int rule, const std::string& how) const;
  int Value(const std::string& text) const;
  void Check(const std::string& where);
  int RuleOf(const std::string& entry) const;
  void CheckLog(const std::string& where);
  void CheckState(const std::string& where);
  void CheckLists(bool changed);
  void CheckDisk(const std::string& where) const;

  Script script_;
  std::string recordFolder_;
  Log log_;
  FakeDialogs dialogs_{log_};
  FakeSound sound_{log_};
  FakeRandom fakeRandom_{log_};
  KeptRandom random_{fakeRandom_};
  FakeTimer timer_{log_};
  FakeCalendar calendar_;
  FakeFolders folders_;
  FakeTerminator terminator_{log_};
  vellatro::testing::FaultingStore files_;
  CountingView view_;
  Game game_{vellatro::Services{dialogs_, sound_, random_, timer_, calendar_, folders_, terminator_, files_},
             view_};

  Model model_;
  std::deque<Expected> expected_;
  std::size_t seen_ = 0;
  std::vector<bool> wrongs_;  // the wrong moves whose boxes are open, innermost last: true on lstpari
  bool diskKnown_ = false;
  bool recordUnreadShown_ = false;
  std::string recordUnreadBox_;  // the start-up box that told which record files could not be read
  bool listsMoved_ = false;
  long listChangesSeen_ = 0;
  int depth_ = 0;
  long events_ = 0;
  // What was under way, innermost last: an event, or a box (the log's length as it opened).
  struct Step {
    const char* what;
    const Event* event = nullptr;
    std::size_t logged = 0;
  };
  std::vector<Step> doing_;
};

}  // namespace vellatro::fuzzing
