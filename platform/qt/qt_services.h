// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's system services for the Qt front end (everything but the sound, which is in suoni_qt.h).

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>

#include "core/services.h"

namespace vellatro {

// Application-modal boxes. While the owner window is visible the boxes sit over it; before it shows (the
// start-up boxes) they are centred on the screen.
class QtDialogs final : public Dialogs {
 public:
  // appTitle: the title of the boxes that are given none.
  explicit QtDialogs(std::string appTitle) : appTitle_(std::move(appTitle)) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // An empty title gives the application title. Texts are shown as plain text, never as markup.
  void MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) override;
  std::string InputBox(const std::string& prompt) override;

 private:
  QWidget* Parent() const;
  QString AppTitle() const { return QString::fromStdString(appTitle_); }
  std::string appTitle_;
  QPointer<QWidget> owner_;
};

// Fires Fired() every 999 ms while enabled, as a precise timer: a coarse one snaps to whole seconds and
// would stretch the five minutes.
class QtTickTimer final : public QObject, public TickTimer {
  Q_OBJECT

 public:
  QtTickTimer();
  void Enable() override;
  void Disable() override;
  // Milliseconds since the last Enable, 0 before the first.
  double Value() override;

 signals:
  void Fired();

 private:
  QTimer timer_;
  QElapsedTimer sinceEnabled_;
};

class QtCalendar final : public Calendar {
 public:
  std::string ShortDate() override;
};

class QtFolders final : public Folders {
 public:
  std::string AppFolder() override;
  // $XDG_DATA_HOME/Vellatro, or ~/.local/share/Vellatro when XDG_DATA_HOME is unset, empty or relative.
  std::string RecordFolder() override;
};

// Ends the program at once, even from inside modal boxes: every window is hidden (which also closes the
// boxes and so unwinds their event loops) and the application's event loop is told to exit.
class QtTerminator final : public Terminator {
 public:
  void EndProgram() override;
  // The program was ended: main must not show the window or enter the event loop any more.
  bool Ended() const { return ended_; }

 private:
  bool ended_ = false;
};

// Runs work once, just after the event in which a window of this program first takes the focus (the first
// box, in front of the child): the place for start-up work that box does not need. Disconnecting the
// connection returned, or context going away, cancels it.
QMetaObject::Connection OnceAWindowHasTheFocus(QObject* context, std::function<void()> work);

}  // namespace vellatro
