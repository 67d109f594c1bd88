// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One game per logon session on Windows. Children double-click twice, and the second launch must find the
// first game. The first copy holds a named mutex in the session's own namespace (Local\), whose name holds
// the user's SID (a name in Local\ alone is shared by every user of a session): two sessions of one class
// account on a terminal server are two children, each with a game. A later copy ends only once the running
// game's window has handled its call; a game that does not answer in time gets a second game beside it. A
// game whose exit has begun (its farewell or congratulation shows) declines the call: the later copy plays,
// and the mutex lives on in it once the ending game has closed.

#include "platform/win32/win32_api.h"

namespace vellatro {

class Win32SingleGame {
 public:
  Win32SingleGame() = default;
  ~Win32SingleGame();
  Win32SingleGame(const Win32SingleGame&) = delete;
  Win32SingleGame& operator=(const Win32SingleGame&) = delete;

  // True when this copy is the game: it holds the mutex, or no mutex can be had, and then it plays as
  // before. False when the user's game is already running.
  bool Claim();

 private:
  HANDLE mutex_ = nullptr;
};

// Asks the running game's top-level windows of class windowClass to come forward (ComeForwardMessage), and
// lets each take the foreground; waits up to timeoutMs in all for a game that is still starting to create
// its window and for the answers. True only when a window answered kCameForward: false when none was found,
// or each was hung, did not answer in time, or belongs to a game that is ending.
bool BringRunningGameForward(const wchar_t* windowClass, DWORD timeoutMs);

// The message a later launch sends to the running game's window, and the window's answer when it came
// forward; a game that is ending answers anything else.
UINT ComeForwardMessage();
inline constexpr LRESULT kCameForward = 1;

// Puts the box window is showing, or else window itself, in the foreground.
void BringToFront(HWND window);

}  // namespace vellatro
