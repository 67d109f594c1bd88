// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between the game's UTF-8 texts and the wide and ANSI texts of the Windows API.
// Invalid input never fails: undecodable bytes become U+FFFD, unmappable characters the code page's default.

#include <string>

#include "platform/win32/win32_api.h"

namespace vellatro::win32 {

inline std::wstring ToWide(const std::string& text, UINT codePage = CP_UTF8) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

inline std::string FromWide(const std::wstring& wide, UINT codePage = CP_UTF8) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

}  // namespace vellatro::win32
