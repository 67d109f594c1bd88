// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 window on a real game with fake services: its controls show exactly what the game holds, and
// its mouse, key, timer, button and close events run the game's routines. What it asks of Windows for
// screen readers and touch is recorded: Wine runs no screen reader and has no touch screen.

#include "window/win32/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "core/texts.h"
#include "platform/win32/access_win32.h"
#include "platform/win32/file_store_win32.h"
#include "platform/win32/services_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#include "tests/support/case_name.h"
#include "tests/support/fakes.h"
#include "tests/win32/box_player.h"
#include "window/win32/layout.h"
#include "window/win32/resource.h"

namespace vellatro::win32 {
namespace {

using vellatro::testing::PrintTo;

using testing::TextOf;
using vellatro::testing::Log;

std::vector<std::string> Items(HWND list) {
  std::vector<std::string> items;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)),
                      L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    items.push_back(FromWide(text));
  }
  return items;
}

// The hand picture of the executable's resources, the same handle the window loaded.
HCURSOR HandCursor() {
  return static_cast<HCURSOR>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_MANO), IMAGE_CURSOR,
                                         0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

bool Logged(const Log& log, const std::string& prefix) {
  return std::any_of(log.begin(), log.end(),
                     [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
}

// What the window asked of Windows' screen reader and touch services.
struct AccessRequests {
  std::map<HWND, std::pair<std::string, std::string>> annotations;  // name, description
  std::vector<std::pair<HWND, std::string>> announcements;
  std::vector<HWND> panningOff;
};

class RecordingAccess final : public Access {
 public:
  explicit RecordingAccess(AccessRequests& requests) : requests_(requests) {}
  void Annotate(HWND control, const std::wstring& name, const std::wstring& description) override {
    requests_.annotations[control] = {FromWide(name), FromWide(description)};
  }
  void Announce(HWND window, const std::wstring& text) override {
    requests_.announcements.emplace_back(window, FromWide(text));
  }
  void TurnOffPanning(HWND control) override { requests_.panningOff.push_back(control); }

 private:
  AccessRequests& requests_;
};

bool ExtendedKey(WORD key) {
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_HOME ||
         key == VK_END || key == VK_PRIOR || key == VK_NEXT;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::DrainMessages();
    record_ =
        std::filesystem::temp_directory_path() / ("vellatro-window-" + std::to_string(GetCurrentProcessId()));
    folders_.recordFolder = FromWide(record_.wstring());
    window_ =
        std::make_unique<MainWindow>(GetModuleHandleW(nullptr), std::make_unique<RecordingAccess>(access_));
    game_ = std::make_unique<Game>(
        Services{dialogs_, sound_, random_, timer_, calendar_, folders_, terminator_, files_}, *window_);
    window_->Attach(*game_);
    dialogs_.typedName = "Ada";
    game_->StartGame();
    window_->Show(SW_SHOWNORMAL);
    Pump();
    log_.clear();
  }
  void TearDown() override {
    game_.reset();
    window_.reset();
    testing::DrainMessages();  // the window's end posted a quit message
    std::error_code ignored;
    std::filesystem::remove_all(record_, ignored);
  }

  HWND List(ListId list) const { return window_->ListHandle(list); }
  std::string Text(TextId id) const { return TextOf(window_->TextHandle(id)); }
  const GameState& State() const { return game_->State(); }

  void ExpectControlsMirrorTheGame() const {
    EXPECT_EQ(Items(List(ListId::Numbers)), State().numbers);
    EXPECT_EQ(Items(List(ListId::Divisible)), State().divisible);
    EXPECT_EQ(Items(List(ListId::NotDivisible)), State().notDivisible);
    EXPECT_EQ(Text(TextId::Score), State().scoreText);
    EXPECT_EQ(Text(TextId::Clock), State().clockText);
    EXPECT_EQ(Text(TextId::PlayerName), State().playerName);
    EXPECT_EQ(IsWindowVisible(window_->NewNumbersButton()) != FALSE, State().newNumbersOffered);
  }

  // Runs what is queued as the game's message loop does.
  void Pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      if (message.message == WM_QUIT || window_->PreTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // A key pressed and let go on the real keyboard, with Alt held when asked, then the loop run.
  void Key(WORD key, bool alt = false) {
    std::vector<INPUT> strokes;
    const auto stroke = [&](WORD virtualKey, bool up) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = virtualKey;
      input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
      input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0U) | (ExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0U);
      strokes.push_back(input);
    };
    if (alt) stroke(VK_MENU, false);
    stroke(key, false);
    stroke(key, true);
    if (alt) stroke(VK_MENU, true);
    ASSERT_EQ(SendInput(static_cast<UINT>(strokes.size()), strokes.data(), sizeof(INPUT)), strokes.size());
    Pump();
  }

  HWND Focus() const { return GetFocus(); }
  int Highlighted() const {
    return static_cast<int>(SendMessageW(List(ListId::Numbers), LB_GETCURSEL, 0, 0));
  }
  static bool Divisible(const std::string& number) { return std::stoi(number) % 3 == 0; }
  std::string Current() const { return State().numbers.at(static_cast<std::size_t>(State().currentNumber)); }
  // Numbers moved the right way through the game itself until `left` remain.
  void KeepNumbers(std::size_t left) {
    game_->PressKey(NumberKey::Home, 1);
    while (State().numbers.size() > left)
      game_->PressKey(Divisible(Current()) ? NumberKey::Right : NumberKey::Left, 1);
  }
  // The number list emptied, and the tick that offers "Nuovi numeri".
  void EmptyTheNumbers() {
    KeepNumbers(0);
    SendMessageW(window_->Handle(), WM_TIMER, Win32TickTimer::TimerId(), 0);
    log_.clear();
  }

  // Where a point of a control lies in the number list's client coordinates, as a captured drag reports it.
  POINT InNumbers(HWND control, POINT inControl) const {
    MapWindowPoints(control, List(ListId::Numbers), &inControl, 1);
    return inControl;
  }

  std::filesystem::path record_;
  AccessRequests access_;
  Log log_;
  vellatro::testing::FakeDialogs dialogs_{log_};
  vellatro::testing::FakeSound sound_{log_};
  vellatro::testing::FakeRandom random_{log_};
  vellatro::testing::FakeTimer timer_{log_};
  vellatro::testing::FakeCalendar calendar_;
  vellatro::testing::FakeFolders folders_;
  vellatro::testing::FakeTerminator terminator_{log_};
  Win32FileStore files_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Game> game_;
};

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
  Win32Dialogs dialogs;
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

