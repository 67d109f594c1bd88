// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/main_window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/win32/services_win32.h"
#include "platform/win32/single_game_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"

namespace vellatro::win32 {

namespace {

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, std::unique_ptr<Access> access)
    : instance_(instance),
      access_(access != nullptr ? std::move(access) : std::make_unique<SystemAccess>()),
      fonts_(Fonts::PickFace(), dpi_) {
  static_assert(static_cast<std::size_t>(layout::Picture::Italy) + 1 == kPictureResources.size());
  cubesIcon_ = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_CUBES), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  windowBrush_ = CreateSolidBrush(ToColorRef(layout::kWindowBackground));
  accelerators_ = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));

  WNDCLASSEXW mainClass{};
  mainClass.cbSize = sizeof(mainClass);
  mainClass.lpfnWndProc = WindowProc;
  mainClass.hInstance = instance;
  mainClass.hIcon = cubesIcon_;
  mainClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  mainClass.lpszClassName = kClassName;
  RegisterClassExW(&mainClass);
  RegisterPictureClass(instance);

  // An owned window has no task bar button; its owner is never shown.
  owner_ =
      CreateWindowExW(0, L"STATIC", L"Vellatro", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  menu_ = CreateMenu();
  const HMENU credits = CreatePopupMenu();
  AppendMenuW(credits, MF_STRING, IDM_CREDITS, Wide(layout::kCreditsEntry).c_str());
  // Drawn by the window: Wine's menu bar gives a text item a pixel less than its text needs, and the
  // credit line lost its last letter.
  std::wstring creditsText = Wide(layout::kCreditsMenu);
  MENUITEMINFOW creditsItem{};
  creditsItem.cbSize = sizeof(creditsItem);
  creditsItem.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
  creditsItem.fType = MFT_OWNERDRAW;
  creditsItem.hSubMenu = credits;
  creditsItem.dwTypeData = creditsText.data();
  InsertMenuItemW(menu_, 0, TRUE, &creditsItem);

  dpi_ = WindowDpi(nullptr);
  CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Wide(layout::kTitle).c_str(),
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0,
                  layout::TwipsToPixels(layout::kWindowWidth, dpi_),
                  layout::TwipsToPixels(layout::kWindowHeight, dpi_), owner_, menu_, instance, this);
  dpi_ = WindowDpi(window_);
  TurnOffPressAndHold(window_);
}

