// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's status bar: the time of day in the first part, the help with Italy's flag in the second.

#include <string>

#include "platform/win32/win32_api.h"
#include "window/win32/drawing.h"

namespace vellatro::win32 {

class StatusBar final {
 public:
  StatusBar() = default;
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;
  ~StatusBar();

  void Create(HWND parent, int id, HINSTANCE instance);
  // Sizes the parts, the font and the flag for dpi, and shows the texts again.
  void LayOut(Fonts& fonts, int dpi, HBITMAP italy);
  // Shows the time of day, hours and minutes, when it changed.
  void ShowTimeOfDay();
  HWND Handle() const { return handle_; }

 private:
  HWND handle_ = nullptr;
  // The help's own tooltip: the common controls show a part's tip only when its text is cut.
  HWND tooltip_ = nullptr;
  HICON italy_ = nullptr;
  std::wstring shownTime_;
};

}  // namespace vellatro::win32
