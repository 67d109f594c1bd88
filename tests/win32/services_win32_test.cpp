// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows services as the game uses them: real boxes answered by a player, the folders, the tick timer.

#include "platform/win32/services_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#include "tests/support/case_name.h"
#include "tests/win32/box_player.h"

namespace vellatro::win32 {
namespace {

using vellatro::testing::PrintTo;

using testing::BoxPlayer;
using testing::Children;
using testing::TextOf;

// Tests the Win32 dialog, folder and tick-timer services against real windows. Each dialog test
// gives BoxPlayer a callback that reads the box it is handed, records what it finds in locals
// captured by reference, and answers the box so the blocking Win32Dialogs call can return. The
// test then checks what was recorded and what the call returned. Each parameterised suite pairs a
// case struct with an empty fixture and names its cases through CaseName. The timer tests pump a
// message-only window's queue with TickTimes and compare when each tick arrived against multiples
// of 999 ms.
struct MessageCase {
  std::string name;
  BoxStyle style;
  bool stopIcon;
  std::string title;  // empty: none given
  std::string shownTitle;
};

class MessageBoxTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageBoxTest, ShowsPromptAndTitleWithOkAloneAndTheStyleIcon) {
  std::string title;
  std::vector<std::string> texts;
  std::size_t buttons = 0;
  bool stopIcon = false;
  // The callback runs while the box is open, so everything it captures is read only after
  // MessageBox has returned.
  BoxPlayer player([&](HWND box) {
    title = TextOf(box);
    buttons = Children(box, L"Button").size();
    for (const HWND label : Children(box, L"Static")) {
      texts.push_back(TextOf(label));
      const auto icon = reinterpret_cast<HICON>(SendMessageW(label, STM_GETICON, 0, 0));
      // stopIcon becomes true only if some label's icon is the shared system hand icon; the null
      // check keeps a label without an icon from counting.
      stopIcon = stopIcon || (icon != nullptr && icon == LoadIconW(nullptr, IDI_HAND));
    }
    // Posting IDOK closes the box as the OK button would; a modal box left unanswered would keep
    // MessageBox from returning.
    SendMessageW(box, WM_COMMAND, IDOK, 0);
  });

  Win32Dialogs dialogs("Vellatro");
  dialogs.MessageBox("Hai sbagliato", GetParam().style, GetParam().title);

  // If the callback never ran, every captured value still holds its initial value, so this is
  // checked before the field comparisons.
  ASSERT_TRUE(player.Acted()) << "no box showed";
  EXPECT_EQ(title, GetParam().shownTitle);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hai sbagliato"), texts.end());
  EXPECT_EQ(buttons, 1U);
  EXPECT_EQ(stopIcon, GetParam().stopIcon);
}

// The third case passes an empty title and expects the caption to show the name given to the
// Win32Dialogs constructor.
INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxTest,
                         ::testing::Values(MessageCase{"style_0_plain", BoxStyle::Plain, false,
                                                       "Hai perso 3 punti", "Hai perso 3 punti"},
                                           MessageCase{"style_16_critical", BoxStyle::Critical, true,
                                                       "Hai perso 3 punti", "Hai perso 3 punti"},
                                           // As on Linux: never an empty caption.
                                           MessageCase{"no_title_gives_the_application_title",
                                                       BoxStyle::Plain, false, "", "Vellatro"}),
                         vellatro::testing::CaseName{});

