// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Functions of Windows' own DLLs, looked up when first needed: a DLL the program imports is loaded and
// initialised before the first box can show, one looked up here only when the game reaches for it.

#include <string>

#include "platform/win32/win32_api.h"

namespace vellatro::win32 {

// The exported function `name` of `dll`, nullptr when either is missing. The DLL is loaded from the
// system folder only, never from the program's folder or the current one.
template <class Function>
Function SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    // Windows 7 without its 2011 loader update knows no search flags: the full path is as safe.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
      module = LoadLibraryW((std::wstring(folder, length) + L"\\" + dll).c_str());
  }
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace vellatro::win32
