#include "window/win32/main_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/win32/services_win32.h"
#include "platform/win32/system_function.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#include "window/win32/resource.h"

namespace vellatro::win32 {

namespace {

constexpr const wchar_t* kMainClass = L"VellatroMain";
constexpr const wchar_t* kPictureClass = L"VellatroPicture";
constexpr UINT_PTR kClockTimerId = 2;
constexpr UINT_PTR kNumbersSubclassId = 1;
constexpr int kStatusId = 1003;

// GetDpiForWindow exists from Windows 10 1607 on; older systems have one resolution for every monitor.
int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (window != nullptr && getDpiForWindow != nullptr) return static_cast<int>(getDpiForWindow(window));
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// "MS Sans Serif" is a bitmap font that cannot reach 30 points; Windows' own outline version of it is
// "Microsoft Sans Serif". Systems without that keep the old name, which their font mapper resolves.
std::wstring PickFontFace() {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcscpy(wanted.lfFaceName, L"Microsoft Sans Serif");
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found ? L"Microsoft Sans Serif" : L"MS Sans Serif";
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

void DrawBitmap(HDC target, HBITMAP bitmap, const RECT& place) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx == 0) return;
  const HDC source = CreateCompatibleDC(target);
  const HGDIOBJ previous = SelectObject(source, bitmap);
  SetStretchBltMode(target, HALFTONE);
  StretchBlt(target, place.left, place.top, place.right - place.left, place.bottom - place.top, source, 0, 0,
             size.cx, size.cy, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

// An opaque icon of side pixels from a bitmap, for the status bar, which shows icons only.
HICON IconFromBitmap(HBITMAP bitmap, int side) {
  const HDC screen = GetDC(nullptr);
  const HDC target = CreateCompatibleDC(screen);
  const HBITMAP colour = CreateCompatibleBitmap(screen, side, side);
  const HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
  HGDIOBJ previous = SelectObject(target, mask);
  PatBlt(target, 0, 0, side, side, BLACKNESS);  // black mask: every pixel opaque
  SelectObject(target, colour);
  DrawBitmap(target, bitmap, RECT{0, 0, side, side});
  SelectObject(target, previous);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  const HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  return icon;
}

RECT PlaceInParent(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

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

MainWindow::MainWindow(HINSTANCE instance) : instance_(instance), fontFace_(PickFontFace()) {
  cubes_ = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_CUBES), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  hand_ = static_cast<HCURSOR>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDC_MANO), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  const auto loadBitmap = [instance](int id) {
    return static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  };
  noEntry_ = loadBitmap(IDB_DIVIETO);
  butterfly_ = loadBitmap(IDB_FARFALLA);
  italy_ = loadBitmap(IDB_ITALIA);
  newNumbersBar_ = loadBitmap(IDB_NUOVI);
  handPicture_ = loadBitmap(IDB_MANO);
  windowBrush_ = CreateSolidBrush(ToColorRef(layout::kWindowBackground));
  accelerators_ = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));

  WNDCLASSEXW mainClass{};
  mainClass.cbSize = sizeof(mainClass);
  mainClass.lpfnWndProc = WindowProc;
  mainClass.hInstance = instance;
  mainClass.hIcon = cubes_;
  mainClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  mainClass.lpszClassName = kMainClass;
  RegisterClassExW(&mainClass);
  WNDCLASSEXW pictureClass{};
  pictureClass.cbSize = sizeof(pictureClass);
  pictureClass.lpfnWndProc = PictureProc;
  pictureClass.hInstance = instance;
  pictureClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  pictureClass.lpszClassName = kPictureClass;
  RegisterClassExW(&pictureClass);

  // An owned window has no task bar button; its owner is never shown.
  owner_ =
      CreateWindowExW(0, L"STATIC", L"Vellatro", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  menu_ = CreateMenu();
  const HMENU credits = CreatePopupMenu();
  AppendMenuW(credits, MF_STRING, IDM_CREDITS, Wide(layout::kCreditsEntry).c_str());
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(credits), Wide(layout::kCreditsMenu).c_str());

