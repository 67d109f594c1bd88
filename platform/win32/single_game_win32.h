// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One game per user at a time on Windows. Children double-click twice: two copies that each read the record
// at start-up would each think they may replace it. The first copy holds a named mutex whose name holds the
// user's SID (a name in Local\ alone is shared by every user of a session); a later copy brings the running
// game forward and ends.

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
// lets it take the foreground; waits up to timeoutMs for a game that is still starting to create it. False
// when none was found.
bool BringRunningGameForward(const wchar_t* windowClass, DWORD timeoutMs);

// The message a later launch posts to the running game's window.
UINT ComeForwardMessage();

// Puts the box window is showing, or else window itself, in the foreground.
void BringToFront(HWND window);

}  // namespace vellatro
