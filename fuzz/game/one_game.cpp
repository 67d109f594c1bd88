// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games in any order of events. An input is a script: how the record folder looks at start-up and
// what the player types, then the events of one game (ticks, keys, presses, drops, the buttons, the close
// button, the random draws, another copy of the game changing the record) until the program ends. While a
// box is open the events that follow run inside it, nested as the desktop's modal loops run them, until one
// closes it; when the script runs out every box closes and the clock runs the game to its end. After every
// event the game is checked against the rules below, and a broken rule aborts with its number and how:
//   1 score   the score is the right moves less three for each wrong move whose box closed before the exit
//             began, kept in 16 bits; its text is its decimal text
//   2 lists   every number dealt is in exactly one list; the divisible list holds multiples of 3 in arrival
//             order, the not-divisible list the others sorted as text; the number list is sorted as text
//   3 clock   the clock text tells the seconds left; the game ends on the tick after 00:00:00, never before
//   4 exit    once the exit has begun no list or score changes, no sound plays, and the exit runs once
//   5 record  the exit stores the better of the stored and the played game, one line each ended by CR LF,
//             and nothing else is ever written: not after the end, not by the close button
//   6 wrong   a wrong move plays its explosion before its box on the divisible list, after it on the other
//   7 start-up the name greeted is the name shown and stored, on one line; the record shows what the files
//             held, or nothing when start-up said it could not read them
// fuzz/game_seeds.py writes the seeds from a readable description of the same script.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/texts.h"
#include "fuzz/scratch_folder.h"
#include "records/record_store.h"
#include "tests/support/fakes.h"
#include "tests/support/faulting_store.h"