// A box sizes itself from its prompt; the farewell's date in the title is longer, and must not be cut.
TEST(MessageBoxWidthTest, HoldsTheWholeTitleBesideTheCaptionButtons) {
  // width is the box's outer width; needed is the measured title text plus room for the caption's
  // icon and buttons.
  int width = 0;
  int needed = 0;
  std::string prompt;
  BoxPlayer player([&](HWND box) {
    RECT outer{};
    GetWindowRect(box, &outer);
    width = outer.right - outer.left;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // The title is measured in the caption font from the non-client metrics. The font is selected
    // into the box's DC, measured, and the previous object is reselected before the font is
    // deleted, because a font still selected in a DC should not be deleted. 15 is the character
    // count of the wide title.
    const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const HDC dc = GetDC(box);
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"Data 13/12/2026", 15, &extent);
    SelectObject(dc, previous);
    ReleaseDC(box, dc);
    DeleteObject(font);
    // The title, the icon and the close, maximise and minimise buttons of a caption.
    needed = extent.cx + 4 * GetSystemMetrics(SM_CXSIZE);
    for (const HWND label : Children(box, L"Static")) {
      // Labels with no text, such as an icon label, are skipped, so prompt keeps the last label
      // that does have text.
      if (!TextOf(label).empty()) prompt = TextOf(label);
    }
    SendMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Win32Dialogs dialogs("Vellatro");
  dialogs.MessageBox("Ciao a presto. Ore 287", BoxStyle::Plain, "Data 13/12/2026");
  ASSERT_TRUE(player.Acted()) << "no box showed";
  EXPECT_GE(width, needed);
  EXPECT_EQ(prompt, "Ciao a presto. Ore 287");
}

// CloseBox closes the box from its system menu, the same way the title-bar close button does,
// rather than with a button.
enum class Answer { Ok, Cancel, CloseBox };

struct InputCase {
  std::string name;
  std::string typed;
  Answer answer;
  std::string expected;
};

class InputBoxTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputBoxTest, ReturnsWhatWasTypedOnlyOnOk) {
  std::string title;
  std::vector<std::string> texts;
  BoxPlayer player([&](HWND box) {
    title = TextOf(box);
    for (const HWND label : Children(box, L"Static")) texts.push_back(TextOf(label));
    const std::vector<HWND> edits = Children(box, L"Edit");
    // The typed text is converted to UTF-16 for the Edit control. If the box has no Edit control,
    // nothing is typed and the Ada cases would fail.
    if (!edits.empty()) SetWindowTextW(edits.front(), ToWide(GetParam().typed).c_str());
    switch (GetParam().answer) {
      case Answer::Ok:
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        break;
      case Answer::Cancel:
        SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
        break;
      case Answer::CloseBox:
        // SC_CLOSE takes the system close path, which is separate from the IDCANCEL button, so
        // both have to give an empty answer.
        SendMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
  });

  Win32Dialogs dialogs("Vellatro");
  const std::string answer = dialogs.InputBox("Come ti chiami?");

  ASSERT_TRUE(player.Acted()) << "no box showed";
  EXPECT_EQ(title, "Vellatro");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Come ti chiami?"), texts.end());
  EXPECT_EQ(answer, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, InputBoxTest,
                         ::testing::Values(InputCase{"ok_gives_the_name", "Ada", Answer::Ok, "Ada"},
                                           // The name goes through UTF-16 both ways.
                                           InputCase{"ok_gives_an_accented_name", "Zoè", Answer::Ok, "Zoè"},
                                           InputCase{"ok_with_nothing_typed", "", Answer::Ok, ""},
                                           InputCase{"cancel_gives_nothing", "Ada", Answer::Cancel, ""},
                                           InputCase{"closing_gives_nothing", "Ada", Answer::CloseBox, ""}),
                         vellatro::testing::CaseName{});

// What the owner is told of a box, each step with whether a box was on screen at that moment.
class WatchLog final : public BoxWatcher {
 public:
  void BoxOpening() override { steps.push_back("opening" + Shown()); }
  void BoxClosed() override { steps.push_back("closed" + Shown()); }
  std::vector<std::string> steps;

 private:
  // Scans the calling thread's windows for a visible one of the standard dialog class "#32770".
  // Returning FALSE stops the enumeration once one is found, and its handle is written through the
  // LPARAM. A class name that does not fit the 16-character buffer is cut short and so cannot
  // match.
  static std::string Shown() {
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
          wchar_t className[16] = {};
          GetClassNameW(window, className, 16);
          if (std::wstring(className) != L"#32770" || IsWindowVisible(window) == FALSE) return TRUE;
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    return box != nullptr ? " with a box shown" : "";
  }
};

// While a box is open its owner, the main window, takes no clicks: the routine that opened it waits. The
// owner is told before each box shows and once it has gone, so that it can end a drag before the box
// takes the mouse.
TEST(DialogsTest, BothBoxesDisableTheirOwnerAndTellItWhileOpen) {
  // A visible popup serves as the owner, so that its enabled state can be read from inside the box
  // callback.
  const HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                     nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  Win32Dialogs dialogs("Vellatro");
  WatchLog watch;
  dialogs.SetOwner(owner, &watch);
  std::vector<bool> enabledWhileOpen;
  const auto closeBox = [&](HWND box) {
    // This is recorded while the box is open, where the owner is expected to be disabled.
    enabledWhileOpen.push_back(IsWindowEnabled(owner) != FALSE);
    watch.steps.push_back("answered");
    SendMessageW(box, WM_COMMAND, IDOK, 0);
  };
  {
    // Each player lives in its own block, so its lifetime covers exactly one dialog call.
    BoxPlayer player(closeBox);
    dialogs.MessageBox("Ciao a presto. Ore 300", BoxStyle::Plain, "Data 1/1/2027");
  }
  {
    BoxPlayer player(closeBox);
    dialogs.InputBox("Come ti chiami?");
  }
  EXPECT_EQ(enabledWhileOpen, (std::vector<bool>{false, false}));
  // Once both boxes have closed, the owner must be enabled again.
  EXPECT_NE(IsWindowEnabled(owner), FALSE);
  // Neither "opening" nor "closed" may carry the " with a box shown" suffix: the owner is told
  // before the box becomes visible and after it has gone, with "answered" in between.
  const std::vector<std::string> perBox{"opening", "answered", "closed"};
  std::vector<std::string> expected = perBox;
  expected.insert(expected.end(), perBox.begin(), perBox.end());
  EXPECT_EQ(watch.steps, expected);
  DestroyWindow(owner);
}

// Returns the variable as a wide string. When the variable is unset, length is 0 and the result is
// empty.
std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return std::wstring(value, length);
}

TEST(FoldersTest, AppFolderHoldsTheRunningProgram) {
  Win32Folders folders;
  const std::string folder = folders.AppFolder();
  ASSERT_FALSE(folder.empty());
  // No trailing backslash is kept, so callers can append "\\name" directly.
  EXPECT_NE(folder.back(), '\\');
  // The running test program's own file must exist in the returned folder.
  EXPECT_NE(GetFileAttributesW(ToWide(folder + "\\vellatro_win32_tests.exe").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST(FoldersTest, RecordFolderIsVellatroInTheRoamingApplicationData) {
  const std::wstring appData = Environment(L"APPDATA");
  ASSERT_FALSE(appData.empty());
  Win32Folders folders;
  EXPECT_EQ(folders.RecordFolder(), FromWide(appData) + "\\Vellatro");
}

// Pumps the thread's messages for the given time and returns when each tick arrived, in milliseconds.
std::vector<ULONGLONG> TickTimes(HWND window, DWORD milliseconds) {
  // ticks holds the arrival times, measured from start.
  std::vector<ULONGLONG> ticks;
  const ULONGLONG start = GetTickCount64();
  for (ULONGLONG now = start; now - start < milliseconds; now = GetTickCount64()) {
    // Blocks until any input arrives or the remaining time runs out; for example, at 1000 ms
    // elapsed of 2200 it waits at most 1200 ms.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds - (now - start)),
                              QS_ALLINPUT);
    MSG message{};
    // Drains this window's queue. Only WM_TIMER messages that carry the tick timer's id are
    // recorded; all other messages are removed without being dispatched.
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE) != FALSE) {
      if (message.message == WM_TIMER && message.wParam == Win32TickTimer::TimerId()) {
        ticks.push_back(GetTickCount64() - start);
      }
    }
  }
  return ticks;
}

enum class TimerSteps { EnableAfterAttach, EnableBeforeAttach, EnableThenDisable };

struct TimerCase {
  std::string name;
  TimerSteps steps;
  std::size_t ticksIn2200ms;
};

class TickTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TickTimerTest, TicksEvery999MillisecondsWhileEnabled) {
  // HWND_MESSAGE makes this a message-only window: it is never shown but can still receive timer
  // messages.
  const HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Win32TickTimer timer;
  switch (GetParam().steps) {
    case TimerSteps::EnableAfterAttach:
      timer.Attach(window);
      timer.Enable();
      break;
    case TimerSteps::EnableBeforeAttach:  // the game may start the clock before the window exists
      timer.Enable();
      timer.Attach(window);
      break;
    case TimerSteps::EnableThenDisable:
      timer.Attach(window);
      timer.Enable();
      // Disabling straight after enabling must leave no tick in the pumped 2200 ms.
      timer.Disable();
      break;
  }

  const std::vector<ULONGLONG> ticks = TickTimes(window, 2200);

  // Ticks are expected near 999 ms and 1998 ms, so 2 fall within 2200 ms; a third, near 2997 ms,
  // falls outside the pumping time.
  ASSERT_EQ(ticks.size(), GetParam().ticksIn2200ms);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    // Tick i+1 must arrive within 120 ms of 999·(i+1) ms.
    EXPECT_NEAR(static_cast<double>(ticks[i]), 999.0 * static_cast<double>(i + 1), 120.0) << "tick " << i + 1;
  }
  if (!ticks.empty()) {
    // The timer's Value is checked against the 2200 ms pumped, within 150 ms, but only in cases
    // where ticks arrived.
    EXPECT_NEAR(timer.Value(), 2200.0, 150.0);
  }
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(
    Timer, TickTimerTest,
    ::testing::Values(TimerCase{"enabled_after_attach", TimerSteps::EnableAfterAttach, 2},
                      TimerCase{"enabled_before_attach", TimerSteps::EnableBeforeAttach, 2},
                      TimerCase{"disabled", TimerSteps::EnableThenDisable, 0}),
    vellatro::testing::CaseName{});

}  // namespace
}  // namespace vellatro::win32
