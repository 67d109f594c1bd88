// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dragging a number out of the number list, built from the press, the moves and the release themselves
// (a QDrag runs its own loop, which neither the offscreen platform nor QTest can drive). While the drag
// is under way an override cursor shows the drag image where the pointer is. A finger works too: Qt turns
// a touch that no widget takes into these mouse events. From the press to the release no key does anything,
// in the list or anywhere else in the program. A box that opens ends the drag: the box takes the keys.

#include <QCursor>
#include <QListWidget>
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

namespace vellatro {

class NumberDrag final : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    // A mouse press on the list, any button; pressedIndex is the row under the pointer, -1 for none.
    // Returns true when a drag of the current item may start.
    std::function<bool(int pressedIndex)> begin;
    // The drag image, asked for when the pointer has moved far enough for the drag to show.
    std::function<QCursor()> image;
    // The button was let go after the drag showed; over is the widget under the pointer, or null.
    std::function<void(QWidget* over)> drop;
  };

  // Takes over the list's mouse presses: the list never changes its current item or selection by itself.
  NumberDrag(QListWidget& source, Hooks hooks);
  ~NumberDrag() override;
  NumberDrag(const NumberDrag&) = delete;
  NumberDrag& operator=(const NumberDrag&) = delete;

  // The drag shows: the pointer has moved past the start distance with the button held.
  bool Showing() const { return showing_; }
  // A press on the list started a drag that is not over yet, shown or not.
  bool Armed() const { return armed_; }
  // Ends a drag under way without a drop: the image goes and the keys work again.
  void Cancel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Press(const QMouseEvent& event);
  void Move(const QMouseEvent& event);
  void Release(const QMouseEvent& event);

  QListWidget& source_;
  Hooks hooks_;
  bool armed_ = false;
  bool showing_ = false;
  Qt::MouseButton button_ = Qt::NoButton;
  QPoint pressedAt_;
  std::unique_ptr<QObject> boxWatch_;
};

}  // namespace vellatro