MainWindow::~MainWindow() {
  if (IsWindow(window_) != FALSE) DestroyWindow(window_);
  if (IsWindow(owner_) != FALSE) DestroyWindow(owner_);
  for (const HBRUSH brush : listBrushes_) DeleteObject(brush);
  for (const HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
  for (const HBITMAP bitmap : largeBitmaps_) DeleteObject(bitmap);
  DeleteObject(windowBrush_);
}

void MainWindow::Attach(Game& game) {
  game_ = &game;
  if (built_) Replay(game_->State(), *this);
}

void MainWindow::BuildControls() {
  if (built_) return;
  built_ = true;
  // Loaded here, while the first box waits for the child, rather than before it shows.
  handCursor_ = static_cast<HCURSOR>(
      LoadImageW(instance_, MAKEINTRESOURCEW(IDC_MANO), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  for (std::size_t i = 0; i < bitmaps_.size(); ++i) {
    bitmaps_[i] = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(kPictureResources[i]),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    largeBitmaps_[i] = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(kLargePictureResources[i]),
                                                       IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  CreateControls();
  drag_ = std::make_unique<NumberDrag>(
      ListHandle(ListId::Numbers), handCursor_,
      NumberDrag::Hooks{[this](int pressed) { return game_ != nullptr && game_->BeginNumberDrag(pressed); },
                        [this](HWND over) { DropOver(over); },
                        [this](NumberKey key, KeyStroke stroke) { PressKey(key, stroke); }});
  // A finger on a number drags it: no right-click ring for a held finger, no scrolling for a moving one.
  TurnOffPressAndHold(ListHandle(ListId::Numbers));
  access_->TurnOffPanning(ListHandle(ListId::Numbers));
  Annotate();
  Layout();
  if (game_ != nullptr) Replay(game_->State(), *this);
}

void MainWindow::Show(int showCommand) {
  BuildControls();
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  // The greeting that just closed handed the activation to no one in particular: the player's keys must
  // reach the game without a click.
  if (showCommand != SW_SHOWNOACTIVATE && showCommand != SW_SHOWNA && showCommand != SW_SHOWMINNOACTIVE)
    SetForegroundWindow(window_);
  SetFocus(ListHandle(ListId::Numbers));
}

bool MainWindow::PreTranslate(MSG& message) {
  const bool key = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
  // During a drag keys do nothing; Alt+F4 still asks the window to close, as its close button does.
  const bool closeKey = message.message == WM_SYSKEYDOWN && message.wParam == VK_F4;
  if (key && drag_ != nullptr && drag_->Dragging() && !closeKey) return true;
  const bool onButton = std::find(buttons_.begin(), buttons_.end(), message.hwnd) != buttons_.end();
  // A letter pressed on a button presses nothing: the dialog manager would take it for the button's
  // underlined letter, so that a plain "x" pressed Exit. Alt+X goes by the accelerator.
  if (onButton && message.message == WM_CHAR) return true;
  // Return presses the focused button once per press, not again for each repeat of a held key.
  constexpr LPARAM kRepeated = 1 << 30;
  if (onButton && message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
      (message.lParam & kRepeated) != 0)
    return true;
  if (TranslateAcceleratorW(window_, accelerators_, &message) != 0) return true;
  return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->OnMessage(message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT comeForward = ComeForwardMessage();
  if (message == comeForward) {
    // Once the farewell has begun this game is closing: the launch that called must play instead.
    if (game_ != nullptr && (game_->State().exiting || game_->State().ended)) return 0;
    BringToFront(window_);
    return kCameForward;
  }
  switch (message) {
    case WM_TIMER:
      if (wParam == Win32TickTimer::TimerId() && game_ != nullptr) Run([this] { game_->Tick(); });
      if (wParam == kClockTimerId) statusBar_.ShowTimeOfDay();
      return 0;
    case WM_COMMAND:
      // The button's click and its Alt+X accelerator alike.
      if (LOWORD(wParam) == IDC_EXIT && game_ != nullptr) Run([this] { game_->ExitGame(); });
      if (LOWORD(wParam) == IDC_NEW_NUMBERS && HIWORD(wParam) == BN_CLICKED && game_ != nullptr) {
        RunAndRefocus(&Game::NewNumbers);
      }
      return 0;  // the credits entry has no command
    case DM_GETDEFID:
      // Return pressed on a button, as the dialog manager asks: the focused button is pressed. Drawn by us,
      // the buttons do not say they are push buttons.
      for (const HWND button : buttons_) {
        if (button != nullptr && GetFocus() == button) return MAKELRESULT(GetDlgCtrlID(button), DC_HASDEFID);
      }
      return 0;
    case WM_ACTIVATE:
      // As a dialog does: the keys go back where they were when the window was left, a box closing
      // included; the first time, to the number list.
      active_ = LOWORD(wParam) != WA_INACTIVE;
      if (!active_) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus) != FALSE) lastFocus_ = focus;
      } else if (built_) {
        const bool usable = lastFocus_ != nullptr && IsWindow(lastFocus_) != FALSE &&
                            IsWindowVisible(lastFocus_) != FALSE && IsWindowEnabled(lastFocus_) != FALSE;
        SetFocus(usable ? lastFocus_ : ListHandle(ListId::Numbers));
        SayHeld();
      }
      return 0;
    case WM_CTLCOLORLISTBOX:
      for (std::size_t i = 0; i < lists_.size(); ++i) {
        if (reinterpret_cast<HWND>(lParam) != lists_[i]) continue;
        SetTextColor(reinterpret_cast<HDC>(wParam), ToColorRef(layout::kLists[i].text));
        SetBkColor(reinterpret_cast<HDC>(wParam), ToColorRef(layout::kLists[i].background));
        return reinterpret_cast<LRESULT>(listBrushes_[i]);
      }
      break;
    case WM_CTLCOLORSTATIC:
      for (const Label& label : labels_) {
        if (reinterpret_cast<HWND>(lParam) != label.handle) continue;
        const COLORREF colour = label.row->colour == layout::kSystemText ? GetSysColor(COLOR_BTNTEXT)
                                                                         : ToColorRef(label.row->colour);
        SetTextColor(reinterpret_cast<HDC>(wParam), colour);
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      }
      break;
    case WM_ERASEBKGND: {
      // Painted here rather than by the class, whose brush would outlive this window's.
      RECT area{};
      GetClientRect(window_, &area);
      FillRect(reinterpret_cast<HDC>(wParam), &area, windowBrush_);
      return 1;
    }
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item.CtlType != ODT_MENU) break;
      const SIZE text = MenuTextSize(window_, Wide(layout::kCreditsMenu));
      // Room on each side of the text, as the menu bar leaves around its own text items.
      item.itemWidth = static_cast<UINT>(text.cx + text.cy);
      item.itemHeight = static_cast<UINT>(text.cy);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_MENU) {
        DrawMenuBarText(item, Wide(layout::kCreditsMenu));
      } else {
        DrawButton(item);
      }
      return TRUE;
    }
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (built_) Layout();
      return 0;
    }
    case WM_ENTERIDLE:
      // A start-up box of ours waits for the child: the time to build the controls, off the path to the box.
      BuildControls();
      return 0;
    case WM_CLOSE:
      // The close button, Alt+F4 or the system menu ends the program at once: no farewell, no record, and
      // a drag under way goes with the window.
      if (drag_ != nullptr) drag_->Cancel();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      RemovePressAndHoldSetting(window_);
      if (built_) RemovePressAndHoldSetting(ListHandle(ListId::Numbers));  // children go after this
      KillTimer(window_, kClockTimerId);
      KillTimer(window_, Win32TickTimer::TimerId());
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