  dpi_ = WindowDpi(nullptr);
  CreateWindowExW(WS_EX_DLGMODALFRAME, kMainClass, Wide(layout::kTitle).c_str(),
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, TwipsToPixels(layout::kWindowWidth, dpi_),
                  TwipsToPixels(layout::kWindowHeight, dpi_), owner_, menu_, instance, this);
  dpi_ = WindowDpi(window_);
}

MainWindow::~MainWindow() {
  if (IsWindow(window_) != FALSE) DestroyWindow(window_);
  if (IsWindow(owner_) != FALSE) DestroyWindow(owner_);
  for (const auto& [look, font] : fonts_) DeleteObject(font);
  for (const HBRUSH brush : listBrushes_) DeleteObject(brush);
  for (const HBITMAP bitmap : {noEntry_, butterfly_, italy_, newNumbersBar_, handPicture_})
    DeleteObject(bitmap);
  DestroyIcon(italyIcon_);
  DeleteObject(windowBrush_);
}

void MainWindow::BuildControls() {
  if (built_) return;
  built_ = true;
  CreateControls();
  Layout();
  if (game_ != nullptr) MirrorGame();
}

void MainWindow::Attach(Game& game) {
  game_ = &game;
  if (built_) MirrorGame();
}

void MainWindow::MirrorGame() {
  const GameState& state = game_->State();
  for (const HWND list : lists_) SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const auto mirrorList = [this](ListId list, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) ItemInserted(list, static_cast<int>(i), items[i]);
  };
  mirrorList(ListId::Numbers, state.numbers);
  mirrorList(ListId::Divisible, state.divisible);
  mirrorList(ListId::NotDivisible, state.notDivisible);
  CurrentNumberChanged(state.currentNumber);
  TextChanged(TextId::PlayerName, state.playerName);
  TextChanged(TextId::RecordScore, state.recordScoreText);
  TextChanged(TextId::RecordHolder, state.recordHolderText);
  TextChanged(TextId::Score, state.scoreText);
  TextChanged(TextId::Clock, state.clockText);
  NewNumbersOfferChanged(state.newNumbersOffered);
  for (int icon = 0; icon < kIconCount; ++icon) {
    IconVisibilityChanged(icon, state.iconVisible[static_cast<std::size_t>(icon)]);
  }
}

void MainWindow::Show(int showCommand) {
  BuildControls();
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  SetFocus(ListHandle(ListId::Numbers));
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
  switch (message) {
    case WM_TIMER:
      if (wParam == Win32TickTimer::TimerId() && game_ != nullptr) game_->Tick();
      if (wParam == kClockTimerId) ShowTime();
      return 0;
    case WM_COMMAND:
      // The button's click and its Alt+X accelerator alike.
      if (LOWORD(wParam) == IDC_EXIT && game_ != nullptr) game_->ExitGame();
      if (LOWORD(wParam) == IDC_NEW_NUMBERS && HIWORD(wParam) == BN_CLICKED && game_ != nullptr) {
        game_->NewNumbers();
      }
      return 0;  // the credits entry has no command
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
        const COLORREF colour = label.look->colour == layout::kSystemText ? GetSysColor(COLOR_BTNTEXT)
                                                                          : ToColorRef(label.look->colour);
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
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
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
      // The close button ends the program at once: no farewell, no record.
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kClockTimerId);
      KillTimer(window_, Win32TickTimer::TimerId());
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::CreateControls() {
  for (std::size_t i = 0; i < layout::kLists.size(); ++i) {
    lists_[i] = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
        0, 0, 0, 0, window_, nullptr, instance_, nullptr);
    listBrushes_[i] = CreateSolidBrush(ToColorRef(layout::kLists[i].background));
  }
  SetWindowSubclass(ListHandle(ListId::Numbers), NumbersProc, kNumbersSubclassId,
                    reinterpret_cast<DWORD_PTR>(this));

  for (std::size_t i = 0; i < layout::kLabels.size(); ++i) {
    const layout::Label& look = layout::kLabels[i];
    // A label showing a text of the game stays empty until the game is attached.
    const std::wstring text = look.showsGameText ? std::wstring() : Wide(look.text);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOPREFIX |
                        (look.Has(layout::kCentred) ? SS_CENTER : SS_LEFT) |
                        (look.Has(layout::kBorder) ? WS_BORDER : 0U);
    labels_[i] = {&look, CreateWindowExW(WS_EX_TRANSPARENT, L"STATIC", text.c_str(), style, 0, 0, 0, 0,
                                         window_, nullptr, instance_, nullptr)};
  }

  exit_ = CreateWindowExW(0, L"BUTTON", Wide(layout::kExit.caption).c_str(),
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW, 0, 0, 0, 0,
                          window_, reinterpret_cast<HMENU>(IDC_EXIT), instance_, nullptr);
  newNumbers_ = CreateWindowExW(0, L"BUTTON", Wide(layout::kNewNumbers.caption).c_str(),
                                WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW, 0, 0, 0, 0, window_,
                                reinterpret_cast<HMENU>(IDC_NEW_NUMBERS), instance_, nullptr);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             instance_, nullptr);
  std::wstring tip = Wide(layout::kExit.tooltip);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(exit_);
  tool.lpszText = tip.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

  for (std::size_t i = 0; i < icons_.size(); ++i) {
    Picture& picture = pictures_[i];
    picture.bitmap = i == 0 ? handPicture_ : butterfly_;
    picture.back = i == 8   ? GetSysColor(COLOR_INACTIVEBORDER)
                   : i == 3 ? GetSysColor(COLOR_SCROLLBAR)
                            : ToColorRef(layout::kIconDesignBackground);
    const HWND parent = i == layout::kIconInsideAnother ? icons_[layout::kIconHoldingAnother] : window_;
    icons_[i] =
        CreateWindowExW(0, kPictureClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS | (i == 0 ? 0U : WS_VISIBLE), 0,
                        0, 0, 0, parent, nullptr, instance_, nullptr);
    SetWindowLongPtrW(icons_[i], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&picture));
    // Pictures lie above the labels they overlap.
    SetWindowPos(icons_[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  CreateStatusBar();
}

void MainWindow::CreateStatusBar() {
  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBT_TOOLTIPS | CCS_BOTTOM,
                            0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)),
                            instance_, nullptr);
  SetTimer(window_, kClockTimerId, 1000, nullptr);
}

