// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 window on a real game with fake services: its controls show exactly what the game holds, and
// its mouse, key, timer, button and close events run the game's routines. What it asks of Windows for
// screen readers and touch is recorded: Wine runs no screen reader and has no touch screen.

#include "window/win32/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/texts.h"
#include "platform/win32/access_win32.h"
#include "platform/win32/services_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#include "tests/support/case_name.h"
#include "tests/win32/box_player.h"
#include "tests/win32/window_rig.h"
#include "window/win32/layout.h"
#include "window/win32/resource.h"

namespace vellatro::win32 {
namespace {

using vellatro::testing::PrintTo;

using testing::HandCursor;
using testing::Items;
using testing::Logged;
using testing::MainWindowTest;
using testing::TextOf;

TEST_F(MainWindowTest, ControlsShowTheGameAfterStartUp) {
  ASSERT_FALSE(State().numbers.empty());
  ExpectControlsMirrorTheGame();
  EXPECT_EQ(Text(TextId::Clock), "00:05:00");
  EXPECT_EQ(Text(TextId::PlayerName), "Ada");
}

// The controls are built while the name box, owned by the window, waits for the child: not before the box
// can show, and not after the answer.
TEST(MainWindowStartUpTest, ControlsAreBuiltWhileTheNameBoxWaits) {
  testing::DrainMessages();
  MainWindow window(GetModuleHandleW(nullptr));
  EXPECT_EQ(window.ListHandle(ListId::Numbers), nullptr);
  Win32Dialogs dialogs(texts::kAppTitle);
  dialogs.SetOwner(window.Handle());
  bool builtWhileWaiting = false;
  testing::BoxPlayer player([&](HWND box) {
    builtWhileWaiting = IsWindow(window.ListHandle(ListId::Numbers)) != FALSE &&
                        IsWindow(window.TextHandle(TextId::Clock)) != FALSE;
    SendMessageW(box, WM_COMMAND, IDOK, 0);
  });
  dialogs.InputBox("Come ti chiami?");
  EXPECT_TRUE(player.Acted());
  EXPECT_TRUE(builtWhileWaiting);
}

enum class Release { Divisible, NotDivisible, Numbers, Background };

struct DragCase {
  std::string name;
  std::string number;
  UINT press;
  UINT release;
  Release over;
  ListId landsIn;  // ListId::Numbers: the number stays where it was
  std::string score;
  bool wrongBox;
};

class DragTest : public MainWindowTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, ReleasePointDecidesWhichListJudges) {
  const HWND numbers = List(ListId::Numbers);
  const auto at = std::find(State().numbers.begin(), State().numbers.end(), GetParam().number);
  ASSERT_NE(at, State().numbers.end());
  const auto index = static_cast<WPARAM>(at - State().numbers.begin());
  SendMessageW(numbers, LB_SETTOPINDEX, index, 0);
  RECT item{};
  SendMessageW(numbers, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));

