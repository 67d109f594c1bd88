// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared layout in Win32's terms: its colours as COLORREF and its texts as UTF-16, turned at use.

#include <string>

#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#include "window/layout.h"

namespace vellatro::win32 {

constexpr COLORREF ToColorRef(layout::Rgb rgb) {
  return RGB((rgb >> 16U) & 0xFFU, (rgb >> 8U) & 0xFFU, rgb & 0xFFU);
}

inline std::wstring Wide(const char* utf8) { return utf8 != nullptr ? ToWide(utf8) : std::wstring(); }

}  // namespace vellatro::win32