namespace {

namespace fs = std::filesystem;
using vellatro::Game;
using vellatro::GameState;
using vellatro::KeyStroke;
using vellatro::ListId;
using vellatro::NumberKey;
using vellatro::TextId;
using vellatro::testing::FakeCalendar;
using vellatro::testing::FakeDialogs;
using vellatro::testing::FakeFolders;
using vellatro::testing::FakeRandom;
using vellatro::testing::FakeSound;
using vellatro::testing::FakeTerminator;
using vellatro::testing::FakeTimer;
using vellatro::testing::Log;
using vellatro::testing::RecordingView;

constexpr int kMaxDepth = 48;              // boxes open inside each other; deeper ones close at once
constexpr long kMaxEvents = 13000;         // events in one game, repetitions included
constexpr std::size_t kMaxNumbers = 8000;  // about thirty batches
constexpr int kMaxRepeat = 11000;          // enough wrong moves to reach the bottom of the 16-bit score
constexpr int kGameSeconds = 300;
constexpr std::size_t kTooLargeBytes = std::size_t{140} * 1024;  // beyond a record and a pending file
const std::string kAppFolder = "/opt/vellatro";
const std::string kDate = "12/12/2026";

const char* const kRuleNames[] = {"", "score", "lists", "clock", "exit", "record", "wrong move", "start-up"};

// ---- The script
// ---------------------------------------------------------------------------------------------

class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  void Stop() { at_ = size_; }
  int Byte() { return Done() ? 0 : data_[at_++]; }
  int Word() {
    const int high = Byte();
    return high << 8 | Byte();
  }
  std::string Text(std::size_t count) {
    count = std::min(count, size_ - at_);
    std::string text(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// What stands at a record path, as the fuzzer makes it.
enum class FileKind { Absent, Bytes, ScoreLine, Folder, TooLarge, Loop, kCount };
struct FileSpec {
  FileKind kind = FileKind::Absent;
  std::string bytes;
};
// The record folder itself.
enum class FolderKind { Folder, Absent, File, kCount };

FileSpec ReadFileSpec(Script& script, bool pending) {
  FileSpec spec;
  spec.kind = static_cast<FileKind>(script.Byte() % static_cast<int>(FileKind::kCount));
  if (spec.kind == FileKind::Bytes) spec.bytes = script.Text(static_cast<std::size_t>(script.Byte()));
  if (spec.kind == FileKind::ScoreLine) {
    // A whole pair in a pending file, as a write cut short leaves it.
    spec.bytes =
        std::to_string(static_cast<std::int16_t>(script.Word())) + "\r\n" + (pending ? "Bea\r\n" : "");
  }
  return spec;
}

void Put(const fs::path& path, const FileSpec& spec) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
  switch (spec.kind) {
    case FileKind::Absent:
    case FileKind::kCount:
      return;
    case FileKind::Bytes:
    case FileKind::ScoreLine:
      std::ofstream(path, std::ios::binary | std::ios::trunc) << spec.bytes;
      return;
    case FileKind::Folder:
      fs::create_directory(path, ignored);
      return;
    case FileKind::TooLarge:
      std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(kTooLargeBytes, '7');
      return;
    case FileKind::Loop:
      fs::create_symlink(path.filename(), path, ignored);
      return;
  }
}

void PutFolder(const fs::path& path, FolderKind kind) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
  if (kind == FolderKind::Folder) fs::create_directories(path, ignored);
  if (kind == FolderKind::File) std::ofstream(path, std::ios::binary) << "x";
}

enum class Op {
  Tick,
  Ticks,
  Key,
  Press,
  DropDivisible,
  DropNotDivisible,
  DragDivisible,
  DragNotDivisible,
  NewNumbers,
  Exit,
  CloseButton,
  CloseBox,
  Draw,
  Disk,
  Repeat,
  kCount
};

const char* const kOpNames[] = {"tick",
                                "ticks",
                                "key",
                                "press",
                                "drop on lstpari",
                                "drop on lstdispari",
                                "drag to lstpari",
                                "drag to lstdispari",
                                "Nuovi numeri",
                                "Exit",
                                "close button",
                                "close the box",
                                "draw",
                                "record changed",
                                "repeat"};

struct Event {
  Op op = Op::Tick;
  int count = 1;
  int index = 0;  // a press: mapped onto -1 .. the list's size
  NumberKey key = NumberKey::Up;
  KeyStroke stroke;
  int rows = 8;
  float draw = 0.0F;
  int target = 0;      // a record change: 0 score, 1 name, 2 pending, 3 the folder, 4 a passing fault
  int faultAhead = 1;  // a passing fault: on the file operation this many ahead
  FileSpec file;
  FolderKind folder = FolderKind::Folder;
};

Event ReadEvent(Script& script, bool inRepeat = false) {
  Event event;
  event.op = static_cast<Op>(script.Byte() % static_cast<int>(Op::kCount));
  switch (event.op) {
    case Op::Ticks:
      event.op = Op::Tick;
      event.count = script.Byte() + 1;
      break;
    case Op::Key: {
      const int bits = script.Byte();
      event.key = static_cast<NumberKey>((bits & 0x0F) % 10);
      event.stroke = {(bits & 0x40) != 0, (bits & 0x80) != 0};
      event.rows = script.Byte() % 32;
      break;
    }
    case Op::Press:
    case Op::DragDivisible:
    case Op::DragNotDivisible:
      event.index = script.Word();
      break;
    case Op::Draw:
      event.draw = static_cast<float>(script.Word() / 65536.0);
      break;
    case Op::Disk:
      event.target = script.Byte() % 5;
      if (event.target == 4) {
        event.faultAhead = script.Byte() % 32 + 1;
      } else if (event.target == 3) {
        event.folder = static_cast<FolderKind>(script.Byte() % static_cast<int>(FolderKind::kCount));
      } else {
        event.file = ReadFileSpec(script, event.target == 2);
      }
      break;
    case Op::Repeat:
      if (inRepeat) break;
      {
        const int count = std::min(script.Word() + 1, kMaxRepeat);
        event = ReadEvent(script, true);
        if (event.op != Op::Repeat) event.count = std::min(event.count * count, kMaxRepeat);
      }
      break;
    default:
      break;
  }
  return event;
}

// ---- What the disk holds ----------------------------------------------------------------------------------

enum class Kind { Absent, File, Folder, Other };
struct Entry {
  Kind kind = Kind::Absent;
  std::string bytes;
  bool operator==(const Entry&) const = default;
};
struct Disk {
  Entry folder, score, name, pending;
};

Entry Look(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error) {
    const bool missing = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    return {missing ? Kind::Absent : Kind::Other, {}};
  }
  if (!fs::exists(status)) return {Kind::Absent, {}};
  if (fs::is_directory(status)) return {Kind::Folder, {}};
  if (!fs::is_regular_file(status)) return {Kind::Other, {}};
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return {Kind::File, std::move(bytes)};
}