  SendMessageW(numbers, GetParam().press, 0,
               MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2));
  EXPECT_EQ(GetCapture(), numbers) << "the press started no drag";
  EXPECT_EQ(GetCursor(), HandCursor());
  EXPECT_EQ(SendMessageW(numbers, LB_GETCURSEL, 0, 0), static_cast<LRESULT>(index));

  POINT release{};
  RECT area{};
  switch (GetParam().over) {
    case Release::Divisible:
    case Release::NotDivisible: {
      const HWND target =
          List(GetParam().over == Release::Divisible ? ListId::Divisible : ListId::NotDivisible);
      GetClientRect(target, &area);
      release = InNumbers(target, POINT{area.right / 2, area.bottom / 2});
      break;
    }
    case Release::Numbers:
      release = POINT{item.left + 5, item.bottom + 5};
      break;
    case Release::Background: {  // between the number list and the record line, where nothing lies
      const int dpi = window_->Dpi();
      release = InNumbers(window_->Handle(),
                          POINT{layout::TwipsToPixels(4500, dpi), layout::TwipsToPixels(7000, dpi)});
      break;
    }
  }
  SendMessageW(numbers, GetParam().release, 0, MAKELPARAM(release.x, release.y));

  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_NE(GetCursor(), HandCursor());
  const auto& landed = GetParam().landsIn == ListId::Divisible      ? State().divisible
                       : GetParam().landsIn == ListId::NotDivisible ? State().notDivisible
                                                                    : State().numbers;
  EXPECT_NE(std::find(landed.begin(), landed.end(), GetParam().number), landed.end());
  EXPECT_EQ(Text(TextId::Score), GetParam().score);
  EXPECT_EQ(Logged(log_, "box:Hai sbagliato|16|Hai perso 3 punti"), GetParam().wrongBox);
  ExpectControlsMirrorTheGame();
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DragTest,
    ::testing::Values(DragCase{"300_over_divisible", "300", WM_LBUTTONDOWN, WM_LBUTTONUP, Release::Divisible,
                               ListId::Divisible, "1", false},
                      DragCase{"302_over_divisible", "302", WM_LBUTTONDOWN, WM_LBUTTONUP, Release::Divisible,
                               ListId::Numbers, "-3", true},
                      DragCase{"302_over_not_divisible", "302", WM_LBUTTONDOWN, WM_LBUTTONUP,
                               Release::NotDivisible, ListId::NotDivisible, "1", false},
                      DragCase{"300_over_not_divisible", "300", WM_LBUTTONDOWN, WM_LBUTTONUP,
                               Release::NotDivisible, ListId::Numbers, "-3", true},
                      // Any button drags, as in the classic list drag.
                      DragCase{"300_right_button_over_divisible", "300", WM_RBUTTONDOWN, WM_RBUTTONUP,
                               Release::Divisible, ListId::Divisible, "1", false},
                      DragCase{"300_back_over_the_number_list", "300", WM_LBUTTONDOWN, WM_LBUTTONUP,
                               Release::Numbers, ListId::Numbers, "0", false},
                      DragCase{"300_over_the_background", "300", WM_LBUTTONDOWN, WM_LBUTTONUP,
                               Release::Background, ListId::Numbers, "0", false}),
    vellatro::testing::CaseName{});

// Releasing another button than the one that started the drag does not drop.
TEST_F(MainWindowTest, OnlyTheDraggingButtonDrops) {
  const HWND numbers = List(ListId::Numbers);
  SendMessageW(numbers, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  RECT area{};
  GetClientRect(List(ListId::Divisible), &area);
  const POINT over = InNumbers(List(ListId::Divisible), POINT{area.right / 2, area.bottom / 2});
  SendMessageW(numbers, WM_RBUTTONUP, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(GetCapture(), numbers);
  EXPECT_EQ(Text(TextId::Score), "0");
  SendMessageW(numbers, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_NE(Text(TextId::Score), "0");
}

TEST_F(MainWindowTest, EachTickTimerMessageRunsOneTick) {
  SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);
  SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);
  EXPECT_EQ(Text(TextId::Clock), "00:04:58");
  ExpectControlsMirrorTheGame();
}

TEST_F(MainWindowTest, NewNumbersButtonDealsAnotherBatch) {
  const std::size_t before = State().numbers.size();
  SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(IDC_NEW_NUMBERS, BN_CLICKED),
               reinterpret_cast<LPARAM>(window_->NewNumbersButton()));
  EXPECT_EQ(State().numbers.size(), 2 * before);
  ExpectControlsMirrorTheGame();
}

// Alt+X, the button's access key, is pressed for real in the end-to-end test.
TEST_F(MainWindowTest, ExitButtonRunsTheExitSequence) {
  SendMessageW(window_->ExitButton(), BM_CLICK, 0, 0);
  EXPECT_TRUE(Logged(log_, "box:Ciao a presto. Ore "));
  EXPECT_EQ(terminator_.ends, 1);
}

TEST_F(MainWindowTest, CloseButtonEndsAtOnceWithoutTheExitSequence) {
  const HWND handle = window_->Handle();
  SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(IsWindow(handle), FALSE);
  MSG quit{};
  EXPECT_NE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE)
      << "the message loop was not ended";
  EXPECT_FALSE(Logged(log_, "box:"));
  EXPECT_EQ(terminator_.ends, 0);
}

