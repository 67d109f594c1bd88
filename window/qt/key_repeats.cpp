// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt/key_repeats.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vellatro {

// Times are matched only on the xcb platform, and the application-wide filter then records
// releases sent to any widget.
KeyRepeats::KeyRepeats(QObject* parent)
    : QObject(parent), pairsByTime_(QGuiApplication::platformName() == QStringLiteral("xcb")) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool KeyRepeats::Repeated(const QKeyEvent& press) const {
  if (press.isAutoRepeat()) return true;
  if (!pairsByTime_) return false;
  const auto released = lastRelease_.find(press.key());
  // A release stamped 5000 followed by a press of the same key stamped 5000 counts as a repeat; a
  // press stamped 5001 does not.
  return released != lastRelease_.end() && released->second == press.timestamp();
}

bool KeyRepeats::eventFilter(QObject* watched, QEvent* event) {
  static_cast<void>(watched);
  if (event->type() == QEvent::KeyRelease) {
    const auto& release = static_cast<const QKeyEvent&>(*event);
    lastRelease_[release.key()] = release.timestamp();
  }
  // Never consumes the release: it only notes its time, and the release still reaches its target.
  return false;
}

}  // namespace vellatro
