// SPDX-License-Identifier: GPL-3.0-or-later
// The key table every window answers the same way (window/key_cases.h), played on the Win32 window
// under Wine with real keys: SendInput, the game's message loop, the dialog manager, and real boxes
// answered as a player would.

#include "window/key_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "core/game.h"
#include "platform/win32/win32_api.h"
#include "tests/win32/window_rig.h"
#include "window/keys.h"

namespace vellatro::win32 {
namespace {

using testing::HandCursor;
using testing::Logged;
using vellatro::testing::Happens;
using vellatro::testing::KeyCase;
using vellatro::testing::KeyFocus;
using vellatro::testing::KeyStart;
using vellatro::testing::kHeldRepeats;
using vellatro::testing::kKeyCases;
using vellatro::testing::kNoCurrent;

// Counts the log entries that begin with prefix: rfind(prefix, 0) only searches from position 0,
// so it is a starts-with test. The WrongMove and Exit checks use it to demand exactly one box,
// where Logged only says there was at least one.
int Count(const vellatro::testing::Log& log, const std::string& prefix) {
  return static_cast<int>(std::count_if(
      log.begin(), log.end(), [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; }));
}

// Runs one test for each row of kKeyCases on the MainWindowTest window, game and fakes, then
// checks what the row's key did against a snapshot taken just before the key.
class KeyCaseTest : public testing::MainWindowTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  // The draws are set before the base SetUp runs, so they are in place for it. The test body then
  // checks the batch they give: 55 numbers, with "300" at index 23 and "302" at index 24.
  void SetUp() override {
    // The first batch the table is written for.
    random_.draws = {0.0F, 0.99F};
    MainWindowTest::SetUp();
    // The X server tells Wine the window has the focus a moment after it was shown, and Wine then lets go
    // of every key the X keyboard does not hold, ours included: a held key would be let go halfway.
    Settle();
  }

  // Every KeyFocus enumerator has its case, so the nullptr at the end is only reached for a value
  // outside the enum.
  HWND Control(KeyFocus focus) const {
    switch (focus) {
      case KeyFocus::Numbers:
        return List(ListId::Numbers);
      case KeyFocus::NewNumbers:
        return window_->NewNumbersButton();
      case KeyFocus::Exit:
        return window_->ExitButton();
    }
    return nullptr;
  }

  // Makes a number current through the game's own key routine: Home, then one Down for each step
  // of index. For index 2 that is Home, Down, Down. kNoCurrent leaves the game as it is.
  void Choose(int index) {
    if (index == kNoCurrent) return;
    game_->PressKey(NumberKey::Home, 1);
    for (int i = 0; i < index; ++i) game_->PressKey(NumberKey::Down, 1);
  }

  // The number list's page, as the window gives it to the game: one row less than it shows whole.
  int Page() const {
    // The page is the number of whole rows, client height divided by row height, less one, and
    // never below 1. For example, a 200-pixel area with 16-pixel rows holds 12 whole rows, which
    // gives a page of 11.
    RECT area{};
    GetClientRect(List(ListId::Numbers), &area);
    const auto row = static_cast<int>(SendMessageW(List(ListId::Numbers), LB_GETITEMHEIGHT, 0, 0));
    return row > 0 ? std::max(1, static_cast<int>(area.bottom / row) - 1) : 1;  // none once closed
  }

