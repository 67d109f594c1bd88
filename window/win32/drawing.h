// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Win32 window draws by itself and the resolution it draws for: fonts, bitmaps, picture buttons
// and the picture controls that show the hand and the butterflies.

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/win32/win32_api.h"
#include "window/layout.h"

namespace vellatro::win32 {

// The window's resolution in dots per inch; for no window, the screen's.
int WindowDpi(HWND window);

// The layout's fonts at one resolution, made when first asked for and deleted with this object: a control
// may use one until it is given another.
class Fonts {
 public:
  // The outline face that stands for "MS Sans Serif" on this system.
  static std::wstring PickFace();

  Fonts(std::wstring face, int dpi) : face_(std::move(face)), dpi_(dpi) {}
  Fonts(Fonts&& other) noexcept;
  Fonts& operator=(Fonts&& other) noexcept;
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  ~Fonts();

  HFONT Get(const layout::Font& look);
  const std::wstring& Face() const { return face_; }

 private:
  void DeleteAll();

  std::wstring face_;
  int dpi_;
  std::map<std::tuple<double, bool, bool>, HFONT> made_;
};

// The size of text in the menu font.
SIZE MenuTextSize(HWND window, const std::wstring& text);
// A menu bar item drawn as the system draws a text item, in the menu font and colours.
void DrawMenuBarText(const DRAWITEMSTRUCT& item, const std::wstring& text);

// Stretches the whole bitmap over place.
void DrawBitmap(HDC target, HBITMAP bitmap, const RECT& place);

// An opaque icon of side pixels from a bitmap, for the status bar, which shows icons only.
HICON IconFromBitmap(HBITMAP bitmap, int side);

// A picture button: its colour, the picture centred above the caption, a raised or pressed frame and, with
// the focus, a focus rectangle. picture is the picture's size in pixels.
void DrawPictureButton(const DRAWITEMSTRUCT& item, COLORREF background, HFONT font, HBITMAP bitmap,
                       SIZE picture, int dpi);

// A picture control: filled with its background, then the bitmap stretched over it.
struct PictureLook {
  HBITMAP bitmap = nullptr;
  COLORREF background = 0;
};

// Registers the picture control's class, once per program.
void RegisterPictureClass(HINSTANCE instance);
// A picture control that paints look, which must outlive it. It lies above the controls made before it.
HWND CreatePicture(HWND parent, const PictureLook& look, bool visible, HINSTANCE instance);

// Where a control lies in its parent's client area, in pixels.
RECT PlaceInParent(HWND control);
std::wstring WindowText(HWND control);

}  // namespace vellatro::win32