void MainWindow::Layout() {
  SetWindowPos(window_, nullptr, 0, 0, TwipsToPixels(layout::kWindowWidth, dpi_),
               TwipsToPixels(layout::kWindowHeight, dpi_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto oldFonts = std::move(fonts_);
  fonts_.clear();
  for (std::size_t i = 0; i < layout::kLists.size(); ++i) {
    Place(lists_[i], layout::kLists[i].place);
    SendMessageW(lists_[i], WM_SETFONT, reinterpret_cast<WPARAM>(Font(layout::kLists[i].font)), TRUE);
  }
  for (const Label& label : labels_) {
    Place(label.handle, label.look->place);
    SendMessageW(label.handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font(label.look->font)), TRUE);
    if (label.look->Has(layout::kSizedToText)) SizeToText(label);
  }
  Place(exit_, layout::kExit.place);
  Place(newNumbers_, layout::kNewNumbers.place);
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    const layout::Point& at = layout::kIconPlaces[i];
    Place(icons_[i], layout::Place{at.left, at.top, layout::kIconSide, layout::kIconSide});
  }
  SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(layout::kSystemFont)), TRUE);
  SendMessageW(status_, SB_SETMINHEIGHT,
               static_cast<WPARAM>(TwipsToPixels(layout::kStatusBarHeight, dpi_) - 2), 0);
  SendMessageW(status_, WM_SIZE, 0, 0);
  int parts[2] = {TwipsToPixels(layout::kStatusClockWidth, dpi_), -1};
  SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  // A part takes its text only once it exists.
  const std::wstring help = Wide(layout::kHelp);
  SendMessageW(status_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(help.c_str()));
  SendMessageW(status_, SB_SETTIPTEXTW, 1, reinterpret_cast<LPARAM>(help.c_str()));
  shownTime_.clear();
  ShowTime();
  const HICON oldIcon = italyIcon_;
  italyIcon_ = IconFromBitmap(italy_, MulDiv(16, dpi_, 96));
  SendMessageW(status_, SB_SETICON, 1, reinterpret_cast<LPARAM>(italyIcon_));
  if (oldIcon != nullptr) DestroyIcon(oldIcon);
  for (const auto& [look, font] : oldFonts) DeleteObject(font);
  InvalidateRect(window_, nullptr, TRUE);
}

