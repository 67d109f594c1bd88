// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the game fuzzer's bytes become a game: first how the record folder looks at start-up and what the
// player types, then one event after another (ticks, keys, presses, drops, the buttons, the close button,
// the random draws, another copy of the game changing the record, a repeat of the next event). A script
// that runs out reads as zeros, so every input is a whole game. fuzz/game_seeds.py writes the same script
// from a readable description.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game.h"

namespace vellatro::fuzzing {

constexpr int kMaxRepeat = 11000;  // enough wrong moves to reach the bottom of the 16-bit score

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

inline FileSpec ReadFileSpec(Script& script, bool pending) {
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

inline constexpr const char* kOpNames[] = {"tick",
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

inline Event ReadEvent(Script& script, bool inRepeat = false) {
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

}  // namespace vellatro::fuzzing