HWND MainWindow::ListHandle(ListId list) const {
  for (std::size_t i = 0; i < layout::kLists.size(); ++i) {
    if (layout::kLists[i].id == list) return lists_[i];
  }
  return nullptr;
}

HWND MainWindow::TextHandle(TextId id) const {
  for (const Label& label : labels_) {
    if (label.row != nullptr && label.row->showsGameText && label.row->gameText == id) return label.handle;
  }
  return nullptr;
}

HWND MainWindow::ButtonHandle(int command) const {
  for (std::size_t i = 0; i < kButtonCommands.size(); ++i) {
    if (kButtonCommands[i] == command) return buttons_[i];
  }
  return nullptr;
}

HBITMAP MainWindow::Bitmap(layout::Picture picture) const {
  constexpr int kDesignDpi = 96;
  return (dpi_ > kDesignDpi ? largeBitmaps_ : bitmaps_)[static_cast<std::size_t>(picture)];
}

void MainWindow::DrawButton(const DRAWITEMSTRUCT& item) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (item.hwndItem != buttons_[i]) continue;
    const layout::Button& row = layout::kButtons[i];
    const layout::ButtonPicture& picture = row.picture;
    // Windows has no device pixel ratio: a picture in pixels has a 96 dpi screen's, scaled to this one.
    const SIZE size =
        picture.inPixels
            ? SIZE{MulDiv(picture.width, dpi_, 96), MulDiv(picture.height, dpi_, 96)}
            : SIZE{layout::TwipsToPixels(picture.width, dpi_), layout::TwipsToPixels(picture.height, dpi_)};
    DrawPictureButton(item, ToColorRef(row.background), fonts_.Get(row.font), Bitmap(picture.picture), size,
                      dpi_);
  }
}

void MainWindow::DropOver(HWND over) {
  if (over == ListHandle(ListId::Divisible)) {
    RunAndRefocus(&Game::DropOnDivisible);
  } else if (over == ListHandle(ListId::NotDivisible)) {
    RunAndRefocus(&Game::DropOnNotDivisible);
  }
}

void MainWindow::PressKey(NumberKey key, KeyStroke stroke) {
  if (game_ == nullptr) return;
  Run([&] { game_->PressKey(key, RowsShown(), stroke); });
  if (!game_->State().ended) SetFocus(ListHandle(ListId::Numbers));
}

void MainWindow::Run(const std::function<void()>& routine) {
  ++routinesRunning_;
  routine();
  --routinesRunning_;
  SayHeld();
}

void MainWindow::RunAndRefocus(void (Game::*routine)()) {
  Run([this, routine] { (game_->*routine)(); });
  if (!game_->State().ended) SetFocus(ListHandle(ListId::Numbers));
}