HFONT MainWindow::Font(const layout::Font& look) {
  const auto key = std::make_tuple(look.points, look.bold, look.italic);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  const int height = -static_cast<int>(std::lround(look.points * dpi_ / 72.0));
  const HFONT font = CreateFontW(height, 0, 0, 0, look.bold ? FW_BOLD : FW_NORMAL, look.italic ? TRUE : FALSE,
                                 FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, fontFace_.c_str());
  fonts_.emplace(key, font);
  return font;
}

void MainWindow::Place(HWND control, const layout::Place& place) {
  SetWindowPos(control, nullptr, TwipsToPixels(place.left, dpi_), TwipsToPixels(place.top, dpi_),
               TwipsToPixels(place.width, dpi_), TwipsToPixels(place.height, dpi_),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SizeToText(const Label& label) {
  const RECT before = PlaceInParent(label.handle);
  const std::wstring text = WindowText(label.handle);
  const HDC dc = GetDC(label.handle);
  const HGDIOBJ previous = SelectObject(dc, Font(label.look->font));
  RECT needed{0, 0, 0, 0};
  // An empty label keeps the height of one line, as a label sized to its text does.
  DrawTextW(dc, text.empty() ? L" " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
  if (text.empty()) needed.right = 0;
  SelectObject(dc, previous);
  ReleaseDC(label.handle, dc);
  const int frame = label.look->Has(layout::kBorder) ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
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

HWND MainWindow::ListHandle(ListId list) const {
  for (std::size_t i = 0; i < layout::kLists.size(); ++i) {
    if (layout::kLists[i].id == list) return lists_[i];
  }
  return nullptr;
}

HWND MainWindow::TextHandle(TextId id) const {
  for (const Label& label : labels_) {
    if (label.look != nullptr && label.look->showsGameText && label.look->gameText == id) return label.handle;
  }
  return nullptr;
}

void MainWindow::ShowTime() {
  wchar_t time[64] = {};
  if (GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, time, 64) == 0) return;
  if (shownTime_ == time) return;
  shownTime_ = time;
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shownTime_.c_str()));
}

// A picture button: its colour, the picture centred above the caption, a raised or pressed frame.
void MainWindow::DrawButton(const DRAWITEMSTRUCT& item) {
  const bool isExit = item.hwndItem == exit_;
  const HBITMAP picture = isExit ? noEntry_ : newNumbersBar_;
  const HDC dc = item.hDC;
  RECT area = item.rcItem;
  const HBRUSH back =
      CreateSolidBrush(ToColorRef(isExit ? layout::kExit.background : layout::kNewNumbers.background));
  FillRect(dc, &area, back);
  DeleteObject(back);
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  DrawEdge(dc, &area, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  const int shift = pressed ? 1 : 0;

  const std::wstring caption = WindowText(item.hwndItem);
  const HGDIOBJ previousFont = SelectObject(dc, Font(isExit ? layout::kExit.font : layout::kNewNumbers.font));
  RECT textSize{0, 0, 0, 0};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textSize, DT_CALCRECT | DT_SINGLELINE);
  const SIZE bitmap = BitmapSize(picture);
  const int pictureWidth = MulDiv(bitmap.cx, dpi_, 96);
  const int pictureHeight = MulDiv(bitmap.cy, dpi_, 96);
  const int gap = MulDiv(2, dpi_, 96);
  const int blockTop =
      area.top + std::max<int>(0, ((area.bottom - area.top) - (pictureHeight + gap + textSize.bottom)) / 2);

  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  const int pictureLeft = area.left + ((area.right - area.left) - pictureWidth) / 2 + shift;
  DrawBitmap(
      dc, picture,
      RECT{pictureLeft, blockTop + shift, pictureLeft + pictureWidth, blockTop + shift + pictureHeight});
  RECT textPlace{area.left + shift, blockTop + pictureHeight + gap + shift, area.right + shift, area.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textPlace,
            DT_CENTER | DT_TOP | DT_SINGLELINE);
  RestoreDC(dc, saved);
  SelectObject(dc, previousFont);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = area;
    InflateRect(&focus, -2, -2);
    DrawFocusRect(dc, &focus);
  }
}

