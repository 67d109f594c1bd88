// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dragging a number out of the number list on Win32, as the Qt window's NumberDrag does: a press of any
// button on the list asks to begin; while that button is held the list keeps the mouse and the pointer
// shows the hand, and its release drops on the control under the pointer. The list's keys come here too:
// the list box never moves its own highlight, so the number highlighted is always the one the game judges.

#include <functional>
#include <optional>

#include "core/game.h"
#include "platform/win32/win32_api.h"

namespace vellatro::win32 {

class NumberDrag final {
 public:
  struct Hooks {
    // A press on the list, after the list took the focus; pressedIndex is the item under the pointer, -1
    // for none (below the last item, or an empty list). Returns true when a drag of the current item may
    // start.
    std::function<bool(int pressedIndex)> begin;
    // The button that began the drag was let go over the control over, or over none (nullptr).
    std::function<void(HWND over)> drop;
    // A key of the game pressed on the list, never during a drag: stroke says whether Shift, Ctrl, Alt or
    // the Windows key was held, and whether the system repeated it because it is held down.
    std::function<void(NumberKey key, KeyStroke stroke)> key;
  };

  // Takes over the list's mouse presses and keys: the list never changes its current item by itself.
  NumberDrag(HWND source, HCURSOR image, Hooks hooks);
  ~NumberDrag();
  NumberDrag(const NumberDrag&) = delete;
  NumberDrag& operator=(const NumberDrag&) = delete;

  bool Dragging() const { return dragging_; }
  // Ends a drag in progress without a drop: the list lets the mouse go and the hand goes.
  void Cancel();
  // The game's key for a virtual key, none for the others.
  static std::optional<NumberKey> KeyOf(WPARAM virtualKey);

 private:
  static LRESULT CALLBACK SourceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR subclassId, DWORD_PTR self);
  LRESULT OnSourceMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Press(UINT message, LPARAM lParam);
  void Drop(POINT releasedAt);
  void EndDrag();

  HWND source_;
  HCURSOR image_;
  Hooks hooks_;
  bool dragging_ = false;
  UINT releaseMessage_ = 0;  // the release of the button that began the drag
};

}  // namespace vellatro::win32
