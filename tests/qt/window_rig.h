// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window on the real game, with fake services but the real record folder and files.

#include <QString>

#include "platform/posix/file_store_posix.h"
#include "platform/qt/qt_services.h"
#include "tests/support/fakes.h"
#include "window/qt/frm_main.h"

namespace vellatro {

// The window with fake services, but the real record folder under dataHome and the real files.
struct Rig {
  explicit Rig(const QString& dataHome) {
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    dialogs.typedName = "Anna";
    random.draws = {0.0F, 0.99F};
    window.Attach(game);
  }
  testing::Log log;
  testing::FakeDialogs dialogs{log};
  testing::FakeSound sound{log};
  testing::FakeRandom random{log};
  testing::FakeTimer timer{log};
  testing::FakeCalendar calendar;
  QtFolders folders;
  testing::FakeTerminator terminator{log};
  PosixFileStore files;
  Services services{dialogs, sound, random, timer, calendar, folders, terminator, files};
  FrmMain window;
  Game game{services, window};
};

}  // namespace vellatro
