// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/single_game_win32.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/win32/system_function.h"

namespace vellatro {

namespace {

// The current user's SID as text ("S-1-5-21-..."), empty when it cannot be had. advapi32 is looked up here,
// not imported, so that a launch costs no more than before.
std::wstring UserSid() {
  using OpenProcessTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
  using GetTokenInformationFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
  using ConvertSidToStringSidWFn = BOOL(WINAPI*)(PSID, LPWSTR*);
  const auto openToken = win32::SystemFunction<OpenProcessTokenFn>(L"advapi32.dll", "OpenProcessToken");
  const auto tokenInformation =
      win32::SystemFunction<GetTokenInformationFn>(L"advapi32.dll", "GetTokenInformation");
  const auto sidToText =
      win32::SystemFunction<ConvertSidToStringSidWFn>(L"advapi32.dll", "ConvertSidToStringSidW");
  if (openToken == nullptr || tokenInformation == nullptr || sidToText == nullptr) return {};
  HANDLE token = nullptr;
  if (openToken(GetCurrentProcess(), TOKEN_QUERY, &token) == FALSE) return {};
  DWORD size = 0;
  tokenInformation(token, TokenUser, nullptr, 0, &size);
  std::unique_ptr<BYTE[]> user(new BYTE[size == 0 ? 1 : size]);
  std::wstring sid;
  if (size != 0 && tokenInformation(token, TokenUser, user.get(), size, &size) != FALSE) {
    LPWSTR text = nullptr;
    if (sidToText(reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, &text) != FALSE) {
      sid = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

Win32SingleGame::~Win32SingleGame() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool Win32SingleGame::Claim() {
  const std::wstring sid = UserSid();
  if (sid.empty()) return true;
  mutex_ = CreateMutexW(nullptr, FALSE, (L"Local\\Vellatro-" + sid).c_str());
  if (mutex_ == nullptr) return true;  // no mutex can be had: play anyway
  return GetLastError() != ERROR_ALREADY_EXISTS;
}

UINT ComeForwardMessage() { return RegisterWindowMessageW(L"Vellatro.ComeForward"); }

void BringToFront(HWND window) {
  // The box the game shows (the name box, a message) is owned by the window and is what must come forward.
  HWND front = GetLastActivePopup(window);
  if (front == nullptr || IsWindowVisible(front) == FALSE) front = window;
  if (IsWindowVisible(front) == FALSE) return;
  SetForegroundWindow(front);
  BringWindowToTop(front);
}

bool BringRunningGameForward(const wchar_t* windowClass, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  const auto left = [deadline] {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? DWORD{0} : static_cast<DWORD>(deadline - now);
  };
  HWND window = FindWindowW(windowClass, nullptr);
  while (window == nullptr && left() > 0) {
    Sleep(50);
    window = FindWindowW(windowClass, nullptr);
  }
  // A game that is ending may stand beside one that started during its farewell: each is asked in turn.
  for (; window != nullptr; window = FindWindowExW(nullptr, window, windowClass, nullptr)) {
    DWORD game = 0;
    GetWindowThreadProcessId(window, &game);
    // This launch came from the player, so it may hand the foreground over to the running game.
    AllowSetForegroundWindow(game);
    // Sent, not posted: only a game whose window handled the call has come forward. A hung or stopped one is
    // not waited for past the deadline.
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, ComeForwardMessage(), 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            std::max<DWORD>(left(), 1), &result) != 0 &&
        static_cast<LRESULT>(result) == kCameForward) {
      return true;
    }
  }
  return false;
}

}  // namespace vellatro
