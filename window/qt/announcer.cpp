// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vellatro {

namespace {

// Long enough for a screen reader to have asked for its text.
constexpr int kNoticeLifeMs = 30000;
// Once the window is active again its focus is told in steps; what is waiting is said after them.
constexpr int kAfterActivationMs = 100;

class Notice final : public QWidget {
 public:
  Notice(QWidget& bar, const QString& text) : QWidget(&bar) {
    setAccessibleName(text);
    setGeometry(0, 0, 0, 0);
  }
};

QAccessibleInterface* NoticeAccessible(const QString& className, QObject* object) {
  static_cast<void>(className);
  auto* notice = dynamic_cast<Notice*>(object);
  return notice == nullptr ? nullptr : new QAccessibleWidget(notice, QAccessible::Notification);
}

}  // namespace

Announcer::Announcer(QWidget& window, QWidget& bar) : QObject(&window), window_(window), bar_(bar) {
  static const bool installed = [] {
    QAccessible::installFactory(NoticeAccessible);
    return true;
  }();
  static_cast<void>(installed);
  window_.installEventFilter(this);
}

void Announcer::Say(AnnouncementKind kind, const std::string& text) {
  waiting_.Keep(kind, text);
  if (holds_ == 0 && window_.isActiveWindow()) SayLater(0);
}

void Announcer::Hold() { ++holds_; }

void Announcer::Release() {
  if (holds_ > 0) --holds_;
  if (holds_ == 0 && !waiting_.Empty() && window_.isActiveWindow()) SayLater(0);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowActivate && !waiting_.Empty()) {
    SayLater(kAfterActivationMs);
  }
  return false;
}

// After the event at hand: a move by key changes the focus once the judging has announced its outcome.
void Announcer::SayLater(int afterMs) {
  if (due_) return;
  due_ = true;
  QTimer::singleShot(afterMs, this, &Announcer::SayWaiting);
}

void Announcer::SayWaiting() {
  due_ = false;
  // A box open over the window: what waits is said once it has closed and the window is active again.
  if (holds_ > 0 || !window_.isActiveWindow() || QApplication::activeModalWidget() != nullptr) return;
  for (const std::string& text : waiting_.TakeAll()) {
    auto* notice = new Notice(bar_, QString::fromStdString(text));
    notice->show();
    QTimer::singleShot(kNoticeLifeMs, notice, &QObject::deleteLater);
  }
}

}  // namespace vellatro