LRESULT CALLBACK MainWindow::PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) {
    return message == WM_ERASEBKGND ? 1 : DefWindowProcW(window, message, wParam, lParam);
  }
  const auto* picture = reinterpret_cast<const Picture*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  RECT area{};
  GetClientRect(window, &area);
  if (picture != nullptr) {
    const HBRUSH back = CreateSolidBrush(picture->back);
    FillRect(dc, &area, back);
    DeleteObject(back);
    if (picture->bitmap != nullptr) DrawBitmap(dc, picture->bitmap, area);
  }
  EndPaint(window, &paint);
  return 0;
}

LRESULT CALLBACK MainWindow::NumbersProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, NumbersProc, kNumbersSubclassId);
  return reinterpret_cast<MainWindow*>(self)->OnNumbersMessage(message, wParam, lParam);
}

// The drag: a press on the number list asks the game to start one; while the button is held the pointer
// shows the hand, and the list under the release point receives the drop.
LRESULT MainWindow::OnNumbersMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND numbers = ListHandle(ListId::Numbers);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
      if (dragging_ || game_ == nullptr) return 0;
      SetFocus(numbers);
      // The list box makes the item nearest the pointer current, as its own press would.
      int pressed = -1;
      if (SendMessageW(numbers, LB_GETCOUNT, 0, 0) > 0) {
        pressed = LOWORD(SendMessageW(numbers, LB_ITEMFROMPOINT, 0, lParam));
      }
      if (game_->BeginNumberDrag(pressed)) {
        dragging_ = true;
        dragReleaseMessage_ = ReleaseFor(message);
        SetCapture(numbers);
        SetCursor(hand_);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (!dragging_) break;
      SetCursor(hand_);
      return 0;
    case WM_SETCURSOR:
      if (!dragging_) break;
      SetCursor(hand_);
      return TRUE;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (!dragging_) break;
      if (message == dragReleaseMessage_) {
        POINT released{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(numbers, &released);
        EndDrag(released);
      }
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;  // capture taken away: the drag ends without a drop
      break;
    default:
      break;
  }
  return DefSubclassProc(numbers, message, wParam, lParam);
}

void MainWindow::EndDrag(POINT releasedAt) {
  dragging_ = false;
  ReleaseCapture();
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  const HWND target = WindowFromPoint(releasedAt);
  if (target == ListHandle(ListId::Divisible)) {
    game_->DropOnDivisible();
  } else if (target == ListHandle(ListId::NotDivisible)) {
    game_->DropOnNotDivisible();
  }
}

void MainWindow::ItemInserted(ListId list, int index, const std::string& text) {
  BuildControls();
  SendMessageW(ListHandle(list), LB_INSERTSTRING, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(ToWide(text).c_str()));
}

void MainWindow::ItemRemoved(ListId list, int index) {
  BuildControls();
  SendMessageW(ListHandle(list), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void MainWindow::CurrentNumberChanged(int index) {
  BuildControls();
  SendMessageW(ListHandle(ListId::Numbers), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void MainWindow::TextChanged(TextId id, const std::string& text) {
  BuildControls();
  // The first status bar part shows the time of day, which hides any text given to it.
  if (id == TextId::StatusTitle) return;
  for (const Label& label : labels_) {
    if (!label.look->showsGameText || label.look->gameText != id) continue;
    const RECT before = PlaceInParent(label.handle);
    SetWindowTextW(label.handle, ToWide(text).c_str());
    if (label.look->Has(layout::kSizedToText)) SizeToText(label);
    RepaintUnder(label.handle, before);
  }
}

void MainWindow::NewNumbersOfferChanged(bool shown) {
  BuildControls();
  ShowWindow(newNumbers_, shown ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::IconVisibilityChanged(int icon, bool visible) {
  if (!built_) return;  // the controls take the game's state when they are built
  ShowWindow(icons_[static_cast<std::size_t>(icon)], visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::IconsTakeWindowBackground() {
  BuildControls();
  for (std::size_t i = 1; i < pictures_.size(); ++i) {
    pictures_[i].back = ToColorRef(layout::kWindowBackground);
    InvalidateRect(icons_[i], nullptr, TRUE);
  }
}

void MainWindow::CenterWindow() {
  RECT outer{};
  GetWindowRect(window_, &outer);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2;
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vellatro::win32
