// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each key does in the game's window, written once for every front end: the Qt window's tests, the
// Win32 window's tests under Wine and the browser page's tests all play these rows. Plain constexpr data
// (enums, ints, C strings), so that a build step can write it out for a page's script as well.
//
// Every row starts from one of a few states that each front end reaches the same way:
// - FirstBatch: the game started with the draws 0 and 0.99, so the number list holds the first batch of 55,
//   sorted as text: "14" "200" "205" "21" "210" ... "300" (23) "302" (24) "309" ... "500" (53) "7" (54).
//   No number is current until `current` is chosen (by Home and Down, or by a click on it).
// - Emptied: FirstBatch, then every number sorted onto its right list (55 points), so "Nuovi numeri" shows.
// - Dragging: FirstBatch with `current` chosen, then the mouse pressed on it and moved past the start of a
//   drag (not over a list), and kept pressed while the key comes.
// Then `focus` is given its control, and the key is pressed with its modifiers and let go. A `held` key is
// pressed, repeated kHeldRepeats times by the system, and let go.

#include <array>

#include "window/keys.h"

namespace vellatro::testing {

enum class KeyStart { FirstBatch, Emptied, Dragging };
enum class KeyFocus { Numbers, NewNumbers, Exit };

enum class Happens {
  Nothing,     // no number chosen, no move, no box, no button, the focus where it was
  Chosen,      // the current number is now `chosen`; nothing else
  RightMove,   // the number at `current` judged and moved off (+1 point); `chosen` is current afterwards
  WrongMove,   // the number at `current` judged wrong: one "Hai sbagliato" box, -3 points, it stays current
  NewNumbers,  // one new batch of 55 dealt, "Nuovi numeri" hidden, the keys on the number list
  Exit,        // Exit pressed: the exit sequence runs once (one farewell box)
  FocusMoved,  // the focus is on `focusAfter`; nothing else
  Closed,      // the window asked to close: the drag cancelled, the program ends without the exit sequence
};

inline constexpr int kHeldRepeats = 2;
// In `current` and `chosen`: no current number.
inline constexpr int kNoCurrent = -1;

struct KeyCase {
  const char* name;
  KeyStart start;
  int current;  // the current number's index before the key, kNoCurrent for none
  KeyFocus focus;
  keys::Key key;
  unsigned modifiers;  // keys::Modifier flags
  bool held;
  Happens happens;
  // The current number afterwards: index `chosen` plus `pages` pages of the list (a page is one row less
  // than the rows the number list shows whole), kept within the list.
  int chosen;
  int pages;
  KeyFocus focusAfter;
};

namespace key_rows {

using keys::kAlt;
using keys::kCtrl;
using keys::Key;
using keys::kKeypad;
using keys::kMeta;
using keys::kShift;
constexpr unsigned kPlain = keys::kNoModifier;
constexpr KeyStart kFirst = KeyStart::FirstBatch;
constexpr KeyStart kEmptied = KeyStart::Emptied;
constexpr KeyStart kDragging = KeyStart::Dragging;
constexpr KeyFocus kOnNumbers = KeyFocus::Numbers;
constexpr KeyFocus kOnNew = KeyFocus::NewNumbers;
constexpr KeyFocus kOnExit = KeyFocus::Exit;
constexpr int k300 = 23;  // "300", divisible by 3
constexpr int k302 = 24;  // "302", not divisible
constexpr int kLast = 54;

// clang-format off
inline constexpr std::array kKeyCases{
    // The keys of a list, and End and Page Down with no current number as a list box has them.
    KeyCase{"Down with none chooses the first", kFirst, kNoCurrent, kOnNumbers, Key::Down, kPlain, false, Happens::Chosen, 0, 0, kOnNumbers},
    KeyCase{"Up with none chooses the first", kFirst, kNoCurrent, kOnNumbers, Key::Up, kPlain, false, Happens::Chosen, 0, 0, kOnNumbers},
    KeyCase{"Home with none chooses the first", kFirst, kNoCurrent, kOnNumbers, Key::Home, kPlain, false, Happens::Chosen, 0, 0, kOnNumbers},
    KeyCase{"Page Up with none chooses the first", kFirst, kNoCurrent, kOnNumbers, Key::PageUp, kPlain, false, Happens::Chosen, 0, 0, kOnNumbers},
    KeyCase{"End with none chooses the last", kFirst, kNoCurrent, kOnNumbers, Key::End, kPlain, false, Happens::Chosen, kLast, 0, kOnNumbers},
    KeyCase{"Page Down with none chooses a page below the first", kFirst, kNoCurrent, kOnNumbers, Key::PageDown, kPlain, false, Happens::Chosen, 0, 1, kOnNumbers},
    KeyCase{"Down chooses the next", kFirst, 10, kOnNumbers, Key::Down, kPlain, false, Happens::Chosen, 11, 0, kOnNumbers},
    KeyCase{"Up chooses the one before", kFirst, 10, kOnNumbers, Key::Up, kPlain, false, Happens::Chosen, 9, 0, kOnNumbers},
    KeyCase{"Home chooses the first", kFirst, 30, kOnNumbers, Key::Home, kPlain, false, Happens::Chosen, 0, 0, kOnNumbers},
    KeyCase{"End chooses the last", kFirst, 10, kOnNumbers, Key::End, kPlain, false, Happens::Chosen, kLast, 0, kOnNumbers},
    KeyCase{"Page Down goes a page down", kFirst, 10, kOnNumbers, Key::PageDown, kPlain, false, Happens::Chosen, 10, 1, kOnNumbers},
    KeyCase{"Page Up goes a page up", kFirst, 40, kOnNumbers, Key::PageUp, kPlain, false, Happens::Chosen, 40, -1, kOnNumbers},
    KeyCase{"Right with none judges nothing", kFirst, kNoCurrent, kOnNumbers, Key::Right, kPlain, false, Happens::Nothing, kNoCurrent, 0, kOnNumbers},
    KeyCase{"Right on 300 is a right move", kFirst, k300, kOnNumbers, Key::Right, kPlain, false, Happens::RightMove, k300, 0, kOnNumbers},
    KeyCase{"Left on 302 is a right move", kFirst, k302, kOnNumbers, Key::Left, kPlain, false, Happens::RightMove, k302, 0, kOnNumbers},
    KeyCase{"Right on 302 is a wrong move", kFirst, k302, kOnNumbers, Key::Right, kPlain, false, Happens::WrongMove, k302, 0, kOnNumbers},
    KeyCase{"Enter on a full list deals nothing", kFirst, 10, kOnNumbers, Key::Enter, kPlain, false, Happens::Nothing, 10, 0, kOnNumbers},

    // A held key: the list's keys repeat, the others act once per press, and the repeats that come after a
    // box has closed make no move.
    KeyCase{"held Down repeats", kFirst, 10, kOnNumbers, Key::Down, kPlain, true, Happens::Chosen, 10 + 1 + kHeldRepeats, 0, kOnNumbers},
    KeyCase{"held Up repeats", kFirst, 10, kOnNumbers, Key::Up, kPlain, true, Happens::Chosen, 10 - 1 - kHeldRepeats, 0, kOnNumbers},
    KeyCase{"held Page Down repeats", kFirst, 0, kOnNumbers, Key::PageDown, kPlain, true, Happens::Chosen, 0, 1 + kHeldRepeats, kOnNumbers},
    KeyCase{"held Right makes one move", kFirst, k300, kOnNumbers, Key::Right, kPlain, true, Happens::RightMove, k300, 0, kOnNumbers},
    KeyCase{"held Left makes one move", kFirst, k302, kOnNumbers, Key::Left, kPlain, true, Happens::RightMove, k302, 0, kOnNumbers},
    KeyCase{"held Right after its box makes no second move", kFirst, k302, kOnNumbers, Key::Right, kPlain, true, Happens::WrongMove, k302, 0, kOnNumbers},
    KeyCase{"held Enter on the empty list deals once", kEmptied, kNoCurrent, kOnNumbers, Key::Enter, kPlain, true, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},
    KeyCase{"held Enter on Nuovi numeri presses it once", kEmptied, kNoCurrent, kOnNew, Key::Enter, kPlain, true, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},
    KeyCase{"held Space on Nuovi numeri presses it once", kEmptied, kNoCurrent, kOnNew, Key::Space, kPlain, true, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},
    KeyCase{"held Enter on Exit presses it once", kFirst, kNoCurrent, kOnExit, Key::Enter, kPlain, true, Happens::Exit, kNoCurrent, 0, kOnExit},

    // Shift, Ctrl, Alt or the Windows key with a movement key: nothing. The keypad's keys are no modifier.
    KeyCase{"Shift+Down", kFirst, 10, kOnNumbers, Key::Down, kShift, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Ctrl+Down", kFirst, 10, kOnNumbers, Key::Down, kCtrl, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Alt+Down", kFirst, 10, kOnNumbers, Key::Down, kAlt, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Win+Down", kFirst, 10, kOnNumbers, Key::Down, kMeta, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Ctrl+Up", kFirst, 10, kOnNumbers, Key::Up, kCtrl, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Ctrl+Home", kFirst, 10, kOnNumbers, Key::Home, kCtrl, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Shift+End", kFirst, 10, kOnNumbers, Key::End, kShift, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Shift+End with none", kFirst, kNoCurrent, kOnNumbers, Key::End, kShift, false, Happens::Nothing, kNoCurrent, 0, kOnNumbers},
    KeyCase{"Alt+Page Down", kFirst, 10, kOnNumbers, Key::PageDown, kAlt, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Win+Page Up", kFirst, 40, kOnNumbers, Key::PageUp, kMeta, false, Happens::Nothing, 40, 0, kOnNumbers},
    KeyCase{"Shift+Right", kFirst, k300, kOnNumbers, Key::Right, kShift, false, Happens::Nothing, k300, 0, kOnNumbers},
    KeyCase{"Ctrl+Left", kFirst, k302, kOnNumbers, Key::Left, kCtrl, false, Happens::Nothing, k302, 0, kOnNumbers},
    KeyCase{"Alt+Right", kFirst, k300, kOnNumbers, Key::Right, kAlt, false, Happens::Nothing, k300, 0, kOnNumbers},
    KeyCase{"keypad Down", kFirst, 10, kOnNumbers, Key::Down, kKeypad, false, Happens::Chosen, 11, 0, kOnNumbers},
    KeyCase{"keypad End with none", kFirst, kNoCurrent, kOnNumbers, Key::End, kKeypad, false, Happens::Chosen, kLast, 0, kOnNumbers},
    KeyCase{"keypad Right on 300", kFirst, k300, kOnNumbers, Key::Right, kKeypad, false, Happens::RightMove, k300, 0, kOnNumbers},
    KeyCase{"keypad Enter on the empty list", kEmptied, kNoCurrent, kOnNumbers, Key::Enter, kKeypad, false, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},

    // Tab: the number list, then "Nuovi numeri" when it shows, then Exit.
    KeyCase{"Tab from the numbers to Exit", kFirst, 10, kOnNumbers, Key::Tab, kPlain, false, Happens::FocusMoved, 10, 0, kOnExit},
    KeyCase{"Tab from Exit to the numbers", kFirst, 10, kOnExit, Key::Tab, kPlain, false, Happens::FocusMoved, 10, 0, kOnNumbers},
    KeyCase{"Shift+Tab from the numbers to Exit", kFirst, 10, kOnNumbers, Key::Tab, kShift, false, Happens::FocusMoved, 10, 0, kOnExit},
    KeyCase{"Tab from the numbers to Nuovi numeri", kEmptied, kNoCurrent, kOnNumbers, Key::Tab, kPlain, false, Happens::FocusMoved, kNoCurrent, 0, kOnNew},
    KeyCase{"Tab from Nuovi numeri to Exit", kEmptied, kNoCurrent, kOnNew, Key::Tab, kPlain, false, Happens::FocusMoved, kNoCurrent, 0, kOnExit},
    KeyCase{"Tab from Exit to the numbers when emptied", kEmptied, kNoCurrent, kOnExit, Key::Tab, kPlain, false, Happens::FocusMoved, kNoCurrent, 0, kOnNumbers},
    KeyCase{"Shift+Tab from the numbers to Exit when emptied", kEmptied, kNoCurrent, kOnNumbers, Key::Tab, kShift, false, Happens::FocusMoved, kNoCurrent, 0, kOnExit},
    KeyCase{"Shift+Tab from Exit to Nuovi numeri", kEmptied, kNoCurrent, kOnExit, Key::Tab, kShift, false, Happens::FocusMoved, kNoCurrent, 0, kOnNew},
    KeyCase{"Shift+Tab from Nuovi numeri to the numbers", kEmptied, kNoCurrent, kOnNew, Key::Tab, kShift, false, Happens::FocusMoved, kNoCurrent, 0, kOnNumbers},

    // Only Alt+X presses Exit; Enter and Space press the focused button.
    KeyCase{"x on Exit", kFirst, kNoCurrent, kOnExit, Key::X, kPlain, false, Happens::Nothing, kNoCurrent, 0, kOnExit},
    KeyCase{"x on Nuovi numeri", kEmptied, kNoCurrent, kOnNew, Key::X, kPlain, false, Happens::Nothing, kNoCurrent, 0, kOnNew},
    KeyCase{"x on the numbers", kFirst, 10, kOnNumbers, Key::X, kPlain, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Shift+x on Exit", kFirst, kNoCurrent, kOnExit, Key::X, kShift, false, Happens::Nothing, kNoCurrent, 0, kOnExit},
    KeyCase{"Ctrl+x on Exit", kFirst, kNoCurrent, kOnExit, Key::X, kCtrl, false, Happens::Nothing, kNoCurrent, 0, kOnExit},
    KeyCase{"Alt+x on the numbers", kFirst, 10, kOnNumbers, Key::X, kAlt, false, Happens::Exit, 10, 0, kOnNumbers},
    KeyCase{"Alt+x on Nuovi numeri", kEmptied, kNoCurrent, kOnNew, Key::X, kAlt, false, Happens::Exit, kNoCurrent, 0, kOnNew},
    KeyCase{"Enter on Exit", kFirst, kNoCurrent, kOnExit, Key::Enter, kPlain, false, Happens::Exit, kNoCurrent, 0, kOnExit},
    KeyCase{"Space on Exit", kFirst, kNoCurrent, kOnExit, Key::Space, kPlain, false, Happens::Exit, kNoCurrent, 0, kOnExit},

    // After "Nuovi numeri" the keys are on the number list, however it was pressed.
    KeyCase{"Enter on Nuovi numeri", kEmptied, kNoCurrent, kOnNew, Key::Enter, kPlain, false, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},
    KeyCase{"Space on Nuovi numeri", kEmptied, kNoCurrent, kOnNew, Key::Space, kPlain, false, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},
    KeyCase{"Enter on the empty list", kEmptied, kNoCurrent, kOnNumbers, Key::Enter, kPlain, false, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},
    KeyCase{"Space on the empty list", kEmptied, kNoCurrent, kOnNumbers, Key::Space, kPlain, false, Happens::NewNumbers, kNoCurrent, 0, kOnNumbers},

    // During a mouse drag the keys do nothing, but a close request cancels the drag and closes the window.
    KeyCase{"Down during a drag", kDragging, 10, kOnNumbers, Key::Down, kPlain, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Right during a drag", kDragging, k300, kOnNumbers, Key::Right, kPlain, false, Happens::Nothing, k300, 0, kOnNumbers},
    KeyCase{"Left during a drag", kDragging, k302, kOnNumbers, Key::Left, kPlain, false, Happens::Nothing, k302, 0, kOnNumbers},
    KeyCase{"Tab during a drag", kDragging, 10, kOnNumbers, Key::Tab, kPlain, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Alt+x during a drag", kDragging, 10, kOnNumbers, Key::X, kAlt, false, Happens::Nothing, 10, 0, kOnNumbers},
    KeyCase{"Alt+F4 during a drag", kDragging, 10, kOnNumbers, Key::F4, kAlt, false, Happens::Closed, 10, 0, kOnNumbers},
    KeyCase{"Alt+F4", kFirst, 10, kOnNumbers, Key::F4, kAlt, false, Happens::Closed, 10, 0, kOnNumbers},
};
// clang-format on

}  // namespace key_rows

using key_rows::kKeyCases;

}  // namespace vellatro::testing
