// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows executable: builds the real services, hands them to the game and runs the window.

#include "core/game.h"
#include "core/texts.h"
#include "platform/standard/standard_random.h"
#include "platform/win32/file_store_win32.h"
#include "platform/win32/services_win32.h"
#include "platform/win32/single_game_win32.h"
#include "platform/win32/suoni_win32.h"
#include "platform/win32/win32_api.h"
#include "window/win32/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // One game per logon session: a second launch brings the running one forward and ends, with no box of its
  // own, once that game has answered; a game that does not answer within two seconds gets one beside it.
  vellatro::Win32SingleGame single;
  if (!single.Claim() && vellatro::BringRunningGameForward(vellatro::win32::MainWindow::kClassName, 2000)) {
    return 0;
  }

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  vellatro::Win32Dialogs dialogs(vellatro::texts::kAppTitle);
  vellatro::Win32Sound sound;
  vellatro::StandardRandom random;
  vellatro::Win32TickTimer timer;
  vellatro::Win32Calendar calendar;
  vellatro::Win32Folders folders;
  vellatro::Win32Terminator terminator;
  vellatro::Win32FileStore files;

  vellatro::win32::MainWindow window(instance);
  // The window hears of every box: a drag ends as one opens, and announcements wait for it to close.
  dialogs.SetOwner(window.Handle(), &window);
  timer.Attach(window.Handle());
  vellatro::Game game(vellatro::Services{dialogs, sound, random, timer, calendar, folders, terminator, files},
                      window);
  window.Attach(game);

  // The window's Load event: the name box and the greeting show before the window does.
  game.StartGame();
  if (game.State().ended) return 0;
  window.Show(showCommand);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
