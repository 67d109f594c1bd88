// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/status_bar.h"

#include "window/win32/layout.h"

namespace vellatro::win32 {

// italy_ is the only handle freed here: LayOut builds it from a bitmap, so the bar owns it.
StatusBar::~StatusBar() {
  if (italy_ != nullptr) DestroyIcon(italy_);
}

// Must run before LayOut, which sends to both windows and moves the tool added here as uId 1.
void StatusBar::Create(HWND parent, int id, HINSTANCE instance) {
  handle_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0, 0,
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                             instance, nullptr);
  std::wstring help = Wide(layout::kHelp);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // TTF_SUBCLASS lets the tooltip watch the bar's mouse messages itself, with no relaying by the
  // parent.
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = handle_;
  tool.uId = 1;
  tool.lpszText = help.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // The help is one long line: wider than the screen it would be cut.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
}

void StatusBar::LayOut(Fonts& fonts, int dpi, HBITMAP italy) {
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Get(layout::kSystemFont)), TRUE);
  SendMessageW(handle_, SB_SETMINHEIGHT,
               static_cast<WPARAM>(layout::TwipsToPixels(layout::kStatusBarHeight, dpi) - 2), 0);
  // An empty WM_SIZE makes the bar recompute its own height and bottom placement after the new
  // font and minimum height.
  SendMessageW(handle_, WM_SIZE, 0, 0);
  // -1 stretches the help part to the bar's right edge.
  int parts[2] = {layout::TwipsToPixels(layout::kStatusClockWidth, dpi), -1};
  SendMessageW(handle_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  // A part takes its text only once it exists.
  const std::wstring help = Wide(layout::kHelp);
  SendMessageW(handle_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(help.c_str()));
  // The tip covers the second part wherever the new sizes put it.
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = handle_;
  tool.uId = 1;
  // Read after SB_SETPARTS, so the rectangle is that of the new sizes.
  SendMessageW(handle_, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&tool.rect));
  SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  // Emptied so that ShowTimeOfDay cannot skip the unchanged minute and leave part 0 without text
  // after SB_SETPARTS.
  shownTime_.clear();
  ShowTimeOfDay();
  const HICON oldIcon = italy_;
  // 16 pixels at 96 dpi: at 144 dpi MulDiv gives 24.
  italy_ = IconFromBitmap(italy, MulDiv(16, dpi, 96));
  SendMessageW(handle_, SB_SETICON, 1, reinterpret_cast<LPARAM>(italy_));
  // The old icon goes only once the bar holds the new one.
  if (oldIcon != nullptr) DestroyIcon(oldIcon);
}

void StatusBar::ShowTimeOfDay() {
  wchar_t time[64] = {};
  // On failure the last shown time stays.
  if (GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, time, 64) == 0) return;
  if (shownTime_ == time) return;
  shownTime_ = time;
  SendMessageW(handle_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shownTime_.c_str()));
}

}  // namespace vellatro::win32