// The system menu's Close during a drag: the drag goes with the window, and no exit sequence runs. Alt+F4
// is pressed in the key table.
TEST_F(MainWindowTest, ACloseRequestDuringADragClosesAtOnce) {
  const HWND handle = window_->Handle();
  const HWND numbers = List(ListId::Numbers);
  SendMessageW(numbers, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  ASSERT_EQ(GetCapture(), numbers);
  PostMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(IsWindow(handle), FALSE);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_NE(GetCursor(), HandCursor());
  EXPECT_FALSE(Logged(log_, "box:"));
  EXPECT_EQ(terminator_.ends, 0);
}

// ---- Keys ------------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ShowingMakesTheWindowActiveWithTheKeysOnTheNumbers) {
  SetFocus(window_->ExitButton());
  SetForegroundWindow(GetDesktopWindow());
  window_->Show(SW_SHOWNORMAL);
  Pump();
  EXPECT_EQ(GetForegroundWindow(), window_->Handle());
  EXPECT_EQ(Focus(), List(ListId::Numbers));
  EXPECT_EQ(State().currentNumber, -1) << "no number is current before the first key";
}

// Right and Left judge the current number as a drop does: the same routine, sounds, box and score. After a
// right move the number now standing in its place is current, highlighted and judged by the next key.
struct MoveCase {
  std::string name;
  bool divisible;  // the current number
  WORD key;
  bool right;
};

class MoveKeyTest : public MainWindowTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveKeyTest, ArrowsSendTheCurrentNumber) {
  const auto at =
      std::find_if(State().numbers.begin() + 1, State().numbers.end() - 1,
                   [](const std::string& number) { return Divisible(number) == GetParam().divisible; });
  ASSERT_NE(at, State().numbers.end() - 1);
  const auto index = static_cast<int>(at - State().numbers.begin());
  const std::string moved = *at;
  const std::string next = *(at + 1);
  Key(VK_HOME);
  for (int i = 0; i < index; ++i) Key(VK_DOWN);
  ASSERT_EQ(Current(), moved);
  log_.clear();

  Key(GetParam().key);

  const bool toDivisible = GetParam().key == VK_RIGHT;
  const auto& target = toDivisible ? State().divisible : State().notDivisible;
  EXPECT_EQ(std::find(target.begin(), target.end(), moved) != target.end(), GetParam().right);
  EXPECT_EQ(Text(TextId::Score), GetParam().right ? "1" : "-3");
  EXPECT_EQ(Logged(log_, "box:Hai sbagliato|16|Hai perso 3 punti"), !GetParam().right);
  const std::string sound = GetParam().right ? texts::kLaserFile : texts::kExplosionFile;
  EXPECT_TRUE(std::any_of(log_.begin(), log_.end(),
                          [&](const std::string& entry) {
                            return entry.rfind("sound:", 0) == 0 && entry.size() >= sound.size() &&
                                   entry.compare(entry.size() - sound.size(), sound.size(), sound) == 0;
                          }))
      << "no " << sound;
  EXPECT_EQ(Current(), GetParam().right ? next : moved);
  EXPECT_EQ(Highlighted(), State().currentNumber);
  EXPECT_EQ(Focus(), List(ListId::Numbers)) << "the keys did not come back to the numbers after the move";
  ExpectControlsMirrorTheGame();
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveKeyTest,
                         ::testing::Values(MoveCase{"divisible_right", true, VK_RIGHT, true},
                                           MoveCase{"not_divisible_left", false, VK_LEFT, true},
                                           MoveCase{"not_divisible_right", false, VK_RIGHT, false},
                                           MoveCase{"divisible_left", true, VK_LEFT, false}),
                         vellatro::testing::CaseName{});

