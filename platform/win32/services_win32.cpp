// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/services_win32.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/system_function.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"

namespace vellatro {

namespace {

// The input box's template, built in memory so that the dialog needs no resource of the executable.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short width, short height, const wchar_t* title, WORD fontPoints,
                 const wchar_t* fontFace) {
    AddDword(style);
    AddDword(0);  // extended style
    countAt_ = words_.size();
    words_.push_back(0);  // number of items, counted by AddItem
    AddShorts({0, 0, width, height});
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    AddText(title);
    words_.push_back(fontPoints);
    AddText(fontFace);
  }

  // classAtom: 0x0080 button, 0x0081 edit, 0x0082 static.
  void AddItem(WORD classAtom, WORD id, DWORD style, short x, short y, short width, short height,
               const wchar_t* text) {
    if (words_.size() % 2 != 0) words_.push_back(0);  // items start on a DWORD boundary
    AddDword(style | WS_CHILD | WS_VISIBLE);
    AddDword(0);
    AddShorts({x, y, width, height});
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    AddText(text);
    words_.push_back(0);  // no creation data
    ++words_[countAt_];
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void AddDword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void AddShorts(std::initializer_list<short> values) {
    for (const short value : values) words_.push_back(static_cast<WORD>(value));
  }
  void AddText(const wchar_t* text) {
    for (; *text != L'\0'; ++text) words_.push_back(static_cast<WORD>(*text));
    words_.push_back(0);
  }

  std::vector<WORD> words_;
  std::size_t countAt_ = 0;
};

constexpr WORD kPromptId = 100;
constexpr WORD kAnswerId = 101;

struct InputBoxData {
  std::wstring prompt;
  std::wstring answer;
};

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* data = reinterpret_cast<InputBoxData*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, kPromptId, data->prompt.c_str());
      SetForegroundWindow(dialog);
      return TRUE;  // focus goes to the first tab stop: the answer
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* data = reinterpret_cast<InputBoxData*>(GetWindowLongPtrW(dialog, DWLP_USER));
        const HWND answer = GetDlgItem(dialog, kAnswerId);
        data->answer.assign(static_cast<std::size_t>(GetWindowTextLengthW(answer)) + 1, L'\0');
        const int length = GetWindowTextW(answer, data->answer.data(), static_cast<int>(data->answer.size()));
        data->answer.resize(static_cast<std::size_t>(length));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// The width a caption needs for its title in the caption font, beside its icon and three buttons. Bold,
