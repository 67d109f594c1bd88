// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt/number_drag.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vellatro {

namespace {

bool IsBox(const QObject* object) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  return widget != nullptr && widget->isWindow() && widget->isModal();
}

// Installed on the application while a drag is under way: takes every key, and ends the drag when a box
// opens (a box the tick timer opens, say: the farewell when time runs out).
class BoxWatch final : public QObject {
 public:
  explicit BoxWatch(NumberDrag& drag) : drag_(drag) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowBlocked || (type == QEvent::Show && IsBox(watched))) {
      drag_.Cancel();
      return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
        type != QEvent::Shortcut) {
      return false;
    }
    // Taken as handled: no shortcut such as Alt+X fires, and no widget sees the key.
    event->accept();
    return true;
  }

 private:
  NumberDrag& drag_;
};

}  // namespace

NumberDrag::NumberDrag(QListWidget& source, Hooks hooks)
    : source_(source), hooks_(std::move(hooks)), boxWatch_(std::make_unique<BoxWatch>(*this)) {
  source_.viewport()->installEventFilter(this);
}

NumberDrag::~NumberDrag() { Cancel(); }

bool NumberDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched != source_.viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      Press(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonDblClick:
      // Qt has already delivered this click as a press: taking it again would deal a second batch.
      return true;
    case QEvent::MouseMove:
      Move(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      Release(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::Hide:
      Cancel();
      return false;
    default:
      return false;
  }
}

void NumberDrag::Press(const QMouseEvent& event) {
  if (armed_) return;  // a second button pressed during a drag changes nothing
  const int row = source_.indexAt(event.position().toPoint()).row();
  if (!hooks_.begin(row)) return;
  armed_ = true;
  QCoreApplication::instance()->installEventFilter(boxWatch_.get());
  button_ = event.button();
  pressedAt_ = event.globalPosition().toPoint();
}

void NumberDrag::Move(const QMouseEvent& event) {
  if (!armed_ || showing_) return;
  if ((event.globalPosition().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
    return;
  }
  showing_ = true;
  QGuiApplication::setOverrideCursor(hooks_.image());
}

void NumberDrag::Release(const QMouseEvent& event) {
  if (!armed_ || event.button() != button_) return;
  const bool dropped = showing_;
  Cancel();
  if (!dropped) return;
  // Looked up in the list's own window first: that needs nothing from the platform, and some platforms
  // cannot tell which window lies under a screen position.
  const QPoint at = event.globalPosition().toPoint();
  QWidget* window = source_.window();
  const QPoint inWindow = window->mapFromGlobal(at);
  QWidget* over = window->rect().contains(inWindow) ? window->childAt(inWindow) : QApplication::widgetAt(at);
  // The judging routine may open a modal box: the drag is over before it runs.
  hooks_.drop(over);
}

void NumberDrag::Cancel() {
  if (showing_) QGuiApplication::restoreOverrideCursor();
  showing_ = false;
  if (armed_ && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeEventFilter(boxWatch_.get());
  armed_ = false;
  button_ = Qt::NoButton;
}

}  // namespace vellatro