// Keys that choose the current number: from where it stood, each key makes another current, and the list's
// highlight is always that number.
enum class Current { None, First, Third, Last, PageDownFromTop };

struct ChoosingCase {
  std::string name;
  std::vector<WORD> keys;
  Current current;
};

class ChoosingKeyTest : public MainWindowTest, public ::testing::WithParamInterface<ChoosingCase> {};

TEST_P(ChoosingKeyTest, KeysChooseTheNumberTheGameJudges) {
  for (const WORD key : GetParam().keys) {
    Key(key);
    EXPECT_EQ(Highlighted(), State().currentNumber) << "the highlight and the judged number differ";
  }
  const auto count = static_cast<int>(State().numbers.size());
  RECT area{};
  GetClientRect(List(ListId::Numbers), &area);
  const auto row = static_cast<int>(SendMessageW(List(ListId::Numbers), LB_GETITEMHEIGHT, 0, 0));
  int expected = -1;
  switch (GetParam().current) {
    case Current::None:
      break;
    case Current::First:
      expected = 0;
      break;
    case Current::Third:
      expected = 2;
      break;
    case Current::Last:
      expected = count - 1;
      break;
    case Current::PageDownFromTop:  // the last whole row shown becomes the current one
      expected = area.bottom / row - 1;
      break;
  }
  EXPECT_EQ(State().currentNumber, expected);
  EXPECT_EQ(Focus(), List(ListId::Numbers));
  EXPECT_EQ(Text(TextId::Score), "0");
  ExpectControlsMirrorTheGame();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChoosingKeyTest,
    ::testing::Values(ChoosingCase{"first_down_makes_the_first_current", {VK_DOWN}, Current::First},
                      ChoosingCase{"first_up_makes_the_first_current", {VK_UP}, Current::First},
                      ChoosingCase{"down_three_times", {VK_DOWN, VK_DOWN, VK_DOWN}, Current::Third},
                      ChoosingCase{"up_after_down", {VK_DOWN, VK_DOWN, VK_UP}, Current::First},
                      ChoosingCase{"end", {VK_DOWN, VK_END}, Current::Last},
                      // The first key only makes the first number current, whichever it is.
                      ChoosingCase{"first_end_makes_the_first_current", {VK_END}, Current::First},
                      ChoosingCase{"down_at_the_end_stays", {VK_DOWN, VK_END, VK_DOWN}, Current::Last},
                      ChoosingCase{"home", {VK_DOWN, VK_END, VK_HOME}, Current::First},
                      ChoosingCase{"page_down", {VK_HOME, VK_NEXT}, Current::PageDownFromTop},
                      ChoosingCase{"page_up", {VK_HOME, VK_NEXT, VK_PRIOR}, Current::First},
                      // The list box alone would take Left and Right for Up and Down, and a typed digit
                      // for a jump to a number starting with it.
                      ChoosingCase{"left_and_right_with_none_current", {VK_RIGHT, VK_LEFT}, Current::None},
                      ChoosingCase{"typed_digits_jump_nowhere", {'3', '4', VK_NUMPAD3}, Current::None},
                      ChoosingCase{"typed_digits_after_a_choice", {VK_DOWN, '3', '4'}, Current::First}),
    vellatro::testing::CaseName{});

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

