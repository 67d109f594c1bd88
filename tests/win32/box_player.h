// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers a modal box as a player would. The box runs its own message loop on the test's thread, so a
// thread timer, which that loop dispatches, finds the box once it is open and acts on it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"

namespace vellatro::win32::testing {

// Removes every message waiting for this thread, a quit message left by an earlier test's window above all:
// a modal box that finds one closes at once.
inline void DrainMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    // A paint message stays queued until its window has painted.
    if (message.message != WM_QUIT) DispatchMessageW(&message);
  }
}

// Which boxes a player answers: the first that shows, or every one as it shows, once each (for routines
// that open several).
enum class Boxes { First, Each };

class BoxPlayer {
 public:
  explicit BoxPlayer(std::function<void(HWND box)> act, Boxes which = Boxes::First)
      : act_(std::move(act)), which_(which) {
    if (which_ == Boxes::First) DrainMessages();
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, OnTimer);
  }
  BoxPlayer(const BoxPlayer&) = delete;
  BoxPlayer& operator=(const BoxPlayer&) = delete;
  ~BoxPlayer() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  // How many boxes it has answered.
  int Acted() const { return acted_; }

 private:
  static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (std::wstring(className) != L"#32770" || IsWindowVisible(window) == FALSE) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ == nullptr || (current_->which_ == Boxes::First && current_->acted_ > 0)) return;
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr || box == current_->last_) return;
    current_->last_ = box;
    ++current_->acted_;
    current_->act_(box);
  }

  std::function<void(HWND)> act_;
  Boxes which_;
  UINT_PTR timer_ = 0;
  HWND last_ = nullptr;  // the box answered last
  int acted_ = 0;
  static inline BoxPlayer* current_ = nullptr;
};

inline std::string TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

// The box's child controls of one window class ("Button", "Static", "Edit").
inline std::vector<HWND> Children(HWND box, const wchar_t* className) {
  std::vector<HWND> found;
  for (HWND child = FindWindowExW(box, nullptr, className, nullptr); child != nullptr;
       child = FindWindowExW(box, child, className, nullptr)) {
    found.push_back(child);
  }
  return found;
}

}  // namespace vellatro::win32::testing
