// SPDX-License-Identifier: GPL-3.0-or-later
// frmMain's controls: made from the layout table's rows, one maker per kind, and placed at the window's
// resolution.

#include <string>
#include <utility>

#include "core/texts.h"
#include "platform/win32/win32_api.h"
#include "window/win32/main_window.h"

namespace vellatro::win32 {

namespace {

constexpr int kStatusId = 1003;
// The butterfly drawn on the system's inactive border colour until the game gives the icons the window's.
constexpr std::size_t kIconOnInactiveBorder = 8;

}  // namespace

void MainWindow::CreateControls() {
  for (std::size_t i = 0; i < layout::kLists.size(); ++i) CreateList(i);
  for (std::size_t i = 0; i < layout::kLabels.size(); ++i) CreateLabel(i);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             instance_, nullptr);
  // A long tip wraps rather than crossing the screen.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, MulDiv(320, dpi_, 96));
  // The keys are told where no fixed text changes: on the number list's tooltip.
  AddTooltip(ListHandle(ListId::Numbers), texts::kNumbersKeys);
  for (std::size_t i = 0; i < layout::kButtons.size(); ++i) CreateButton(i);
  // Tab follows the controls' order: the number list, "Nuovi numeri" when it shows, then Exit, so that Tab
  // and Return from the numbers never end the game by chance.
  SetWindowPos(ExitButton(), NewNumbersButton(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (std::size_t i = 0; i < icons_.size(); ++i) CreateIcon(i);
  statusBar_.Create(window_, kStatusId, instance_);
  SetTimer(window_, kClockTimerId, 1000, nullptr);
}

void MainWindow::CreateList(std::size_t row) {
  // Only drops land on the other two: Tab goes from the number list to the buttons.
  const DWORD tabStop = layout::kLists[row].id == ListId::Numbers ? WS_TABSTOP : 0U;
  lists_[row] = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | tabStop | WS_CLIPSIBLINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
      0, 0, 0, window_, nullptr, instance_, nullptr);
  listBrushes_[row] = CreateSolidBrush(ToColorRef(layout::kLists[row].background));
}

void MainWindow::CreateLabel(std::size_t row) {
  const layout::Label& look = layout::kLabels[row];
  // A label showing a text of the game stays empty until the game gives it its text.
  const std::wstring text = look.showsGameText ? std::wstring() : Wide(look.text);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOPREFIX |
                      (look.Has(layout::kCentred) ? SS_CENTER : SS_LEFT) |
                      (look.Has(layout::kBorder) ? WS_BORDER : 0U);
  labels_[row] = {&look, CreateWindowExW(WS_EX_TRANSPARENT, L"STATIC", text.c_str(), style, 0, 0, 0, 0,
                                         window_, nullptr, instance_, nullptr)};
}

void MainWindow::CreateButton(std::size_t row) {
  const layout::Button& look = layout::kButtons[row];
  const int command = kButtonCommands[row];
  // The new numbers button waits for the game's offer.
  const DWORD visible = command == IDC_NEW_NUMBERS ? 0U : WS_VISIBLE;
  buttons_[row] =
      CreateWindowExW(0, L"BUTTON", Wide(look.caption).c_str(),
                      WS_CHILD | visible | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW, 0, 0, 0, 0, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(command)), instance_, nullptr);
  if (look.tooltip != nullptr) AddTooltip(buttons_[row], look.tooltip);
}