// On an empty number list Return and Space deal a new batch, as a press on it does; "Nuovi numeri" goes.
class BatchKeyTest : public MainWindowTest, public ::testing::WithParamInterface<WORD> {};

TEST_P(BatchKeyTest, ReturnOrSpaceOnTheEmptyListDealsOneBatch) {
  const std::size_t batch = State().numbers.size();
  Key(GetParam());
  EXPECT_EQ(State().numbers.size(), batch) << "a key dealt numbers onto a full list";
  EmptyTheNumbers();
  ASSERT_TRUE(IsWindowVisible(window_->NewNumbersButton()));
  Key(GetParam());
  EXPECT_EQ(State().numbers.size(), batch);
  EXPECT_FALSE(State().newNumbersOffered);
  EXPECT_EQ(Focus(), List(ListId::Numbers));
  ExpectControlsMirrorTheGame();
}

INSTANTIATE_TEST_SUITE_P(Keys, BatchKeyTest, ::testing::Values(VK_RETURN, VK_SPACE),
                         [](const ::testing::TestParamInfo<WORD>& key) {
                           return std::string(key.param == VK_RETURN ? "Return" : "Space");
                         });

TEST_F(MainWindowTest, TabGoesRoundTheNumbersAndTheShownButtons) {
  ASSERT_EQ(Focus(), List(ListId::Numbers));
  Key(VK_TAB);
  EXPECT_EQ(Focus(), window_->ExitButton());
  Key(VK_TAB);
  EXPECT_EQ(Focus(), List(ListId::Numbers)) << "the hidden button or a target list took the keys";
  EmptyTheNumbers();
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(Focus(), window_->NewNumbersButton());
  Key(VK_TAB);
  EXPECT_EQ(Focus(), List(ListId::Numbers));
}

// Return or Space on the focused "Nuovi numeri": a batch, and the keys back on the numbers.
class NewNumbersKeyTest : public MainWindowTest, public ::testing::WithParamInterface<WORD> {};