std::string Show(const std::string& text, std::size_t limit = 160) {
  std::string shown;
  for (const char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  if (text.size() > limit) shown += "...(" + std::to_string(text.size()) + " bytes)";
  return "\"" + shown + "\"";
}

std::string Show(const Entry& entry) {
  switch (entry.kind) {
    case Kind::Absent:
      return "nothing";
    case Kind::Folder:
      return "a folder";
    case Kind::Other:
      return "something that is not a file";
    case Kind::File:
      break;
  }
  return Show(entry.bytes);
}

// The whole number a score file holds, by the mended rule: surrounding spaces and line endings ignored.
std::optional<long long> WholeNumber(std::string text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.back())) text.pop_back();
  const auto first = std::find_if_not(text.begin(), text.end(), space);
  text.erase(text.begin(), first);
  const bool negative = !text.empty() && text[0] == '-';
  if (text.size() == (negative ? 1U : 0U)) return std::nullopt;
  unsigned long long magnitude = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (magnitude > (1ULL << 63U) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (magnitude > (negative ? (1ULL << 63U) : (1ULL << 63U) - 1)) return std::nullopt;
  if (!negative) return static_cast<long long>(magnitude);
  return magnitude == (1ULL << 63U) ? std::numeric_limits<long long>::min()
                                    : -static_cast<long long>(magnitude);
}

// GAME_FUZZER_TRACE=1 prints what the game did, to see what a seed plays.
bool Tracing() {
  static const bool tracing = std::getenv("GAME_FUZZER_TRACE") != nullptr;
  return tracing;
}

