// Builds the Qt services, hands them to the window and its game, and runs the event loop.

#include <QApplication>

#include "platform/posix/file_store_posix.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/suoni_qt.h"
#include "platform/standard_random.h"
#include "window/frm_main.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellatro"));
  // Lets Wayland shells match the window to its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vellatro.Vellatro"));
  // Only the close button or the game ends the program, never the last start-up box closing.
  QApplication::setQuitOnLastWindowClosed(false);

  vellatro::QtDialogs dialogs;
  vellatro::QtSound sound(QApplication::applicationDirPath());
  vellatro::StandardRandom random;
  vellatro::QtTickTimer timer;
  vellatro::QtCalendar calendar;
  vellatro::QtFolders folders;
  vellatro::QtTerminator terminator;
  vellatro::PosixFileStore files;
  const vellatro::Services services{dialogs, sound, random, timer, calendar, folders, terminator, files};

  vellatro::FrmMain frmMain(services);
  QApplication::setWindowIcon(frmMain.windowIcon());
  dialogs.SetOwner(&frmMain);
  QObject::connect(&timer, &vellatro::QtTickTimer::Fired, &frmMain, &vellatro::FrmMain::Timer1Timer);

  frmMain.Load();
  if (terminator.Ended()) return 0;
  frmMain.show();
  return QApplication::exec();
}