TEST_P(NewNumbersKeyTest, PressesTheFocusedButton) {
  EmptyTheNumbers();
  SetFocus(window_->NewNumbersButton());
  Key(GetParam());
  EXPECT_FALSE(State().numbers.empty());
  EXPECT_FALSE(IsWindowVisible(window_->NewNumbersButton()));
  EXPECT_EQ(Focus(), List(ListId::Numbers));
  EXPECT_FALSE(Logged(log_, "box:")) << "the key pressed Exit";
}

INSTANTIATE_TEST_SUITE_P(Keys, NewNumbersKeyTest, ::testing::Values(VK_RETURN, VK_SPACE),
                         [](const ::testing::TestParamInfo<WORD>& key) {
                           return std::string(key.param == VK_RETURN ? "Return" : "Space");
                         });

// Return or Space on the focused Exit, and Alt+X wherever the keys are: the exit sequence.
struct ExitKeyCase {
  std::string name;
  bool onExit;  // the keys on Exit first, else on the numbers
  WORD key;
  bool alt;
};

class ExitKeyTest : public MainWindowTest, public ::testing::WithParamInterface<ExitKeyCase> {};

TEST_P(ExitKeyTest, RunsTheExitSequence) {
  if (GetParam().onExit) SetFocus(window_->ExitButton());
  testing::BoxPlayer player([](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
  Key(GetParam().key, GetParam().alt);
  EXPECT_TRUE(Logged(log_, "box:Ciao a presto. Ore "));
  EXPECT_EQ(terminator_.ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, ExitKeyTest,
                         ::testing::Values(ExitKeyCase{"return_on_exit", true, VK_RETURN, false},
                                           ExitKeyCase{"space_on_exit", true, VK_SPACE, false},
                                           ExitKeyCase{"alt_x_on_the_numbers", false, 'X', true},
                                           ExitKeyCase{"alt_x_on_exit", true, 'X', true}),
                         vellatro::testing::CaseName{});

TEST_F(MainWindowTest, KeysDoNothingDuringADrag) {
  Key(VK_DOWN);
  const std::vector<std::string> before = State().numbers;
  SendMessageW(List(ListId::Numbers), WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  ASSERT_EQ(GetCapture(), List(ListId::Numbers));
  for (const WORD key : std::vector<WORD>{VK_RIGHT, VK_LEFT, VK_DOWN, VK_END, VK_TAB}) Key(key);
  Key('X', true);
  EXPECT_EQ(State().numbers, before);
  EXPECT_EQ(State().currentNumber, 0);
  EXPECT_EQ(Focus(), List(ListId::Numbers));
  EXPECT_FALSE(Logged(log_, "box:"));
  EXPECT_EQ(GetCapture(), List(ListId::Numbers)) << "a key ended the drag";
  SendMessageW(List(ListId::Numbers), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCapture(), nullptr);
}

// A wrong move's box takes the keys; once it is answered they are on the number list again, and the next
// arrow reaches it.
TEST_F(MainWindowTest, TheKeysComeBackToTheNumbersWhenABoxCloses) {
  Key(VK_HOME);
  while (Divisible(Current())) Key(VK_DOWN);
  // The game's own box, owned by the window, answered as a player would.
  dialogs_.whileOpen = [this](const std::string& prompt) {
    Win32Dialogs boxes;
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
  EXPECT_EQ(annotation(window_->ExitButton()), Names("Esci dal gioco", layout::kExitTooltip));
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

TEST_F(MainWindowTest, AFingerOnTheNumbersDragsInsteadOfHoldingOrPanning) {
  for (const HWND control : {window_->Handle(), List(ListId::Numbers)}) {
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(control, kTabletPenServiceProperty)),
              kTabletDisablePressAndHold);
  }
  EXPECT_EQ(access_.panningOff, std::vector<HWND>{List(ListId::Numbers)});
}

}  // namespace
}  // namespace vellatro::win32
