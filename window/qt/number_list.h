// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number list. Only the game chooses its current number: every key pressed on it goes to the handler
// and none moves the highlight, jumps to a typed number or starts an edit, and taking the keyboard focus
// makes no number current (a list view would make the first one current by itself).

#include <QListWidget>
#include <functional>

class QKeyEvent;

namespace vellatro {

class NumberList final : public QListWidget {
 public:
  explicit NumberList(QWidget* parent);

  // Every key press on the list, Tab and Shift+Tab aside (they move the focus on); the list does nothing else
  // with it.
  void SetKeyHandler(std::function<void(QKeyEvent&)> handler) { keyHandler_ = std::move(handler); }
  // How many whole rows the list shows at once, one at least.
  int RowsShown() const;
  void keyboardSearch(const QString& search) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  std::function<void(QKeyEvent&)> keyHandler_;
};

}  // namespace vellatro
