// The Win32 window on a real game with fake services: its controls show exactly what the game holds, and
// its mouse, timer, button and close events run the game's routines.

#include "window/win32/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/game.h"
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

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::DrainMessages();
    record_ =
        std::filesystem::temp_directory_path() / ("vellatro-window-" + std::to_string(GetCurrentProcessId()));
    folders_.recordFolder = FromWide(record_.wstring());
    window_ = std::make_unique<MainWindow>(GetModuleHandleW(nullptr));
    game_ = std::make_unique<Game>(
        Services{dialogs_, sound_, random_, timer_, calendar_, folders_, terminator_, files_}, *window_);
    window_->Attach(*game_);
    dialogs_.typedName = "Ada";
    game_->StartGame();
    window_->Show(SW_SHOWNOACTIVATE);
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

  // Where a point of a control lies in the number list's client coordinates, as a captured drag reports it.
  POINT InNumbers(HWND control, POINT inControl) const {
    MapWindowPoints(control, List(ListId::Numbers), &inControl, 1);
    return inControl;
  }

  std::filesystem::path record_;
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

}  // namespace
}  // namespace vellatro::win32