std::int16_t Clamped(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string ClockOf(int secondsLeft) {
  return "00:" + TwoDigits(secondsLeft / 60) + ":" + TwoDigits(secondsLeft % 60);
}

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

// ---- One game
// -------------------------------------------------------------------------------------------------

class OneGame {
 public:
  OneGame(const std::uint8_t* data, std::size_t size, const std::string& base)
      : script_(data, size), recordFolder_(base + "/Vellatro") {
    folders_.appFolder = kAppFolder;
    folders_.recordFolder = recordFolder_;
    dialogs_.whileOpen = [this](const std::string&) { BoxOpen(); };
  }

  void Play() {
    StartUp();
    RunEvents();
    Finish();
  }

 private:
  std::string Doing() const {
    std::string text;
    for (auto step = doing_.rbegin(); step != doing_.rend(); ++step) {
      if (!text.empty()) text += ", inside ";
      text += step->what;
      if (step->logged > 0) text += " " + Show(log_[step->logged - 1], 60);
      if (step->event != nullptr && step->event->op == Op::Key) {
        text += " " + std::to_string(static_cast<int>(step->event->key)) +
                (step->event->stroke.modified ? " modified" : "") +
                (step->event->stroke.repeated ? " repeated" : "");
      }
    }
    return text;
  }

  [[noreturn]] void Fail(int rule, const std::string& how) const {
    std::fprintf(stderr, "game_fuzzer: rule %d (%s) broken: %s\n", rule, kRuleNames[rule], how.c_str());
    std::fprintf(stderr, "  during: %s\n", Doing().c_str());
    std::fprintf(stderr, "  boxes open: %d, events run: %ld\n", depth_, events_);
    std::abort();
  }

  std::string Path(const char* file) const { return recordFolder_ + "/" + file; }

  Disk Snapshot() const {
    return {{Look(recordFolder_).kind, {}},
            Look(Path(vellatro::kScoreFile)),
            Look(Path(vellatro::kNameFile)),
            Look(Path(vellatro::kPendingFile))};
  }

  // -- start-up --

  void StartUp() {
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

  std::string TypedName() {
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

  void KnowDisk() {
    model_.disk = Snapshot();
    diskKnown_ = true;
  }

  // -- the events --

  void RunEvents() {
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
  void Finish() {
    Event tick;
    for (int i = 0; i <= kGameSeconds + 1 && !model_.ended && timer_.enabled; ++i) Run(tick);
    if (!model_.ended) {
      Event exit;
      exit.op = Op::Exit;
      Run(exit);
    }
    doing_ = {{"the end of the program"}};
    Check("at the end");
    if (terminator_.ends != 1)
      Fail(4, "the program was ended " + std::to_string(terminator_.ends) + " times");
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

  void Run(const Event& event) {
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

  void Tick() {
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

  void Key(const Event& event) {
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
  bool Press(int raw) {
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

  void Drop(bool divisible) {
    Judge(divisible);
    if (divisible) {
      game_.DropOnDivisible();
    } else {
      game_.DropOnNotDivisible();
    }
  }

  void NewNumbers() {
    const bool deals = !model_.ended && !model_.exiting;
    const std::size_t draws = random_.taken.size();
    game_.NewNumbers();
    if (deals) DealBatch(draws, "a batch by Nuovi numeri");
  }

  void ChangeRecord(const Event& event) {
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

  void Expect(const std::string& entry, int rule) { expected_.push_back({entry, {}, true, false, rule}); }
  void ExpectAround(const std::string& head, const std::string& tail, int rule, bool optional = false) {
    expected_.push_back({head, tail, false, optional, rule});
  }
  std::string Sound(const char* file) const { return "sound:" + kAppFolder + "/" + file; }

  // A drop or a key on one of the two lists judges the current number, unless the exit has begun.
  void Judge(bool divisible) {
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

  int Value(const std::string& text) const {
    int value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9' || text.size() > 4) Fail(2, "the number list holds " + Show(text));
      value = value * 10 + (c - '0');
    }
    return value;
  }

  void DealBatch(std::size_t firstDraw, const char* what) {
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

  void BeginExit(int rule) {
    Expect("box:Ciao a presto. Ore " + std::to_string(model_.secondsLeft) + "|0|Data " + kDate, rule);
    model_.exiting = true;
  }

  void End() {
    Expect("end", 4);
    model_.ended = true;
  }

  // Once the farewell has closed: the better game is stored, or the reason it cannot be is told. The exit
  // first completes a write cut short, under the record's lock (to be had where the record folder is a
  // folder), then compares with the pair as it stands, the pending one counted.
  void Save() {
    Disk& now = model_.disk;
    const auto unreadable = [](const Entry& entry) {
      return entry.kind == Kind::Folder || entry.kind == Kind::Other ||
             (entry.kind == Kind::File && entry.bytes.size() > 2 * vellatro::kMaxRecordFileBytes);
    };
    const auto replaceable = [](const Entry& entry) {
      return entry.kind == Kind::Absent || entry.kind == Kind::File;
    };
    std::optional<vellatro::PendingRecord> pendingPair;
    if (now.pending.kind == Kind::File && !unreadable(now.pending)) {
      pendingPair = vellatro::ParsePendingRecord(now.pending.bytes);
    }
    if (now.folder.kind == Kind::Folder && now.pending.kind == Kind::File && !unreadable(now.pending)) {
      if (!pendingPair) {
        now.pending = {};
      } else if (replaceable(now.score)) {
        now.score = {Kind::File, pendingPair->scoreLine};
        if (replaceable(now.name)) {
          now.name = {Kind::File, pendingPair->nameLine};
          now.pending = {};
          pendingPair.reset();
        }
      }
    }
    const auto unreadableRecord = [](const Entry& entry) {
      return entry.kind == Kind::Folder || entry.kind == Kind::Other;
    };
    if (unreadableRecord(now.score) || unreadableRecord(now.name)) {
      SaveError(unreadableRecord(now.score) ? vellatro::kScoreFile : vellatro::kNameFile);
      return;
    }
    if (now.pending.kind != Kind::Absent && unreadable(now.pending)) {
      SaveError(vellatro::kPendingFile);
      return;
    }
    std::optional<long long> stored;
    if (now.score.kind == Kind::File && now.score.bytes.size() <= vellatro::kMaxRecordFileBytes) {
      stored = WholeNumber(now.score.bytes);
    }
    if (pendingPair) stored = WholeNumber(pendingPair->scoreLine);
    if (stored && model_.score <= *stored) {
      End();
      return;
    }
    if (now.folder.kind != Kind::Folder) {
      SaveError(vellatro::kScoreFile);
      return;
    }
    Expect("box:Ok ho registrato il tuo record, C A M P I O N E\"|0|Vellatro", 5);
    now.score = {Kind::File, std::to_string(model_.score) + "\r\n"};
    now.name = {Kind::File, model_.name + "\r\n"};
    now.pending = {};
  }

  void SaveError(const char* file) {
    ExpectAround("box:Non riesco a salvare il tuo record nel file " + Path(file) + ": ",
                 ".\nIl record di prima resta com'era.|16|Vellatro", 5);
  }

  // -- boxes --

  Box KindOf(const std::string& entry) const {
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

  void BoxOpen() {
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

  void BoxClosed(Box box) {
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

  // -- the checks --

  void Check(const std::string& where) {
    CheckLog(where);
    if (model_.started) CheckState(where);
  }

  int RuleOf(const std::string& entry) const {
    const bool late = model_.exiting || model_.ended;
    if (entry.rfind("sound:", 0) == 0 || entry.rfind("box:Hai sbagliato", 0) == 0) return late ? 4 : 6;
    if (entry.rfind("box:Ciao a presto", 0) == 0) return model_.exiting ? 4 : 3;
    if (entry.rfind("box:Ok ho", 0) == 0 || entry.rfind("box:Non riesco a salvare", 0) == 0) return 5;
    return 4;
  }

  void CheckLog(const std::string& where) {
    for (; seen_ < log_.size(); ++seen_) {
      const std::string& entry = log_[seen_];
      if (entry.rfind("reseed:", 0) == 0 || entry.rfind("timer:", 0) == 0) continue;
      if (Tracing()) std::fprintf(stderr, "game: %s (%s)\n", Show(entry, 100).c_str(), Doing().c_str());
      while (!expected_.empty() && expected_.front().optional && !expected_.front().Matches(entry)) {
        expected_.pop_front();
      }
      if (expected_.empty()) Fail(RuleOf(entry), where + ": unforeseen " + Show(entry));
      if (!expected_.front().Matches(entry)) {
        // A record box where none was due tells of the record, whatever was due instead.
        const int rule = RuleOf(entry) == 5 ? 5 : expected_.front().rule;
        Fail(rule, where + ": " + Show(entry) + " instead of " + expected_.front().Describe());
      }
      expected_.pop_front();
    }
    while (!expected_.empty() && expected_.front().optional) expected_.pop_front();
    if (!expected_.empty()) Fail(expected_.front().rule, where + ": no " + expected_.front().Describe());
  }

  void CheckState(const std::string& where) {
    const GameState& state = game_.State();
    const bool late = model_.exiting || model_.ended;
    if (state.score != model_.score) {
      Fail(late ? 4 : 1,
           where + ": the score is " + std::to_string(state.score) + ", not " + std::to_string(model_.score));
    }
    if (state.scoreText != std::to_string(state.score) ||
        view_.shown.Text(TextId::Score) != state.scoreText) {
      Fail(1, where + ": the score " + std::to_string(state.score) + " reads " + Show(state.scoreText) +
                  ", shown as " + Show(view_.shown.Text(TextId::Score)));
    }
    CheckLists(view_.listChanges != listChangesSeen_ || listsMoved_);
    const std::string clock = ClockOf(model_.secondsLeft);
    if (state.clockText != clock || state.remainingSeconds != model_.secondsLeft ||
        view_.shown.Text(TextId::Clock) != clock) {
      Fail(3, where + ": the clock reads " + Show(state.clockText) + " with " +
                  std::to_string(state.remainingSeconds) + " seconds left, not " + clock);
    }
    if (state.newNumbersOffered != model_.offered || view_.shown.newNumbersShown != model_.offered) {
      Fail(late ? 4 : 2, where + ": \"Nuovi numeri\" is " + (state.newNumbersOffered ? "shown" : "hidden"));
    }
    const auto count = static_cast<int>(state.numbers.size());
    if (state.currentNumber < -1 || state.currentNumber >= count ||
        view_.shown.current != state.currentNumber) {
      Fail(2, where + ": the current number is " + std::to_string(state.currentNumber) + " of " +
                  std::to_string(count) + ", shown as " + std::to_string(view_.shown.current));
    }
    const auto& icons = game_.State().iconVisible;
    if (icons[0] || icons[10] || std::count(icons.begin(), icons.end(), true) > 1) {
      Fail(3, where + ": the tick shows more butterflies than one of 1 to 9");
    }
  }

  void CheckLists(bool changed) {
    const GameState& state = game_.State();
    const int rule = model_.exiting || model_.ended ? 4 : 2;
    auto& shown = view_.shown;
    const auto sameSizes = [](const auto& a, const auto& b, const auto& c) {
      return a.size() == b.size() && b.size() == c.size();
    };
    if (!sameSizes(state.numbers, model_.numbers, shown.Items(ListId::Numbers)) ||
        !sameSizes(state.divisible, model_.divisible, shown.Items(ListId::Divisible)) ||
        !sameSizes(state.notDivisible, model_.notDivisible, shown.Items(ListId::NotDivisible))) {
      const auto sizes = [](const auto& pari, const auto& numeri, const auto& dispari) {
        return "lstpari " + std::to_string(pari.size()) + ", numeri " + std::to_string(numeri.size()) +
               ", lstdispari " + std::to_string(dispari.size());
      };
      Fail(rule, "the lists hold " + sizes(state.divisible, state.numbers, state.notDivisible) +
                     "; they should hold " + sizes(model_.divisible, model_.numbers, model_.notDivisible) +
                     ", and the window shows " +
                     sizes(shown.Items(ListId::Divisible), shown.Items(ListId::Numbers),
                           shown.Items(ListId::NotDivisible)));
    }
    if (!changed) return;
    listChangesSeen_ = view_.listChanges;
    listsMoved_ = false;
    if (!std::is_sorted(state.numbers.begin(), state.numbers.end()))
      Fail(2, "the number list is not in text order");
    if (!std::is_sorted(state.notDivisible.begin(), state.notDivisible.end())) {
      Fail(2, "lstdispari is not in text order");
    }
    for (const std::string& n : state.divisible) {
      if (Value(n) % 3 != 0) Fail(2, "lstpari holds " + n);
    }
    for (const std::string& n : state.notDivisible) {
      if (Value(n) % 3 == 0) Fail(2, "lstdispari holds " + n);
    }
    if (state.numbers != model_.numbers) Fail(rule, "the number list is not the numbers dealt and not moved");
    if (state.divisible != model_.divisible)
      Fail(rule, "lstpari does not hold the right moves in their order");
    if (state.notDivisible != model_.notDivisible) Fail(rule, "lstdispari does not hold the right moves");
    if (shown.Items(ListId::Numbers) != state.numbers || shown.Items(ListId::Divisible) != state.divisible ||
        shown.Items(ListId::NotDivisible) != state.notDivisible) {
      Fail(2, "the window's lists are not the game's");
    }
  }

  void CheckDisk(const std::string& where) const {
    if (!diskKnown_) return;
    const Disk now = Snapshot();
    const std::string when = where + (model_.ended ? " (the program had ended)" : "");
    if (now.folder.kind != model_.disk.folder.kind) Fail(5, when + ": the record folder changed");
    const std::pair<const Entry*, const Entry*> pairs[] = {{&now.score, &model_.disk.score},
                                                           {&now.name, &model_.disk.name},
                                                           {&now.pending, &model_.disk.pending}};
    const char* const names[] = {vellatro::kScoreFile, vellatro::kNameFile, vellatro::kPendingFile};
    for (std::size_t i = 0; i < 3; ++i) {
      if (!(*pairs[i].first == *pairs[i].second)) {
        Fail(5,
             when + ": " + names[i] + " holds " + Show(*pairs[i].first) + ", not " + Show(*pairs[i].second));
      }
    }
  }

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellatro::fuzzing::ScratchFolder folder("vellatro-game-fuzz");
  OneGame(data, size, folder.Path()).Play();
  return 0;
}
