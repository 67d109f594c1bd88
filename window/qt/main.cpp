// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the Qt services and the game, hands the game to its window, and runs the event loop.

#include <QApplication>

#include "core/game.h"
#include "core/texts.h"
#include "platform/posix/file_store_posix.h"
#include "platform/qt/deferred_sound.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/single_game.h"
#include "platform/standard/standard_random.h"
#include "window/qt/frm_main.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellatro"));
  // Lets Wayland shells match the window to its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vellatro.Vellatro"));
  // Only the close button or the game ends the program, never the last start-up box closing.
  QApplication::setQuitOnLastWindowClosed(false);

  vellatro::QtDialogs dialogs(vellatro::texts::kAppTitle);
  vellatro::DeferredSound sound(QApplication::applicationDirPath(),
                                {vellatro::texts::kLaserFile, vellatro::texts::kExplosionFile},
                                vellatro::SoundModuleFolders(QApplication::applicationDirPath()));
  sound.LoadOnceFocused();
  vellatro::StandardRandom random;
  vellatro::QtTickTimer timer;
  vellatro::QtCalendar calendar;
  vellatro::QtFolders folders;
  vellatro::QtTerminator terminator;
  vellatro::PosixFileStore files;

  // One game per screen: a second launch on this screen brings the running game forward and ends, once
  // that game has answered; otherwise it plays. Said where a terminal or a log sees it.
  vellatro::SingleGame single(vellatro::RuntimeFolder(), vellatro::ScreenName());
  switch (single.Claim()) {
    case vellatro::SingleGame::Outcome::Forwarded:
      qInfo("Vellatro \u00e8 gi\u00e0 aperto su questo schermo: porto avanti la partita in corso.");
      return 0;
    case vellatro::SingleGame::Outcome::Unanswered:
      qInfo("Vellatro sembra gi\u00e0 aperto su questo schermo, ma non risponde: comincia un'altra partita.");
      break;
    case vellatro::SingleGame::Outcome::Holder:
    case vellatro::SingleGame::Outcome::Alone:
      break;
  }

  vellatro::FrmMain frmMain;
  QObject::connect(&single, &vellatro::SingleGame::CalledForward, &frmMain,
                   [&frmMain] { vellatro::BringToFront(frmMain); });
  dialogs.SetOwner(&frmMain);
  vellatro::Game game(vellatro::Services{dialogs, sound, random, timer, calendar, folders, terminator, files},
                      frmMain);
  frmMain.Attach(game);
  // Once the farewell has begun this game is closing: a launch then must play, not bring it forward.
  single.AnswerWhile([&game] { return !game.State().exiting && !game.State().ended; });
  QObject::connect(&timer, &vellatro::QtTickTimer::Fired, &frmMain, [&game] { game.Tick(); });

  // The window's Load event: the name box and the greeting show before the window does.
  game.StartGame();
  if (terminator.Ended()) return 0;
  frmMain.BuildControls();
  frmMain.show();
  return QApplication::exec();
}
