// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt/number_list.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

namespace vellatro {

NumberList::NumberList(QWidget* parent) : QListWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Typed digits would jump to a number through an input method too.
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

int NumberList::RowsShown() const {
  const int row = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
  return std::max(1, viewport()->height() / std::max(1, row));
}

void NumberList::keyPressEvent(QKeyEvent* event) {
  if (keyHandler_) keyHandler_(*event);
  event->accept();
}

void NumberList::focusInEvent(QFocusEvent* event) {
  // Skips the item view's own focus handling, which makes the first number current.
  QAbstractScrollArea::focusInEvent(event);  // NOLINT(bugprone-parent-virtual-call)
  viewport()->update();
  // A screen reader hears the list as the focus comes back, after a box, and then the number still current;
  // the list's own focus is told after this event, so the number's comes later still.
  QTimer::singleShot(0, this, [this] {
    if (!hasFocus() || currentRow() < 0) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(currentRow());
    QAccessible::updateAccessibility(&focus);
  });
}

void NumberList::inputMethodEvent(QInputMethodEvent* event) { event->accept(); }

void NumberList::keyboardSearch(const QString& search) { static_cast<void>(search); }

}  // namespace vellatro
