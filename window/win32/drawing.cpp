// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/win32/system_function.h"

namespace vellatro::win32 {

namespace {

// The class name registered by RegisterPictureClass and used by CreatePicture.
constexpr const wchar_t* kPictureClass = L"VellatroPicture";

// Returning 0 stops the enumeration at the first family that matches.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  // Gives {0, 0} for a null bitmap or a failed query; DrawBitmap uses a zero width to skip
  // drawing.
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) {
    // Answering WM_ERASEBKGND with 1 skips the separate erase, because WM_PAINT fills the whole
    // client area itself.
    return message == WM_ERASEBKGND ? 1 : DefWindowProcW(window, message, wParam, lParam);
  }
  // The look is the pointer CreatePicture stored. Without one, the paint only validates the area.
  const auto* look = reinterpret_cast<const PictureLook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  RECT area{};
  GetClientRect(window, &area);
  if (look != nullptr) {
    const HBRUSH back = CreateSolidBrush(look->background);
    FillRect(dc, &area, back);
    DeleteObject(back);
    if (look->bitmap != nullptr) DrawBitmap(dc, look->bitmap, area);
  }
  EndPaint(window, &paint);
  return 0;
}

}  // namespace

// GetDpiForWindow exists from Windows 10 1607 on; older systems have one resolution for every monitor.
int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once per program. A null result means the system lacks the function, and the
  // screen's resolution is used instead.
  static const auto getDpiForWindow = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (window != nullptr && getDpiForWindow != nullptr) return static_cast<int>(getDpiForWindow(window));
  const HDC screen = GetDC(nullptr);
  // Only the horizontal resolution is read; callers use it for both axes.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// "MS Sans Serif" is a bitmap font that cannot reach 30 points; Windows' own outline version of it is
