// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Says to a screen reader what nothing on screen shows (Qt 6.4 has no call for it). Each text becomes an
// object of role notification, sized to nothing, that shows inside the status bar: Orca reads a notification
// aloud as it shows, and one in a status bar without its role name, so the child hears the text alone.
// While a box covers the window the texts wait; they are said once the window is active again, after the
// focus has come back, so that reading the focus does not cut them short.

#include <QObject>
#include <QStringList>

class QWidget;

namespace vellatro {

class Announcer final : public QObject {
 public:
  // window: whose activity is watched; bar: the status bar the notifications show in.
  Announcer(QWidget& window, QWidget& bar);

  void Say(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SayLater(int afterMs);
  void SayWaiting();

  QWidget& window_;
  QWidget& bar_;
  QStringList waiting_;
  bool due_ = false;
};

}  // namespace vellatro