// with room to spare: under Wine the window manager draws the caption in a font of its own.
int CaptionWidth(HWND window) {
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  title.resize(
      static_cast<std::size_t>(GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  metrics.lfCaptionFont.lfWeight = FW_BOLD;
  const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  const HDC dc = GetDC(window);
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  DeleteObject(font);
  constexpr int kIconAndButtons = 4;
  constexpr int kMargins = 4;
  return extent.cx + (kIconAndButtons + kMargins) * GetSystemMetrics(SM_CXSIZE);
}

// A message box's controls are its own children, none of theirs.
BOOL CALLBACK ShiftChild(HWND child, LPARAM by) {
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  SetWindowPos(child, nullptr, place.left + static_cast<int>(by), place.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// A message box sizes itself from its prompt, and a title longer than that is cut ("D...6"): as it first
// activates, a box narrower than its title is widened about its centre, its contents moved with it.
LRESULT CALLBACK WidenForTitle(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wParam);
    wchar_t className[16] = {};
    GetClassNameW(box, className, 16);
    RECT outer{};
    GetWindowRect(box, &outer);
    const int grow =
        std::wstring(className) == L"#32770" ? CaptionWidth(box) - (outer.right - outer.left) : 0;
    if (grow > 0) {
      SetWindowPos(box, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
                   outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
      EnumChildWindows(box, ShiftChild, grow / 2);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Tells the watcher of a box from before it opens until after it has closed.
class WatchedBox {
 public:
  explicit WatchedBox(BoxWatcher* watcher) : watcher_(watcher) {
    if (watcher_ != nullptr) watcher_->BoxOpening();
  }
  ~WatchedBox() {
    if (watcher_ != nullptr) watcher_->BoxClosed();
  }
  WatchedBox(const WatchedBox&) = delete;
  WatchedBox& operator=(const WatchedBox&) = delete;

 private:
  BoxWatcher* watcher_;
};

}  // namespace

void Win32Dialogs::MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) {
  const UINT type = MB_OK | (style == BoxStyle::Critical ? MB_ICONHAND : 0U);
  // A box given no title carries the application's, as on Linux, rather than an empty caption.
  const std::string& shownTitle = title.empty() ? appTitle_ : title;
  const WatchedBox watched(watcher_);
  const HHOOK widen = SetWindowsHookExW(WH_CBT, WidenForTitle, nullptr, GetCurrentThreadId());
  MessageBoxW(owner_, win32::ToWide(prompt).c_str(), win32::ToWide(shownTitle).c_str(), type);
  if (widen != nullptr) UnhookWindowsHookEx(widen);
}

std::string Win32Dialogs::InputBox(const std::string& prompt) {
  const std::wstring title = win32::ToWide(appTitle_);
  // Laid out like the classic input box: prompt at the top left, OK and Annulla on the right, the answer
  // across the bottom. Units are dialog units of the 8-point shell font.
  DialogTemplate dialog(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 250, 90,
                        title.c_str(), 8, L"MS Shell Dlg");
  dialog.AddItem(0x0081, kAnswerId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 68, 236, 14, L"");
  dialog.AddItem(0x0080, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 190, 7, 53, 14, L"OK");
  dialog.AddItem(0x0080, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 190, 25, 53, 14, L"Annulla");
  dialog.AddItem(0x0082, kPromptId, SS_LEFT | SS_NOPREFIX, 7, 7, 176, 56, L"");

  InputBoxData data{win32::ToWide(prompt), {}};
  const WatchedBox watched(watcher_);
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner_,
                                                 InputBoxProc, reinterpret_cast<LPARAM>(&data));
  return answer == IDOK ? win32::FromWide(data.answer) : std::string();
}

void Win32TickTimer::Attach(HWND window) {
  window_ = window;
  if (enabled_) SetTimer(window_, TimerId(), PeriodMs(), nullptr);
}

void Win32TickTimer::Enable() {
  enabled_ = true;
  enabledAt_ = GetTickCount64();
  if (window_ != nullptr) SetTimer(window_, TimerId(), PeriodMs(), nullptr);
}

void Win32TickTimer::Disable() {
  enabled_ = false;
  if (window_ != nullptr) KillTimer(window_, TimerId());
}

double Win32TickTimer::Value() { return enabled_ ? static_cast<double>(GetTickCount64() - enabledAt_) : 0.0; }

std::string Win32Calendar::ShortDate() {
  wchar_t date[128] = {};
  const int length =
      GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128, nullptr);
  return length > 0 ? win32::FromWide(std::wstring(date, static_cast<std::size_t>(length - 1)))
                    : std::string();
}

std::string Win32Folders::AppFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // truncated: try again with room for a long path
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  return win32::FromWide(separator == std::wstring::npos ? std::wstring() : path.substr(0, separator));
}

std::string Win32Folders::RecordFolder() {
  // The shell and COM are loaded here, after the start-up boxes, rather than with the program.
  using GetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
  using TaskMemFree = void(WINAPI*)(LPVOID);
  static const auto getKnownFolderPath =
      win32::SystemFunction<GetKnownFolderPath>(L"shell32.dll", "SHGetKnownFolderPath");
  static const auto taskMemFree = win32::SystemFunction<TaskMemFree>(L"ole32.dll", "CoTaskMemFree");
  std::wstring folder;
  PWSTR appData = nullptr;
  if (getKnownFolderPath != nullptr && taskMemFree != nullptr &&
      SUCCEEDED(getKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &appData))) {
    folder = appData;
    taskMemFree(appData);
  }
  if (folder.empty()) return AppFolder() + "\\Vellatro";  // no profile: keep the record beside the game
  return win32::FromWide(folder) + "\\Vellatro";
}

void Win32Terminator::EndProgram() { ExitProcess(0); }

}  // namespace vellatro
