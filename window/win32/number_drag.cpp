// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/number_drag.h"

#include <utility>

#include "window/keys.h"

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

// A key down on the list: Alt arrives as a system key and never comes here, but is asked all the same.
KeyStroke StrokeOf(LPARAM keyDown) {
  constexpr LPARAM kRepeated = 1 << 30;  // the key was already down
  bool modified = false;
  for (const int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN})
    modified = modified || GetKeyState(modifier) < 0;
  return KeyStroke{modified, (keyDown & kRepeated) != 0};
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

std::optional<NumberKey> NumberDrag::KeyOf(WPARAM virtualKey) {
  const std::optional<keys::Key> key = keys::FromWin32(static_cast<int>(virtualKey));
  return key ? keys::NumberKeyOf(*key) : std::nullopt;
}

LRESULT NumberDrag::OnSourceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      Press(message, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // The second click of a double-click: its first was the press. Taking it again would start a second
      // drag, or deal a second batch on an empty list.
      return 0;
    case WM_GETDLGCODE: {
      // The arrows and characters, and Return, which the dialog manager would otherwise take for a button;
      // Tab still moves on.
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* queued = reinterpret_cast<const MSG*>(lParam);
      if (queued != nullptr && queued->message == WM_KEYDOWN && queued->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      // Every key goes through the game or nowhere: the list box's own would move its highlight unseen by
      // the game, and take Left and Right for Up and Down.
      if (const std::optional<NumberKey> key = KeyOf(wParam); key && !dragging_)
        hooks_.key(*key, StrokeOf(lParam));
      return 0;
    case WM_CHAR:
      return 0;  // a typed digit would jump to a number starting with it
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

void NumberDrag::Cancel() {
  if (dragging_) EndDrag();
}

void NumberDrag::EndDrag() {
  dragging_ = false;
  ReleaseCapture();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void NumberDrag::Press(UINT message, LPARAM lParam) {
  if (dragging_) return;  // a second button pressed during a drag changes nothing
  SetFocus(source_);
  // The item under the pointer, as the list box's own press would make current.
  int pressed = -1;
  if (SendMessageW(source_, LB_GETCOUNT, 0, 0) > 0) {
    // Below the last item the list answers the last one, marked as outside: that press is on no item.
    const LRESULT found = SendMessageW(source_, LB_ITEMFROMPOINT, 0, lParam);
    if (HIWORD(found) == 0) pressed = LOWORD(found);
  }
  if (!hooks_.begin(pressed)) return;
  dragging_ = true;
  releaseMessage_ = ReleaseFor(message);
  SetCapture(source_);
  SetCursor(image_);
}

void NumberDrag::Drop(POINT releasedAt) {
  EndDrag();
  // The judging routine may open a modal box: the drag is over before it runs.
  hooks_.drop(WindowFromPoint(releasedAt));
}

}  // namespace vellatro::win32
