// SPDX-License-Identifier: GPL-3.0-or-later
// One whole game played from a script: start-up with the record folder as the script made it, the events
// one by one with every box running the events that follow until one closes it, and the clock ending the
// game once the script has run out. As each event runs, the model learns what the game must do next: the
// log entries due (sounds, boxes, the end), the lists, the score, the clock and the record files.

#include "fuzz/game/one_game.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "core/texts.h"

namespace vellatro::fuzzing {

namespace {

std::int16_t Clamped(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

// The numbers one batch deals for its two draws, in the order the rules give.
std::vector<std::string> Batch(float limitDraw, float stepDraw) {
  const int limit = static_cast<int>(std::floor(100.0 * static_cast<double>(limitDraw) + 30.0));
  const int step = static_cast<int>(std::floor(7.0 * static_cast<double>(stepDraw) + 1.0));
  std::vector<std::string> batch;
  for (int n = 500; n >= 401; n -= step) batch.push_back(std::to_string(n));
  for (int n = 400; n >= 301; n -= 7) batch.push_back(std::to_string(n));
  for (int n = 200; n <= 300; n += 5) batch.push_back(std::to_string(n));
  for (int n = step; n <= limit; n += step) batch.push_back(std::to_string(n));
  return batch;
}

}  // namespace

OneGame::OneGame(const std::uint8_t* data, std::size_t size, const std::string& base)
    : script_(data, size), recordFolder_(base + "/Vellatro") {
  folders_.appFolder = kAppFolder;
  folders_.recordFolder = recordFolder_;
  dialogs_.whileOpen = [this](const std::string&) { BoxOpen(); };
}

void OneGame::Play() {
  StartUp();
  RunEvents();
  Finish();
}

// -- start-up --

void OneGame::StartUp() {
  const auto folder = static_cast<FolderKind>(script_.Byte() % static_cast<int>(FolderKind::kCount));
  const FileSpec score = ReadFileSpec(script_, false);
  const FileSpec name = ReadFileSpec(script_, false);
  const FileSpec pending = ReadFileSpec(script_, true);
  PutFolder(recordFolder_, folder);
  if (folder == FolderKind::Folder) {
    Put(Path(vellatro::kScoreFile), score);
    Put(Path(vellatro::kNameFile), name);
    Put(Path(vellatro::kPendingFile), pending);
  }
  dialogs_.typedName = TypedName();

  doing_.push_back({"start-up"});
  Expect("input:Come ti chiami?", 7);
  game_.StartGame();
  CheckLog("after start-up");
  doing_.pop_back();
  if (!model_.ended) {
    if (!diskKnown_) KnowDisk();
    model_.started = true;
    DealBatch(0, "the first batch");
    const GameState& state = game_.State();
    if (state.playerName != model_.name || view_.shown.Text(TextId::PlayerName) != model_.name) {
      Fail(7, "the player's name is " + Show(state.playerName) + ", greeted as " + Show(model_.name));
    }
    if (model_.name.find_first_of("\r\n") != std::string::npos) Fail(7, "the name is not one line");
    // The record labels show the files as start-up read them, or nothing when it could not read them.
    const bool read = !recordUnreadShown_;
    const std::string scoreLabel = read ? model_.disk.score.bytes : "";
    const std::string nameLabel = read ? model_.disk.name.bytes : "";
    if (view_.shown.Text(TextId::RecordScore) != scoreLabel ||
        view_.shown.Text(TextId::RecordHolder) != nameLabel) {
      Fail(7, "the record shows " + Show(view_.shown.Text(TextId::RecordScore)) + " by " +
                  Show(view_.shown.Text(TextId::RecordHolder)) + ", the files hold " + Show(scoreLabel) +
                  " by " + Show(nameLabel));
    }
  } else {
    KnowDisk();
  }
  Check("after start-up");
}

std::string OneGame::TypedName() {
  switch (script_.Byte() % 3) {
    case 1:
      return script_.Text(static_cast<std::size_t>(script_.Byte()));
    case 2: {
      const std::size_t length = static_cast<std::size_t>(script_.Byte() + 1) * 512;
      std::string pattern = script_.Text(2);
      if (pattern.empty()) pattern = "a";
      std::string name;
      while (name.size() < length) name += pattern;
      return name;
    }
    default:
      return "";  // Cancel
  }
}

void OneGame::KnowDisk() {
  model_.disk = Snapshot();
  diskKnown_ = true;
}

// -- the events --

void OneGame::RunEvents() {
  while (!script_.Done()) {
    const Event event = ReadEvent(script_);
    if (event.op == Op::CloseBox) {
      if (depth_ > 0) return;
      continue;
    }
    // Each record change rewrites the files: once is enough.
    const int count = event.op == Op::Disk ? 1 : event.count;
    for (int i = 0; i < count; ++i) {
      // A game that has run long enough, or dealt more numbers than a child ever would, ends here.
      if (++events_ > kMaxEvents || model_.numbers.size() > kMaxNumbers) {
        script_.Stop();
        return;
      }
      Run(event);
    }
  }
}

// The script has run out: the clock ends the game, as it would.
void OneGame::Finish() {
  Event tick;
  for (int i = 0; i <= kGameSeconds + 1 && !model_.ended && timer_.enabled; ++i) Run(tick);
  if (!model_.ended) {
    Event exit;
    exit.op = Op::Exit;
    Run(exit);
  }
  doing_ = {{"the end of the program"}};
  Check("at the end");
  if (terminator_.ends != 1) Fail(4, "the program was ended " + std::to_string(terminator_.ends) + " times");
  CheckDisk("at the end");
  CheckLists(true);
  std::vector<std::string> all = game_.State().numbers;
  all.insert(all.end(), game_.State().divisible.begin(), game_.State().divisible.end());
  all.insert(all.end(), game_.State().notDivisible.begin(), game_.State().notDivisible.end());
  std::vector<std::string> dealt = model_.dealt;
  std::sort(all.begin(), all.end());
  std::sort(dealt.begin(), dealt.end());
  if (all != dealt) {
    Fail(2, std::to_string(dealt.size()) + " numbers dealt, " + std::to_string(all.size()) +
                " in the three lists, or not the same ones");
  }
}

void OneGame::Run(const Event& event) {
  doing_.push_back({kOpNames[static_cast<int>(event.op)], &event, 0});
  const bool window = model_.started;  // the window shows once start-up has finished
  switch (event.op) {
    case Op::Tick:
      if (timer_.enabled) Tick();
      break;
    case Op::Key:
      if (window) Key(event);
      break;
    case Op::Press:
      if (window) Press(event.index);
      break;
    case Op::DropDivisible:
    case Op::DropNotDivisible:
      if (window) Drop(event.op == Op::DropDivisible);
      break;
    case Op::DragDivisible:
    case Op::DragNotDivisible:
      if (window && Press(event.index)) Drop(event.op == Op::DragDivisible);
      break;
    case Op::NewNumbers:
      // A hidden button takes no click.
      if (window && view_.shown.newNumbersShown) NewNumbers();
      break;
    case Op::Exit:
      if (window) {
        if (!model_.ended && !model_.exiting) BeginExit(4);
        game_.ExitGame();
      }
      break;
    case Op::CloseButton:
      if (!model_.ended) End();
      game_.EndNow();
      break;
    case Op::Draw:
      fakeRandom_.draws.push_back(event.draw);
      break;
    case Op::Disk:
      ChangeRecord(event);
      break;
    case Op::Ticks:
    case Op::CloseBox:
    case Op::Repeat:
    case Op::kCount:
      break;
  }
  Check("after it");
  doing_.pop_back();
}

void OneGame::Tick() {
  if (!model_.ended) {
    if (model_.numbers.empty()) model_.offered = true;
    if (model_.secondsLeft > 0) {
      --model_.secondsLeft;
    } else if (!model_.exiting) {
      BeginExit(3);  // the tick after 00:00:00
    }
  }
  game_.Tick();
}

void OneGame::Key(const Event& event) {
  const NumberKey key = event.key;
  const bool movement = key != NumberKey::Enter && key != NumberKey::Space;
  const bool oncePerPress = !movement || key == NumberKey::Right || key == NumberKey::Left;
  const bool acts = !(event.stroke.modified && movement) && !(event.stroke.repeated && oncePerPress);
  const int current = game_.State().currentNumber;
  if (acts && (key == NumberKey::Right || key == NumberKey::Left)) {
    Judge(key == NumberKey::Right);
    game_.PressKey(key, event.rows, event.stroke);
    return;
  }
  const bool deals = acts && !movement && !model_.ended && !model_.exiting && model_.numbers.empty();
  const std::size_t draws = random_.taken.size();
  game_.PressKey(key, event.rows, event.stroke);
  if (deals) DealBatch(draws, "a batch by Enter or Space");
  const bool chooses = acts && movement && !model_.ended && !model_.exiting && !model_.numbers.empty();
  const int now = game_.State().currentNumber;
  if (!chooses && !deals && now != current) {
    Fail(model_.exiting ? 4 : 2,
         "a key that must do nothing made number " + std::to_string(now) + " current");
  }
  if (chooses && now < 0)
    Fail(2, "a key chose no number in a list of " + std::to_string(model_.numbers.size()));
}

// A press on the number list at an index from -1 to one past its last number; true when a drag starts.
bool OneGame::Press(int raw) {
  const int count = static_cast<int>(model_.numbers.size());
  const int index = raw % (count + 2) - 1;
  const int current = game_.State().currentNumber;
  const bool still = model_.ended || model_.exiting;
  const int chosen = still ? current : (index >= 0 && index < count ? index : current);
  const bool deals = !still && chosen < 0;
  const std::size_t draws = random_.taken.size();
  const bool dragging = game_.BeginNumberDrag(index);
  if (deals) DealBatch(draws, "a batch by a press on no number");
  if (dragging != (!still && chosen >= 0)) {
    Fail(still ? 4 : 2, std::string("a press at ") + std::to_string(index) +
                            (dragging ? " started a drag" : " started no drag"));
  }
  if (!deals && game_.State().currentNumber != chosen) {
    Fail(still ? 4 : 2, "a press at " + std::to_string(index) + " made number " +
                            std::to_string(game_.State().currentNumber) + " current, not " +
                            std::to_string(chosen));
  }
  return dragging;
}

void OneGame::Drop(bool divisible) {
  Judge(divisible);
  if (divisible) {
    game_.DropOnDivisible();
  } else {
    game_.DropOnNotDivisible();
  }
}

void OneGame::NewNumbers() {
  const bool deals = !model_.ended && !model_.exiting;
  const std::size_t draws = random_.taken.size();
  game_.NewNumbers();
  if (deals) DealBatch(draws, "a batch by Nuovi numeri");
}

void OneGame::ChangeRecord(const Event& event) {
  // Whatever the game wrote so far must be what it should have written.
  CheckDisk("before another copy of the game changed the record");
  if (event.target == 4) {
    // A network home's moment of doubt, or a file another program holds: the game must play as if it never
    // happened, so the model stays as it is.
    files_.Arm(event.faultAhead, vellatro::testing::Fault::Transient);
    return;
  }
  if (event.target == 3) {
    PutFolder(recordFolder_, event.folder);
  } else {
    const char* const files[] = {vellatro::kScoreFile, vellatro::kNameFile, vellatro::kPendingFile};
    Put(Path(files[event.target]), event.file);
  }
  if (diskKnown_) model_.disk = Snapshot();
}

// -- what the game must do --

void OneGame::Expect(const std::string& entry, int rule) {
  expected_.push_back({entry, {}, true, false, rule});
}

void OneGame::ExpectAround(const std::string& head, const std::string& tail, int rule, bool optional) {
  expected_.push_back({head, tail, false, optional, rule});
}

std::string OneGame::Sound(const char* file) const { return "sound:" + kAppFolder + "/" + file; }

// A drop or a key on one of the two lists judges the current number, unless the exit has begun.
void OneGame::Judge(bool divisible) {
  const int current = game_.State().currentNumber;
  if (model_.ended || model_.exiting || current < 0) return;
  if (current >= static_cast<int>(model_.numbers.size()))
    Fail(2, "the current number is past the list's end");
  const std::string text = model_.numbers[static_cast<std::size_t>(current)];
  const bool multiple = Value(text) % 3 == 0;
  if (divisible == multiple) {
    model_.numbers.erase(model_.numbers.begin() + current);
    if (divisible) {
      model_.divisible.push_back(text);
    } else {
      model_.notDivisible.insert(
          std::upper_bound(model_.notDivisible.begin(), model_.notDivisible.end(), text), text);
    }
    model_.score = Clamped(model_.score + 1);
    listsMoved_ = true;
    Expect(Sound(vellatro::texts::kLaserFile), 1);
    return;
  }
  if (divisible) Expect(Sound(vellatro::texts::kExplosionFile), 6);
  Expect("box:Hai sbagliato|16|Hai perso 3 punti", 6);
  wrongs_.push_back(divisible);
}

void OneGame::DealBatch(std::size_t firstDraw, const char* what) {
  const std::size_t taken = random_.taken.size() - firstDraw;
  if (taken != 2) Fail(2, std::string(what) + " took " + std::to_string(taken) + " draws, not 2");
  std::vector<std::string> batch = Batch(random_.taken[firstDraw], random_.taken[firstDraw + 1]);
  model_.dealt.insert(model_.dealt.end(), batch.begin(), batch.end());
  std::sort(batch.begin(), batch.end());
  std::vector<std::string> merged;
  std::merge(model_.numbers.begin(), model_.numbers.end(), batch.begin(), batch.end(),
             std::back_inserter(merged));
  model_.numbers = std::move(merged);
  model_.offered = false;
  listsMoved_ = true;
}

void OneGame::BeginExit(int rule) {
  Expect("box:Ciao a presto. Ore " + std::to_string(model_.secondsLeft) + "|0|Data " + kDate, rule);
  model_.exiting = true;
}

void OneGame::End() {
  Expect("end", 4);
  model_.ended = true;
}

// Once the farewell has closed: the better game is stored, or the reason it cannot be is told
// (fuzz/game/record_model.h).
void OneGame::Save() {
  // A record file start-up could not read may hold a better game: the exit names it and leaves every file
  // as it is, whatever the game changed since.
  const std::string& unread = game_.State().unreadRecordFile;
  if (!unread.empty()) {
    if (recordUnreadBox_.find("\u2022 " + unread + ": ") == std::string::npos) {
      Fail(5, "the exit holds " + Show(unread) + " unread, start-up told " + Show(recordUnreadBox_));
    }
    ExpectAround("box:Non riesco a salvare il tuo record nel file " + unread + ": ",
                 ".\nIl record di prima resta com'era.|16|Vellatro", 5);
    return;
  }
  const ExitRecord exit = ExitOnRecord(model_.disk, model_.score, model_.name);
  switch (exit.outcome) {
    case ExitOutcome::Kept:
      End();
      return;
    case ExitOutcome::NotSaved:
      SaveError(exit.file);
      return;
    case ExitOutcome::Stored:
      Expect("box:Ok ho registrato il tuo record, C A M P I O N E\"|0|Vellatro", 5);
      return;
  }
}

void OneGame::SaveError(const char* file) {
  ExpectAround("box:Non riesco a salvare il tuo record nel file " + Path(file) + ": ",
               ".\nIl record di prima resta com'era.|16|Vellatro", 5);
}

// -- boxes --

Box OneGame::KindOf(const std::string& entry) const {
  const auto starts = [&entry](const char* head) { return entry.rfind(head, 0) == 0; };
  if (starts("input:")) return Box::Name;
  if (starts("box: ")) return Box::Greeting;
  if (starts("box:Non riesco a leggere il record:")) return Box::RecordUnread;
  if (starts("box:Hai sbagliato|")) return Box::Wrong;
  if (starts("box:Ciao a presto.")) return Box::Farewell;
  if (starts("box:Ok ho registrato")) return Box::Champion;
  if (starts("box:Non riesco a salvare")) return Box::SaveError;
  return Box::Other;
}

void OneGame::BoxOpen() {
  const std::string entry = log_.back();  // the box itself, logged as it opened
  const Box box = KindOf(entry);
  doing_.push_back({"the box open", nullptr, log_.size()});
  Check("as it opened");
  switch (box) {
    case Box::Greeting: {
      const std::string tail = " vediamo se sei un vero campione  |0|Vellatro";
      model_.name = entry.substr(5, entry.size() - 5 - tail.size());
      break;
    }
    case Box::RecordUnread:
      recordUnreadShown_ = true;
      recordUnreadBox_ = entry;
      KnowDisk();
      break;
    case Box::Farewell:
      CheckDisk("nothing is written before the exit");
      break;
    case Box::Champion:
    case Box::SaveError:
      CheckDisk("as the exit told how the record went");
      break;
    default:
      break;
  }
  ++depth_;
  if (depth_ <= kMaxDepth) RunEvents();
  --depth_;
  Check("as it closed");
  BoxClosed(box);
  doing_.pop_back();
}

void OneGame::BoxClosed(Box box) {
  switch (box) {
    case Box::Name:
      ExpectAround("box: ", " vediamo se sei un vero campione  |0|Vellatro", 7);
      break;
    case Box::Greeting:
      if (!model_.ended) {
        ExpectAround("box:Non riesco a leggere il record:",
                     "Si gioca lo stesso, partendo senza record.|16|Vellatro", 7, true);
      }
      break;
    case Box::Wrong: {
      const bool divisible = wrongs_.back();
      wrongs_.pop_back();
      // The move counts only when its box closed before the exit began.
      if (model_.ended || model_.exiting) break;
      if (!divisible) Expect(Sound(vellatro::texts::kExplosionFile), 6);
      model_.score = Clamped(model_.score - 3);
      break;
    }
    case Box::Farewell:
      CheckDisk("the record as the exit finds it");
      if (!model_.ended) Save();
      break;
    case Box::Champion:
    case Box::SaveError:
      if (!model_.ended) End();
      break;
    case Box::RecordUnread:
    case Box::Other:
      break;
  }
}

}  // namespace vellatro::fuzzing
