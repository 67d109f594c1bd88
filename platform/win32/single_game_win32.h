// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One game per logon session on Windows. Children double-click twice, and the second launch must find the
// first game. The first copy holds a named mutex in the session's own namespace (Local\), whose name holds
// the user's SID (a name in Local\ alone is shared by every user of a session): two sessions of one class
// account on a terminal server are two children, each with a game. A later copy ends only once the running
// game's window has handled its call; a game that does not answer in time gets a second game beside it.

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

// Asks the running game's top-level window of class windowClass to come forward (ComeForwardMessage), and
// lets it take the foreground; waits up to timeoutMs in all for a game that is still starting to create it
// and for its answer. True only when the window handled the call: false when none was found, or it was hung
// or did not answer in time.
bool BringRunningGameForward(const wchar_t* windowClass, DWORD timeoutMs);

// The message a later launch posts to the running game's window.
UINT ComeForwardMessage();

// Puts the box window is showing, or else window itself, in the foreground.
void BringToFront(HWND window);

}  // namespace vellatro
