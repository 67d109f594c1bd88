// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys the game's window answers, with each system's code for them: the Qt window, the Win32 window and
// a browser page all map a key through this one table, so that a key does the same thing everywhere. Codes
// are plain ints (Qt::Key, the Win32 virtual-key code, DOM KeyboardEvent.key), so no toolkit is needed.

#include <array>
#include <optional>
#include <string_view>

#include "core/game.h"

namespace vellatro::keys {

// The number keys come first, in NumberKey's order; then the keys that move the focus, press a button or
// ask the window to close.
enum class Key { Up, Down, Home, End, PageUp, PageDown, Right, Left, Enter, Space, Tab, X, F4 };

struct KeyRow {
  Key key;
  int qt;           // Qt::Key
  int win32;        // virtual-key code
  const char* dom;  // KeyboardEvent.key
};

// A key may have more than one row (Enter and the keypad's Enter, Tab and Shift+Tab on Qt); the first row of
// a key is the one to send it with.
inline constexpr std::array kKeys{
    KeyRow{Key::Up, 0x01000013, 0x26, "ArrowUp"},
    KeyRow{Key::Down, 0x01000015, 0x28, "ArrowDown"},
    KeyRow{Key::Home, 0x01000010, 0x24, "Home"},
    KeyRow{Key::End, 0x01000011, 0x23, "End"},
    KeyRow{Key::PageUp, 0x01000016, 0x21, "PageUp"},
    KeyRow{Key::PageDown, 0x01000017, 0x22, "PageDown"},
    KeyRow{Key::Right, 0x01000014, 0x27, "ArrowRight"},
    KeyRow{Key::Left, 0x01000012, 0x25, "ArrowLeft"},
    KeyRow{Key::Enter, 0x01000004, 0x0D, "Enter"},
    KeyRow{Key::Enter, 0x01000005, 0x0D, "Enter"},  // the keypad's
    KeyRow{Key::Space, 0x20, 0x20, " "},
    KeyRow{Key::Tab, 0x01000001, 0x09, "Tab"},
    KeyRow{Key::Tab, 0x01000002, 0x09, "Tab"},  // Qt's Backtab: Tab with Shift
    KeyRow{Key::X, 0x58, 0x58, "x"},
    KeyRow{Key::F4, 0x01000033, 0x73, "F4"},
};

// The keys held with another; Keypad says the key is the keypad's, which is no modifier for the game.
enum Modifier : unsigned { kNoModifier = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8, kKeypad = 16 };

struct ModifierRow {
  Modifier modifier;
  int qt;           // Qt::KeyboardModifier
  int win32;        // the virtual-key code held down
  const char* dom;  // KeyboardEvent.key of the modifier itself; the keypad is KeyboardEvent.location 3
};

inline constexpr std::array kModifiers{
    ModifierRow{kShift, 0x02000000, 0x10, "Shift"},   ModifierRow{kCtrl, 0x04000000, 0x11, "Control"},
    ModifierRow{kAlt, 0x08000000, 0x12, "Alt"},       ModifierRow{kMeta, 0x10000000, 0x5B, "Meta"},
    ModifierRow{kKeypad, 0x20000000, 0x00, "Numpad"},
};

// Shift, Ctrl, Alt or the Windows key: a movement key held with one moves nothing.
constexpr bool Modified(unsigned modifiers) { return (modifiers & (kShift | kCtrl | kAlt | kMeta)) != 0; }

constexpr const KeyRow& RowOf(Key key) {
  for (const KeyRow& row : kKeys) {
    if (row.key == key) return row;
  }
  return kKeys.front();
}

constexpr std::optional<Key> FromQt(int qtKey) {
  for (const KeyRow& row : kKeys) {
    if (row.qt == qtKey) return row.key;
  }
  return std::nullopt;
}

constexpr std::optional<Key> FromWin32(int virtualKey) {
  for (const KeyRow& row : kKeys) {
    if (row.win32 == virtualKey) return row.key;
  }
  return std::nullopt;
}

constexpr std::optional<Key> FromDom(std::string_view name) {
  for (const KeyRow& row : kKeys) {
    if (name == row.dom) return row.key;
  }
  // A letter with Shift or Caps Lock.
  if (name == "X") return Key::X;
  return std::nullopt;
}

// The Qt modifier flags in a mask of Modifier, and back.
constexpr unsigned FromQtModifiers(int qtModifiers) {
  unsigned modifiers = kNoModifier;
  for (const ModifierRow& row : kModifiers) {
    if ((qtModifiers & row.qt) != 0) modifiers |= row.modifier;
  }
  return modifiers;
}

constexpr int ToQtModifiers(unsigned modifiers) {
  int qtModifiers = 0;
  for (const ModifierRow& row : kModifiers) {
    if ((modifiers & row.modifier) != 0) qtModifiers |= row.qt;
  }
  return qtModifiers;
}

// What the number list does with the key, if anything.
constexpr std::optional<NumberKey> NumberKeyOf(Key key) {
  if (key > Key::Space) return std::nullopt;
  return static_cast<NumberKey>(static_cast<int>(key));
}

static_assert(NumberKeyOf(Key::Up) == NumberKey::Up && NumberKeyOf(Key::Space) == NumberKey::Space &&
                  NumberKeyOf(Key::Right) == NumberKey::Right && !NumberKeyOf(Key::Tab),
              "the number keys come first, in NumberKey's order");

}  // namespace vellatro::keys
