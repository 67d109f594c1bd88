// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Says to a screen reader what nothing on screen shows (Qt 6.4 has no call for it). Each text becomes an
// object of role notification, sized to nothing, that shows inside the status bar: Orca reads a notification
// aloud as it shows, and one in a status bar without its role name, so the child hears the text alone.
// While a box is open, the window is not active or a routine of the game that may open a box is running,
// the texts wait, the latest of each kind kept; then the score line is said, and the time left after it,
// once the window is active again and its focus has come back, so that reading the focus does not cut them.

#include <QObject>
#include <string>

#include "core/game_view.h"
#include "window/held_announcements.h"

class QWidget;

namespace vellatro {

class Announcer final : public QObject {
 public:
  // window: whose activity is watched; bar: the status bar the notifications show in.
  Announcer(QWidget& window, QWidget& bar);

  void Say(AnnouncementKind kind, const std::string& text);
  // Around a routine of the game that may open a box: what it says waits for the routine's end.
  void Hold();
  void Release();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SayLater(int afterMs);
  void SayWaiting();

  QWidget& window_;
  QWidget& bar_;
  HeldAnnouncements waiting_;
  int holds_ = 0;
  bool due_ = false;
};

}  // namespace vellatro
