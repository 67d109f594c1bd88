// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the page's services and the game, and runs the one event loop until the program ends.

#include <emscripten.h>

#include "core/game.h"
#include "core/texts.h"
#include "platform/standard/standard_random.h"
#include "platform/web/event_loop.h"
#include "platform/web/local_storage_store.h"
#include "platform/web/web_services.h"
#include "window/web/web_window.h"

int main() {
  // Where the page benchmark splits the wait for the first box: the toolchain's part ends here.
  EM_ASM(performance.mark("vellatro-main"));
  using namespace vellatro;
  using namespace vellatro::web;
  WebDialogs dialogs(texts::kAppTitle);
  WebSound sound;
  StandardRandom random;
  WebTickTimer timer;
  WebCalendar calendar;
  WebFolders folders;
  WebTerminator terminator;
  LocalStorageKeys keys;
  KeyFileStore files(keys);

  WebWindow window(dialogs, keys);
  Game game(Services{dialogs, sound, random, timer, calendar, folders, terminator, files}, window);
  window.Attach(game);
  TheLoop().SetHandler([&window](const Event& event) { window.Handle(event); });
  dialogs.OnOpening([&window] { window.BoxOpening(); });
  dialogs.OnClosed([&window](int stillOpen) { window.BoxClosed(stillOpen); });
  terminator.OnEnd([&window] { window.Ending(); });

  // The window's Load event: the name box and the greeting show before the window does.
  game.StartGame();
  if (TheLoop().Ended()) return 0;
  window.Show();
  TheLoop().RunUntil([] { return false; });
  return 0;
}