void MainWindow::BoxOpening() {
  ++boxesOpen_;
  // The box takes the keys and the mouse: a drag cannot end in a drop any more, and its release would
  // reach the number list while the box is open.
  if (drag_ != nullptr) drag_->Cancel();
}

void MainWindow::BoxClosed() {
  --boxesOpen_;
  SayHeld();
}

void MainWindow::SayHeld() {
  // After a box, the child hears where the game stands now, not each line that came while it was open.
  if (routinesRunning_ > 0 || boxesOpen_ > 0 || !active_) return;
  for (const std::string& text : held_.TakeAll()) access_->Announce(window_, ToWide(text));
}

int MainWindow::RowsShown() const {
  const HWND numbers = ListHandle(ListId::Numbers);
  RECT area{};
  GetClientRect(numbers, &area);
  const auto row = static_cast<int>(SendMessageW(numbers, LB_GETITEMHEIGHT, 0, 0));
  return row > 0 ? std::max(1, static_cast<int>(area.bottom / row)) : 1;
}

// Until the controls exist the game's changes are ignored: BuildControls shows the whole state at once.

void MainWindow::ItemInserted(ListId list, int index, const std::string& text) {
  if (!built_) return;
  SendMessageW(ListHandle(list), LB_INSERTSTRING, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(ToWide(text).c_str()));
}

void MainWindow::ItemRemoved(ListId list, int index) {
  if (!built_) return;
  SendMessageW(ListHandle(list), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void MainWindow::CurrentNumberChanged(int index) {
  if (!built_) return;
  SendMessageW(ListHandle(ListId::Numbers), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  TellCurrentNumber(index);
}

void MainWindow::TellCurrentNumber(int index) {
  const HWND numbers = ListHandle(ListId::Numbers);
  // Only the control with the keys tells of its focus. Windows documents the events a list box raises when
  // the player moves its highlight, not whether it raises them for a selection its owner makes; Wine's
  // raises none. So both are raised here, once the highlight has moved.
  if (index < 0 || GetFocus() != numbers) return;
  const LONG child = index + 1;  // child 0 is the list itself
  NotifyWinEvent(EVENT_OBJECT_FOCUS, numbers, OBJID_CLIENT, child);
  NotifyWinEvent(EVENT_OBJECT_SELECTION, numbers, OBJID_CLIENT, child);
}

void MainWindow::TextChanged(TextId id, const std::string& text) {
  if (!built_) return;
  // The first status bar part shows the time of day, which hides any text given to it.
  if (id == TextId::StatusTitle) return;
  for (const Label& label : labels_) {
    if (!label.row->showsGameText || label.row->gameText != id) continue;
    const RECT before = PlaceInParent(label.handle);
    // Record texts keep the line ending they were stored with; the label shows the line alone.
    const bool record = id == TextId::RecordScore || id == TextId::RecordHolder;
    SetWindowTextW(label.handle, ToWide(record ? WithoutLineEnd(text) : text).c_str());
    if (label.row->Has(layout::kSizedToText)) SizeToText(label);
    RepaintUnder(label.handle, before);
  }
}

void MainWindow::NewNumbersOfferChanged(bool shown) {
  if (!built_) return;
  // The button pressed by key goes away: the new numbers have the keys, not the next button.
  if (!shown && GetFocus() == NewNumbersButton()) SetFocus(ListHandle(ListId::Numbers));
  ShowWindow(NewNumbersButton(), shown ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::IconVisibilityChanged(int icon, bool visible) {
  if (!built_) return;
  ShowWindow(icons_[static_cast<std::size_t>(icon)], visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::IconsTakeWindowBackground() {
  if (!built_) return;
  for (std::size_t i = 1; i < iconLooks_.size(); ++i) {
    iconLooks_[i].background = ToColorRef(layout::kWindowBackground);
    InvalidateRect(icons_[i], nullptr, TRUE);
  }
}

void MainWindow::Announce(AnnouncementKind kind, const std::string& text) {
  if (!built_) return;
  held_.Keep(kind, text);
  SayHeld();
}

void MainWindow::CenterWindow() {
  if (!built_) return;
  RECT outer{};
  GetWindowRect(window_, &outer);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2;
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vellatro::win32