void MainWindow::AddTooltip(HWND control, const char* text) {
  std::wstring tip = Wide(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = tip.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void MainWindow::CreateIcon(std::size_t icon) {
  PictureLook& look = iconLooks_[icon];
  look.bitmap = Bitmap(icon == layout::kHandIcon ? layout::Picture::Hand : layout::Picture::Butterfly);
  look.background = icon == kIconOnInactiveBorder        ? GetSysColor(COLOR_INACTIVEBORDER)
                    : icon == layout::kIconInsideAnother ? GetSysColor(COLOR_SCROLLBAR)
                                                         : ToColorRef(layout::kIconDesignBackground);
  const HWND parent = icon == layout::kIconInsideAnother ? icons_[layout::kIconHoldingAnother] : window_;
  icons_[icon] = CreatePicture(parent, look, icon != layout::kHandIcon, instance_);
}

// Names for a screen reader, in Italian as the Qt window's. The lists are made before any label, so none
// takes a label's text for its name; a label's name is its text, and a label showing a text of the game
// says what that text is in its description.
void MainWindow::Annotate() {
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    const bool numbers = layout::kLists[i].id == ListId::Numbers;
    access_->Annotate(lists_[i], Wide(layout::kLists[i].accessible),
                      numbers ? Wide(texts::kNumbersKeys) : std::wstring());
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const layout::Button& row = layout::kButtons[i];
    access_->Annotate(buttons_[i], Wide(row.accessible), Wide(row.tooltip));
  }
  for (const Label& label : labels_) {
    if (label.row->role != nullptr) access_->Annotate(label.handle, std::wstring(), Wide(label.row->role));
  }
  for (std::size_t i = 0; i < icons_.size(); ++i)
    access_->Annotate(icons_[i], i == layout::kHandIcon ? L"Mano" : L"Farfalla", std::wstring());
}

void MainWindow::Layout() {
  SetWindowPos(window_, nullptr, 0, 0, layout::TwipsToPixels(layout::kWindowWidth, dpi_),
               layout::TwipsToPixels(layout::kWindowHeight, dpi_),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The controls take fonts made for this resolution; the old ones go once none uses them.
  const Fonts previous = std::exchange(fonts_, Fonts(fonts_.Face(), dpi_));
  for (std::size_t i = 0; i < layout::kLists.size(); ++i) {
    PlaceControl(lists_[i], layout::kLists[i].place);
    SendMessageW(lists_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(layout::kLists[i].font)), TRUE);
  }
  for (const Label& label : labels_) {
    PlaceControl(label.handle, label.row->place);
    SendMessageW(label.handle, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(label.row->font)), TRUE);
    if (label.row->Has(layout::kSizedToText)) SizeToText(label);
  }
  for (std::size_t i = 0; i < layout::kButtons.size(); ++i) {
    PlaceControl(buttons_[i], layout::kButtons[i].place);
    // Drawn by the window in this font; a screen reader and WM_GETFONT learn it from the button.
    SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(layout::kButtons[i].font)),
                 FALSE);
  }
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    const layout::Point& at = layout::kIconPlaces[i];
    PlaceControl(icons_[i], layout::Place{at.left, at.top, layout::kIconSide, layout::kIconSide});
  }
  statusBar_.LayOut(fonts_, dpi_, Bitmap(layout::Picture::Italy));
  InvalidateRect(window_, nullptr, TRUE);
}

void MainWindow::PlaceControl(HWND control, const layout::Place& place) {
  const layout::Pixels pixels = layout::PlaceInPixels(place, dpi_, dpi_);
  SetWindowPos(control, nullptr, pixels.left, pixels.top, pixels.width, pixels.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SizeToText(const Label& label) {
  const RECT before = PlaceInParent(label.handle);
  const std::wstring text = WindowText(label.handle);
  const HDC dc = GetDC(label.handle);
  const HGDIOBJ previous = SelectObject(dc, fonts_.Get(label.row->font));
  RECT needed{0, 0, 0, 0};
  // An empty label keeps the height of one line, as a label sized to its text does.
  DrawTextW(dc, text.empty() ? L" " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
  if (text.empty()) needed.right = 0;
  SelectObject(dc, previous);
  ReleaseDC(label.handle, dc);
  const int frame = label.row->Has(layout::kBorder) ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
  SetWindowPos(label.handle, nullptr, 0, 0, needed.right + frame, needed.bottom + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RepaintUnder(label.handle, before);
}

// Labels draw no background, so the window must repaint what lay under their old text and size.
void MainWindow::RepaintUnder(HWND control, const RECT& oldPlace) {
  const RECT now = PlaceInParent(control);
  RECT both{};
  UnionRect(&both, &oldPlace, &now);
  RedrawWindow(window_, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace vellatro::win32