// "Microsoft Sans Serif". Systems without that keep the old name, which their font mapper resolves.
std::wstring Fonts::PickFace() {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcscpy(wanted.lfFaceName, L"Microsoft Sans Serif");
  bool found = false;
  const HDC screen = GetDC(nullptr);
  // With a face name in the LOGFONT, only that family is enumerated, so found stays false when the
  // face is missing.
  EnumFontFamiliesExW(screen, &wanted, NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found ? L"Microsoft Sans Serif" : L"MS Sans Serif";
}

Fonts::Fonts(Fonts&& other) noexcept
    : face_(std::move(other.face_)), dpi_(other.dpi_), made_(std::exchange(other.made_, {})) {}

Fonts& Fonts::operator=(Fonts&& other) noexcept {
  // A self-move would delete the fonts and then take its own emptied map.
  if (this == &other) return *this;
  DeleteAll();
  face_ = std::move(other.face_);
  dpi_ = other.dpi_;
  made_ = std::exchange(other.made_, {});
  return *this;
}

Fonts::~Fonts() { DeleteAll(); }

void Fonts::DeleteAll() {
  for (const auto& [look, font] : made_) DeleteObject(font);
  made_.clear();
}

HFONT Fonts::Get(const layout::Font& look) {
  // Fonts are cached by points, bold and italic, so the same look always gets the same HFONT until
  // this object is destroyed.
  const auto key = std::make_tuple(look.points, look.bold, look.italic);
  const auto found = made_.find(key);
  if (found != made_.end()) return found->second;
  // A negative height asks for the character height rather than the cell height. For example, 8
  // points at 96 dpi gives -11, and at 144 dpi gives -16.
  const int height = -static_cast<int>(std::lround(look.points * dpi_ / 72.0));
  const HFONT font = CreateFontW(height, 0, 0, 0, look.bold ? FW_BOLD : FW_NORMAL, look.italic ? TRUE : FALSE,
                                 FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face_.c_str());
  made_.emplace(key, font);
  return font;
}

void DrawBitmap(HDC target, HBITMAP bitmap, const RECT& place) {
  const SIZE size = BitmapSize(bitmap);
  // The bitmap is selected into a memory DC only for the copy, and the previous object is selected
  // back before the DC is deleted.
  if (size.cx == 0) return;
  const HDC source = CreateCompatibleDC(target);
  const HGDIOBJ previous = SelectObject(source, bitmap);
  SetStretchBltMode(target, HALFTONE);
  StretchBlt(target, place.left, place.top, place.right - place.left, place.bottom - place.top, source, 0, 0,
             size.cx, size.cy, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

HICON IconFromBitmap(HBITMAP bitmap, int side) {
  const HDC screen = GetDC(nullptr);
  const HDC target = CreateCompatibleDC(screen);
  const HBITMAP colour = CreateCompatibleBitmap(screen, side, side);
  const HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
  // The mask is selected first so it can be blackened, then the colour bitmap is selected to
  // receive the picture. Both are deselected before CreateIconIndirect.
  const HGDIOBJ previous = SelectObject(target, mask);
  PatBlt(target, 0, 0, side, side, BLACKNESS);  // black mask: every pixel opaque
  SelectObject(target, colour);
  DrawBitmap(target, bitmap, RECT{0, 0, side, side});
  SelectObject(target, previous);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  const HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they can be deleted at once.
  DeleteObject(mask);
  DeleteObject(colour);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  return icon;
}

void DrawPictureButton(const DRAWITEMSTRUCT& item, COLORREF background, HFONT font, HBITMAP bitmap,
                       SIZE picture, int dpi) {
  const HDC dc = item.hDC;
  RECT area = item.rcItem;
  const HBRUSH back = CreateSolidBrush(background);
  FillRect(dc, &area, back);
  DeleteObject(back);
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  // BF_ADJUST shrinks area to the inside of the frame; a pressed button then draws everything 1
  // pixel right and down.
  DrawEdge(dc, &area, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  const int shift = pressed ? 1 : 0;

  const std::wstring caption = WindowText(item.hwndItem);
  const HGDIOBJ previousFont = SelectObject(dc, font);
  RECT textSize{0, 0, 0, 0};
  // DT_CALCRECT only measures the text, and textSize.bottom becomes the caption's height.
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textSize, DT_CALCRECT | DT_SINGLELINE);
  // 2 pixels at 96 dpi, scaled to the resolution; at 144 dpi the gap is 3.
  const int gap = MulDiv(2, dpi, 96);
  // The picture, the gap and the caption are centred as one block. For example, an area 60 high
  // with a 32-pixel picture, a gap of 2 and text 13 high puts the block 6 pixels down. A block
  // taller than the area starts at the top.
  const int blockTop =
      area.top + std::max<int>(0, ((area.bottom - area.top) - (picture.cy + gap + textSize.bottom)) / 2);

  const int saved = SaveDC(dc);
  // The clip keeps the picture and text inside the frame; RestoreDC removes the clip along with
  // the background mode and text colour.
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  const int pictureLeft = area.left + ((area.right - area.left) - picture.cx) / 2 + shift;
  DrawBitmap(dc, bitmap,
             RECT{pictureLeft, blockTop + shift, pictureLeft + picture.cx, blockTop + shift + picture.cy});
  RECT textPlace{area.left + shift, blockTop + picture.cy + gap + shift, area.right + shift, area.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textPlace,
            DT_CENTER | DT_TOP | DT_SINGLELINE);
  RestoreDC(dc, saved);
  SelectObject(dc, previousFont);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = area;
    // The focus rectangle lies 2 pixels inside the frame.
    InflateRect(&focus, -2, -2);
    DrawFocusRect(dc, &focus);
  }
}

void RegisterPictureClass(HINSTANCE instance) {
  WNDCLASSEXW pictureClass{};
  pictureClass.cbSize = sizeof(pictureClass);
  pictureClass.lpfnWndProc = PictureProc;
  pictureClass.hInstance = instance;
  pictureClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  pictureClass.lpszClassName = kPictureClass;
  RegisterClassExW(&pictureClass);
}

HWND CreatePicture(HWND parent, const PictureLook& look, bool visible, HINSTANCE instance) {
  // The control starts at zero size at the origin; the caller places it afterwards.
  const HWND picture =
      CreateWindowExW(0, kPictureClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0U), 0,
                      0, 0, 0, parent, nullptr, instance, nullptr);
  // Only the address of look is stored, which PictureProc reads on every paint.
  SetWindowLongPtrW(picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&look));
  // Pictures lie above the labels they overlap.
  SetWindowPos(picture, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return picture;
}

RECT PlaceInParent(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  // A RECT is two POINTs in a row, so both corners map from screen coordinates to the parent's
  // client area.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

std::wstring WindowText(HWND control) {
  // One extra character makes room for the terminator. The string is then cut to the count copied,
  // so a control without text gives "".
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

namespace {

// Each call makes a new font from the system's menu metrics, and the caller deletes it.
HFONT MenuFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMenuFont);
}

}  // namespace

SIZE MenuTextSize(HWND window, const std::wstring& text) {
  const HDC dc = GetDC(window);
  const HFONT font = MenuFont();
  const HGDIOBJ previous = SelectObject(dc, font);
  RECT needed{0, 0, 0, 0};
  // DT_NOPREFIX measures an ampersand as plain text, the same way DrawMenuBarText draws it.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(window, dc);
  return {needed.right, needed.bottom};
}

void DrawMenuBarText(const DRAWITEMSTRUCT& item, const std::wstring& text) {
  // A selected or hot-tracked item is drawn in the highlight colours.
  const bool chosen = (item.itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
  RECT area = item.rcItem;
  FillRect(item.hDC, &area, GetSysColorBrush(chosen ? COLOR_HIGHLIGHT : COLOR_MENU));
  const HFONT font = MenuFont();
  const HGDIOBJ previous = SelectObject(item.hDC, font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, previous);
  DeleteObject(font);
}

}  // namespace vellatro::win32
