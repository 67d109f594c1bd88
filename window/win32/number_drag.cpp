// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/number_drag.h"

#include <utility>

namespace vellatro::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 1;

UINT ReleaseFor(UINT press) {
  switch (press) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return WM_RBUTTONUP;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return WM_MBUTTONUP;
    default:
      return WM_LBUTTONUP;
  }
}

}  // namespace

NumberDrag::NumberDrag(HWND source, HCURSOR image, Hooks hooks)
    : source_(source), image_(image), hooks_(std::move(hooks)) {
  SetWindowSubclass(source_, SourceProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

NumberDrag::~NumberDrag() {
  if (IsWindow(source_) != FALSE) RemoveWindowSubclass(source_, SourceProc, kSubclassId);
}

LRESULT CALLBACK NumberDrag::SourceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, SourceProc, kSubclassId);
  return reinterpret_cast<NumberDrag*>(self)->OnSourceMessage(message, wParam, lParam);
}

LRESULT NumberDrag::OnSourceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      Press(message, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (!dragging_) break;
      SetCursor(image_);
      return 0;
    case WM_SETCURSOR:
      if (!dragging_) break;
      SetCursor(image_);
      return TRUE;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (!dragging_) break;
      if (message == releaseMessage_) {
        POINT released{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(source_, &released);
        Drop(released);
      }
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;  // capture taken away: the drag ends without a drop
      break;
    default:
      break;
  }
  return DefSubclassProc(source_, message, wParam, lParam);
}

void NumberDrag::Press(UINT message, LPARAM lParam) {
  if (dragging_) return;  // a second button pressed during a drag changes nothing
  SetFocus(source_);
  // The item nearest the pointer, as the list box's own press would make current.
  int pressed = -1;
  if (SendMessageW(source_, LB_GETCOUNT, 0, 0) > 0)
    pressed = LOWORD(SendMessageW(source_, LB_ITEMFROMPOINT, 0, lParam));
  if (!hooks_.begin(pressed)) return;
  dragging_ = true;
  releaseMessage_ = ReleaseFor(message);
  SetCapture(source_);
  SetCursor(image_);
}

void NumberDrag::Drop(POINT releasedAt) {
  dragging_ = false;
  ReleaseCapture();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // The judging routine may open a modal box: the drag is over before it runs.
  hooks_.drop(WindowFromPoint(releasedAt));
}

}  // namespace vellatro::win32