// A wrong move's box takes the keys; once it is answered they are on the number list again, and the next
// arrow reaches it.
TEST_F(MainWindowTest, TheKeysComeBackToTheNumbersWhenABoxCloses) {
  Key(VK_HOME);
  while (Divisible(Current())) Key(VK_DOWN);
  // The game's own box, owned by the window, answered as a player would.
  dialogs_.whileOpen = [this](const std::string& prompt) {
    Win32Dialogs boxes(texts::kAppTitle);
    boxes.SetOwner(window_->Handle());
    boxes.MessageBox(prompt, BoxStyle::Critical, texts::kWrongTitle);
  };
  HWND focusInBox = nullptr;
  testing::BoxPlayer player([&](HWND box) {
    focusInBox = GetFocus();
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Key(VK_RIGHT);
  ASSERT_TRUE(player.Acted());
  EXPECT_NE(GetAncestor(focusInBox, GA_ROOT), window_->Handle()) << "the box did not have the keys";
  EXPECT_EQ(GetActiveWindow(), window_->Handle());
  EXPECT_EQ(Focus(), List(ListId::Numbers));
  const int current = State().currentNumber;
  Key(VK_DOWN);
  EXPECT_EQ(State().currentNumber, current + 1);
}

// A click on "Nuovi numeri" while Exit has the keys: the new numbers have them afterwards, not Exit, so that
// the next Return cannot end the game.
TEST_F(MainWindowTest, AClickOnNewNumbersGivesTheKeysToTheNumbers) {
  EmptyTheNumbers();
  SetFocus(window_->ExitButton());
  RECT button{};
  GetWindowRect(window_->NewNumbersButton(), &button);
  SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  INPUT click[2]{};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2U);
  Pump();
  EXPECT_FALSE(State().numbers.empty()) << "the click did not reach the button";
  EXPECT_EQ(Focus(), List(ListId::Numbers));
  Key(VK_RETURN);
  EXPECT_FALSE(Logged(log_, "box:")) << "Return pressed Exit";
}

// Time runs out with a number held by the mouse: the farewell box takes the keys and the mouse, so its
// release over a list judges nothing and the record holds the score from before it; the box closes with
// Enter, and no hand is left on the pointer.
TEST_F(MainWindowTest, ADragEndsWhenTheClockRunsOut) {
  Key(VK_HOME);
  while (!Divisible(Current())) Key(VK_DOWN);
  Key(VK_RIGHT);
  ASSERT_EQ(Text(TextId::Score), "1");
  while (!Divisible(Current())) Key(VK_DOWN);
  const HWND numbers = List(ListId::Numbers);
  const auto index = static_cast<WPARAM>(State().currentNumber);
  SendMessageW(numbers, LB_SETTOPINDEX, index, 0);
  RECT item{};
  SendMessageW(numbers, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  POINT press{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(numbers, &press);
  SetCursorPos(press.x, press.y);
  INPUT button{};
  button.type = INPUT_MOUSE;
  button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ASSERT_EQ(SendInput(1, &button, sizeof(INPUT)), 1U);
  Pump();
  ASSERT_EQ(GetCapture(), numbers) << "no drag";

  HWND captureInBox = numbers;
  bool handInBox = true;
  int boxes = 0;
  UseRealBoxes([&](HWND box) {
    if (++boxes > 1) {
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return;
    }
    captureInBox = GetCapture();
    handInBox = GetCursor() == HandCursor();
    // The button let go over the divisible list, then Enter for the box.
    RECT target{};
    GetWindowRect(List(ListId::Divisible), &target);
    SetCursorPos((target.left + target.right) / 2, (target.top + target.bottom) / 2);
    button.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    testing::Send({button, testing::KeyInput(VK_RETURN, false), testing::KeyInput(VK_RETURN, true)});
  });
  while (!State().exiting) SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);

  EXPECT_EQ(captureInBox, nullptr) << "the number list kept the mouse over the farewell";
  EXPECT_FALSE(handInBox);
  EXPECT_TRUE(Logged(log_, "box:Ciao a presto. Ore 0"));
  EXPECT_EQ(terminator_.ends, 1) << "the farewell did not close";
  EXPECT_EQ(Text(TextId::Score), "1");
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_NE(GetCursor(), HandCursor());
  std::ifstream stored(record_ / "aparidrop.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "1\r\n");
}

// Wine lets the number list's capture go as the box disables the window, so the test above passes there
// either way; the window does not count on it, and ends the drag as it hears that a box is opening.
TEST_F(MainWindowTest, ABoxOpeningEndsTheDragFirst) {
  const HWND numbers = List(ListId::Numbers);
  SendMessageW(numbers, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  ASSERT_EQ(GetCapture(), numbers);
  window_->BoxOpening();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_NE(GetCursor(), HandCursor());
  window_->BoxClosed();
}

// ---- Mouse presses -------------------------------------------------------------------------------------

// Below the last number the list box reports the last one as outside: no number is pressed, so the current
// one stays current and is the one dragged.
TEST_F(MainWindowTest, APressBelowTheLastNumberPressesNone) {
  KeepNumbers(3);
  Key(VK_HOME);
  const std::string first = Current();
  const HWND numbers = List(ListId::Numbers);
  RECT last{};
  SendMessageW(numbers, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last));
  RECT area{};
  GetClientRect(numbers, &area);
  ASSERT_LT(last.bottom + 20, area.bottom) << "no room below the last number";

  SendMessageW(numbers, WM_LBUTTONDOWN, 0, MAKELPARAM(last.left + 10, last.bottom + 10));
  EXPECT_EQ(GetCapture(), numbers);
  EXPECT_EQ(State().currentNumber, 0);
  EXPECT_EQ(Highlighted(), 0);
  RECT target{};
  const HWND list = List(Divisible(first) ? ListId::Divisible : ListId::NotDivisible);
  GetClientRect(list, &target);
  const POINT over = InNumbers(list, POINT{target.right / 2, target.bottom / 2});
  SendMessageW(numbers, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(State().numbers.size(), 2U);
  EXPECT_EQ(std::find(State().numbers.begin(), State().numbers.end(), first), State().numbers.end())
      << "another number than the current one was dropped";
  ExpectControlsMirrorTheGame();
}

// A double-click is one press: its second click neither drags the number now under the pointer nor deals
// again. On the empty list the first click deals a batch, and the second lands on its first number.
TEST_F(MainWindowTest, ADoubleClickIsOnePress) {
  EmptyTheNumbers();
  const HWND numbers = List(ListId::Numbers);
  const LPARAM at = MAKELPARAM(20, 20);
  SendMessageW(numbers, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(numbers, WM_LBUTTONUP, 0, at);
  const std::size_t batch = State().numbers.size();
  ASSERT_GT(batch, 0U);
  SendMessageW(numbers, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  EXPECT_EQ(GetCapture(), nullptr) << "the second click started a drag";
  EXPECT_EQ(State().currentNumber, -1);
  SendMessageW(numbers, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(State().numbers.size(), batch);
  ExpectControlsMirrorTheGame();
}

// ---- Screen reader and touch ---------------------------------------------------------------------------

TEST_F(MainWindowTest, EveryControlHasAnItalianNameForScreenReaders) {
  const auto annotation = [&](HWND control) {
    const auto found = access_.annotations.find(control);
    return found != access_.annotations.end() ? found->second : std::pair<std::string, std::string>{"?", "?"};
  };
  using Names = std::pair<std::string, std::string>;
  EXPECT_EQ(annotation(List(ListId::Numbers)), Names("Numeri da smistare", texts::kNumbersKeys));
  EXPECT_EQ(annotation(List(ListId::Divisible)), Names("Numeri divisibili per 3", ""));
  EXPECT_EQ(annotation(List(ListId::NotDivisible)), Names("Numeri non divisibili per 3", ""));
  EXPECT_EQ(annotation(window_->ExitButton()), Names("Exit, esci dal gioco", layout::kExitTooltip));
  EXPECT_EQ(annotation(window_->NewNumbersButton()), Names("Nuovi numeri", ""));
  // A label's name is its text; one showing a text of the game says in its description what it is.
  EXPECT_EQ(annotation(window_->TextHandle(TextId::Clock)), Names("", "Tempo restante"));
  EXPECT_EQ(annotation(window_->TextHandle(TextId::Score)), Names("", "Punti realizzati"));
  EXPECT_EQ(annotation(window_->TextHandle(TextId::PlayerName)), Names("", "Sfidante attuale"));
  EXPECT_EQ(annotation(window_->TextHandle(TextId::RecordHolder)), Names("", "Chi ha il record"));
  EXPECT_EQ(annotation(window_->TextHandle(TextId::RecordScore)), Names("", "Punti del record"));
}

TEST_F(MainWindowTest, MovesAndTheClockAreAnnounced) {
  Key(VK_HOME);
  while (!Divisible(Current())) Key(VK_DOWN);
  Key(VK_RIGHT);
  while (Divisible(Current())) Key(VK_DOWN);
  Key(VK_RIGHT);
  for (int second = 0; second < 60; ++second)
    SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);
  const std::vector<std::pair<HWND, std::string>> expected{{window_->Handle(), "Giusto, ora hai 1 punto"},
                                                           {window_->Handle(), "Ora hai -2 punti"},
                                                           {window_->Handle(), "Mancano 4 minuti"}};
  EXPECT_EQ(access_.announcements, expected);
}

// A box left open while the clock passes 01:00 and 00:30: once it closes the child hears the score, then
// only where the clock stands now, not each line that came and went behind the box.
TEST_F(MainWindowTest, AnnouncementsWaitForTheBoxAndOnlyTheLatestTimeIsSaid) {
  for (int second = 0; second < 239; ++second)
    SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);
  ASSERT_EQ(Text(TextId::Clock), "00:01:01");
  Key(VK_HOME);
  while (!Divisible(Current())) Key(VK_DOWN);
  access_.announcements.clear();
  std::vector<std::pair<HWND, std::string>> saidWhileOpen;
  UseRealBoxes([&](HWND box) {
    // The clock runs on while the box waits.
    for (int second = 0; second < 31; ++second)
      SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);
    saidWhileOpen = access_.announcements;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Key(VK_LEFT);
  ASSERT_EQ(answerer_->Acted(), 1);
  EXPECT_EQ(Text(TextId::Clock), "00:00:30");
  EXPECT_TRUE(saidWhileOpen.empty()) << "said over the box: " << saidWhileOpen.front().second;
  const std::vector<std::pair<HWND, std::string>> expected{{window_->Handle(), "Ora hai -3 punti"},
                                                           {window_->Handle(), "Mancano 30 secondi"}};
  EXPECT_EQ(access_.announcements, expected);
}

// In the background the game says nothing; the latest line waits for the child to come back.
TEST_F(MainWindowTest, AnnouncementsWaitWhileTheWindowIsInTheBackground) {
  const HWND other = CreateWindowExW(0, L"STATIC", L"altro", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  SetActiveWindow(other);
  Pump();
  ASSERT_NE(GetActiveWindow(), window_->Handle());
  for (int second = 0; second < 120; ++second)
    SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);
  EXPECT_TRUE(access_.announcements.empty())
      << "said in the background: " << access_.announcements.front().second;
  SetForegroundWindow(window_->Handle());
  SetActiveWindow(window_->Handle());
  Pump();
  const std::vector<std::pair<HWND, std::string>> expected{{window_->Handle(), "Mancano 3 minuti"}};
  EXPECT_EQ(access_.announcements, expected);
  DestroyWindow(other);
}

// What a screen reader hears from the window, in order: the list items' focus and selection events and
// the announcements.
struct Heard {
  const testing::AccessRequests* access = nullptr;
  std::size_t said = 0;  // the announcements taken so far
  std::vector<std::string> lines;

  void TakeAnnouncements() {
    for (; said < access->announcements.size(); ++said)
      lines.push_back("said " + access->announcements[said].second);
  }
};
Heard* heard = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (heard == nullptr || object != OBJID_CLIENT || child == CHILDID_SELF) return;
  heard->TakeAnnouncements();
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  heard->lines.push_back(std::string(event == EVENT_OBJECT_FOCUS ? "focus " : "selection ") +
                         FromWide(className) + " " + std::to_string(child));
}

// The current number is told as the focused, selected item of the list, as a list box tells its own
// keys; after a right move the new current number comes before the score, which would otherwise be cut.
TEST_F(MainWindowTest, TheCurrentNumberIsToldBeforeTheScore) {
  Heard events{&access_, 0, {}};
  heard = &events;
  const HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION, GetModuleHandleW(nullptr), OnWinEvent,
                      GetCurrentProcessId(), GetCurrentThreadId(), WINEVENT_INCONTEXT);
  ASSERT_NE(hook, nullptr);
  Key(VK_HOME);
  Key(VK_DOWN);
  const std::vector<std::string> chosen = events.lines;
  while (!Divisible(Current())) Key(VK_DOWN);
  const int moved = State().currentNumber;
  events.lines.clear();
  Key(VK_RIGHT);
  events.TakeAnnouncements();
  UnhookWinEvent(hook);
  heard = nullptr;
  EXPECT_EQ(chosen, (std::vector<std::string>{"focus ListBox 1", "selection ListBox 1", "focus ListBox 2",
                                              "selection ListBox 2"}));
  ASSERT_EQ(State().currentNumber, moved);
  const std::string item = "ListBox " + std::to_string(moved + 1);
  EXPECT_EQ(events.lines,
            (std::vector<std::string>{"focus " + item, "selection " + item, "said Giusto, ora hai 1 punto"}));
}

TEST_F(MainWindowTest, AFingerOnTheNumbersDragsInsteadOfHoldingOrPanning) {
  for (const HWND control : {window_->Handle(), List(ListId::Numbers)}) {
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(control, kTabletPenServiceProperty)),
              kTabletDisablePressAndHold);
  }
  EXPECT_EQ(access_.panningOff, std::vector<HWND>{List(ListId::Numbers)});
}

}  // namespace
}  // namespace vellatro::win32