  // std::stoi throws if the score text does not start with a number.
  int Score() const { return std::stoi(State().scoreText); }
};

TEST_P(KeyCaseTest, DoesWhatTheTableSays) {
  const KeyCase& key = GetParam();
  // These asserts hold the test to the batch the table's indices are written for; they check it
  // before any start is arranged.
  ASSERT_EQ(State().numbers.size(), 55U);
  ASSERT_EQ(State().numbers[23], "300");
  ASSERT_EQ(State().numbers[24], "302");
  switch (key.start) {
    case KeyStart::FirstBatch:
      Choose(key.current);
      break;
    case KeyStart::Emptied:
      EmptyTheNumbers();
      ASSERT_TRUE(IsWindowVisible(window_->NewNumbersButton()));
      // Draws are set again here, so whatever the key deals next is a batch of the same kind.
      random_.draws = {0.0F, 0.99F};  // a batch of 55 again
      break;
    case KeyStart::Dragging: {
      Choose(key.current);
      const HWND numbers = List(ListId::Numbers);
      // The row is scrolled to the top first, so its rectangle lies inside the list's client area
      // and the press lands on it.
      SendMessageW(numbers, LB_SETTOPINDEX, static_cast<WPARAM>(key.current), 0);
      RECT item{};
      SendMessageW(numbers, LB_GETITEMRECT, static_cast<WPARAM>(key.current),
                   reinterpret_cast<LPARAM>(&item));
      // A press just inside the item's corner, then a move 40 right and 30 down with the button
      // held. The capture check below proves that these messages started a drag.
      SendMessageW(numbers, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 5, item.top + 2));
      SendMessageW(numbers, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(item.left + 40, item.top + 30));
      ASSERT_EQ(GetCapture(), numbers) << "no drag";
      break;
    }
  }
  SetFocus(Control(key.focus));
  ASSERT_EQ(GetFocus(), Control(key.focus));
  // The OK is posted rather than sent, so each box handles it in its own modal loop.
  UseRealBoxes([](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
  // The state is snapshotted after all setup and the log is cleared, so every expectation below
  // measures only what the key itself did.
  const std::vector<std::string> numbers = State().numbers;
  const int current = State().currentNumber;
  const int score = Score();
  const HWND handle = window_->Handle();
  log_.clear();

  std::vector<WORD> modifiers;
  // Collects the virtual key of each modifier bit the row sets. Rows whose win32 is 0 have no key
  // to hold down and are skipped. The keypad bit goes to Press as its own flag.
  for (const keys::ModifierRow& row : keys::kModifiers) {
    if ((key.modifiers & row.modifier) != 0 && row.win32 != 0)
      modifiers.push_back(static_cast<WORD>(row.win32));
  }
  Press(static_cast<WORD>(keys::RowOf(key.key).win32), modifiers, (key.modifiers & keys::kKeypad) != 0,
        key.held ? kHeldRepeats : 0);

  const auto count = static_cast<int>(numbers.size());
  // The expected current index is the row's chosen index moved by whole pages, clamped to the
  // numbers before the key. With a page of 11, chosen 23 and pages 1 give 34, while chosen 0 and
  // pages -3 give -33, which clamps to 0.
  const int chosen =
      key.chosen == kNoCurrent ? kNoCurrent : std::clamp(key.chosen + key.pages * Page(), 0, count - 1);
  switch (key.happens) {
    case Happens::Nothing:
    // A key that only moves the focus must change nothing else. A drag that was under way must
    // still hold the capture.
    case Happens::FocusMoved:
      EXPECT_EQ(State().numbers, numbers);
      EXPECT_EQ(State().currentNumber, current);
      EXPECT_EQ(Score(), score);
      EXPECT_FALSE(Logged(log_, "box:"));
      EXPECT_EQ(GetFocus(), Control(key.focusAfter));
      if (key.start == KeyStart::Dragging) EXPECT_EQ(GetCapture(), List(ListId::Numbers)) << "the drag ended";
      break;
    case Happens::Chosen:
      EXPECT_EQ(State().currentNumber, chosen);
      // The game's current index and the list box's highlight must agree.
      EXPECT_EQ(SendMessageW(List(ListId::Numbers), LB_GETCURSEL, 0, 0), chosen) << "the highlight differs";
      EXPECT_EQ(State().numbers, numbers);
      EXPECT_EQ(Score(), score);
      EXPECT_FALSE(Logged(log_, "box:"));
      EXPECT_EQ(GetFocus(), Control(key.focusAfter));
      break;
    case Happens::RightMove: {
      // This is the number that was current before the key. Right sends it to the divisible list
      // and any other key to the not-divisible list; exactly one number leaves and the score gains
      // 1.
      const std::string& moved = numbers[static_cast<std::size_t>(current)];
      const auto& target = key.key == keys::Key::Right ? State().divisible : State().notDivisible;
      EXPECT_NE(std::find(target.begin(), target.end(), moved), target.end());
      EXPECT_EQ(State().numbers.size(), numbers.size() - 1) << "more than one move";
      EXPECT_EQ(Score(), score + 1);
      EXPECT_EQ(State().currentNumber, chosen);
      EXPECT_FALSE(Logged(log_, "box:"));
      EXPECT_EQ(GetFocus(), Control(key.focusAfter));
      break;
    }
    case Happens::WrongMove:
      // The wrong-move box shows exactly once, is answered once, and costs 3 points. The numbers
      // and the current index stay as they were.
      EXPECT_EQ(Count(log_, "box:Hai sbagliato"), 1);
      EXPECT_EQ(answerer_->Acted(), 1);
      EXPECT_EQ(Score(), score - 3);
      EXPECT_EQ(State().numbers, numbers);
      EXPECT_EQ(State().currentNumber, current);
      EXPECT_EQ(GetFocus(), Control(key.focusAfter));
      break;
    case Happens::NewNumbers:
      // A new batch has 55 numbers, because the Emptied start set the draws again. The offer
      // button hides and the keys go to the number list.
      EXPECT_EQ(State().numbers.size(), 55U);
      EXPECT_FALSE(IsWindowVisible(window_->NewNumbersButton()));
      EXPECT_FALSE(Logged(log_, "box:"));
      EXPECT_EQ(GetFocus(), List(ListId::Numbers));
      break;
    case Happens::Exit:
      EXPECT_EQ(Count(log_, "box:Ciao a presto"), 1);
      EXPECT_EQ(terminator_.ends, 1);
      break;
    case Happens::Closed:
      // The window is destroyed without the exit sequence: no box, no call to the terminator, no
      // capture left and no hand cursor.
      EXPECT_EQ(IsWindow(handle), FALSE);
      EXPECT_EQ(GetCapture(), nullptr);
      EXPECT_NE(GetCursor(), HandCursor());
      EXPECT_FALSE(Logged(log_, "box:"));
      EXPECT_EQ(terminator_.ends, 0);
      break;
  }
  // The controls can only be compared with the game while the window still exists.
  if (IsWindow(handle) != FALSE) ExpectControlsMirrorTheGame();
}

// Any character that is not a letter or a digit becomes '_', because test names accept only those.
// A row named "Shift+Down" would become "Shift_Down".
std::string RowName(const ::testing::TestParamInfo<KeyCase>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
  return name;
}

// One test runs for each row of kKeyCases, and RowName names it.
INSTANTIATE_TEST_SUITE_P(Keys, KeyCaseTest, ::testing::ValuesIn(kKeyCases), RowName);

}  // namespace
}  // namespace vellatro::win32
