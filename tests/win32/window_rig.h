// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Win32 window on a real game with fake services, for the window tests: real keys through SendInput,
// the game's message loop, and what the window asks of Windows for screen readers recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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
#include "tests/support/fakes.h"
#include "tests/win32/box_player.h"
#include "window/win32/layout.h"
#include "window/win32/main_window.h"
#include "window/win32/resource.h"

namespace vellatro::win32::testing {

using vellatro::testing::Log;

inline std::vector<std::string> Items(HWND list) {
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
inline HCURSOR HandCursor() {
  return static_cast<HCURSOR>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_MANO), IMAGE_CURSOR,
                                         0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

inline bool Logged(const Log& log, const std::string& prefix) {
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

// The keys that lie outside the keypad on a full keyboard: sent without the extended flag they are the
// keypad's (its arrows with Num Lock off); Return is the other way round.
inline bool ExtendedKey(WORD key) {
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_HOME ||
         key == VK_END || key == VK_PRIOR || key == VK_NEXT || key == VK_LWIN;
}

inline INPUT KeyInput(WORD virtualKey, bool up, bool keypad = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  const bool extended = ExtendedKey(virtualKey) != (keypad && virtualKey != VK_LWIN);
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0U) | (extended ? KEYEVENTF_EXTENDEDKEY : 0U);
  return input;
}

inline void Send(std::vector<INPUT> inputs) {
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainMessages();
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
    DrainMessages();  // the window's end posted a quit message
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
  void Key(WORD key, bool alt = false) { Press(key, alt ? std::vector<WORD>{VK_MENU} : std::vector<WORD>{}); }

  // A key pressed with the modifiers held (virtual keys), the keypad's when asked; held, the system repeats
  // it `repeats` times before it is let go. The loop runs after the press, after the repeats, and at the
  // end, so that a box the press opened has closed before the repeats come.
  void Press(WORD key, const std::vector<WORD>& modifiers, bool keypad = false, int repeats = 0) {
    std::vector<INPUT> down;
    for (const WORD modifier : modifiers) down.push_back(KeyInput(modifier, false));
    down.push_back(KeyInput(key, false, keypad));
    Send(down);
    Pump();
    if (repeats > 0) {
      Settle();
      if (GetAsyncKeyState(key) < 0) {
        Send(std::vector<INPUT>(static_cast<std::size_t>(repeats), KeyInput(key, false, keypad)));
      } else {
        // A box the press opened has closed, and as the window took the X focus back Wine let go of every
        // key the X keyboard does not hold, this one included. Windows keeps it held: its repeats come as
        // key-downs marked as already down, sent as Windows sends them.
        const INPUT held = KeyInput(key, false, keypad);
        const LPARAM repeat = 1 | (static_cast<LPARAM>(held.ki.wScan) << 16) |
                              ((held.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0 ? KF_EXTENDED << 16 : 0) |
                              (KF_REPEAT << 16);
        for (int i = 0; i < repeats; ++i) PostMessageW(GetFocus(), WM_KEYDOWN, key, repeat);
      }
      Pump();
    }
    std::vector<INPUT> up{KeyInput(key, true, keypad)};
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
      up.push_back(KeyInput(*modifier, true));
    Send(up);
    Pump();
  }

  // Runs the loop for half a second, time for the X server's answers to what the window asked of it (the
  // focus above all) to come and go. A wait, never a measure: nothing is checked against the clock.
  void Settle() {
    const ULONGLONG until = GetTickCount64() + 500;
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
      Pump();
    }
  }

  // The game's boxes are real ones, owned by the window as in the game, each handed to answer once it
  // shows (as a player would, from inside the box's own loop).
  void UseRealBoxes(std::function<void(HWND box)> answer) {
    boxes_ = std::make_unique<Win32Dialogs>(texts::kAppTitle);
    boxes_->SetOwner(window_->Handle(), window_.get());
    answerer_ = std::make_unique<BoxPlayer>(std::move(answer), Boxes::Each);
    dialogs_.whileOpen = [this](const std::string& prompt) {
      boxes_->MessageBox(prompt, BoxStyle::Plain, texts::kAppTitle);
    };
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
  std::unique_ptr<Win32Dialogs> boxes_;
  std::unique_ptr<BoxPlayer> answerer_;
};

}  // namespace vellatro::win32::testing
