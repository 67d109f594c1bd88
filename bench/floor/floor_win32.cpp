// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Win32 program going through the same screens as the game: a name box, a greeting, a window with a
// list box of 265 numbers and an Exit button. It is what the system alone costs, measured under Wine.
#include <windows.h>

#include <cwchar>
#include <vector>

namespace {

// kEdit is the name box's control ID, read back by AskProc; kExit is the Exit button's ID, passed
// in the HMENU slot and matched in WindowProc.
constexpr int kEdit = 100;
constexpr int kExit = 101;
// Static storage, so it starts zeroed and the greeting shows an empty name until AskProc fills it;
// holds 63 characters plus the terminator, and GetDlgItemTextW truncates longer input.
wchar_t g_name[64];

// Appends a UTF-16 text, zero included, to an in-memory dialog template.
void PutText(std::vector<WORD>& t, const wchar_t* text) {
  // Each wchar_t goes in as one WORD, which fits because wchar_t is 16 bits on Windows.
  for (; *text != 0; ++text) t.push_back(static_cast<WORD>(*text));
  t.push_back(0);
}

// Appends one control to the template: the aligned DLGITEMTEMPLATE header, the class as a
// predefined ordinal (0x0080 button, 0x0081 edit, 0x0082 static), the title, and a zero
// creation-data size.
void PutItem(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
             const wchar_t* text) {
  while (t.size() % 2 != 0) t.push_back(0);  // items are DWORD-aligned
  DLGITEMTEMPLATE item{style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
  const auto* raw = reinterpret_cast<const WORD*>(&item);
  t.insert(t.end(), raw, raw + sizeof item / sizeof(WORD));
  // 0xFFFF says the next WORD is a class ordinal rather than a class name string.
  t.push_back(0xFFFF);
  t.push_back(cls);
  PutText(t, text);
  t.push_back(0);  // no creation data
}

INT_PTR CALLBACK AskProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // TRUE lets the system focus the first WS_TABSTOP control, here OK.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // Read for both OK and Annulla (Escape also sends IDCANCEL), so the greeting uses whatever was
    // typed either way.
    GetDlgItemTextW(dialog, kEdit, g_name, 64);
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

void AskName() {
  std::vector<WORD> t;
  // Style, no extended style, 4 items matching the four PutItem calls below, at 0,0 (DS_CENTER
  // centres it), 240 by 80 dialog units.
  DLGTEMPLATE head{
      DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 4, 0, 0, 240, 80};
  const auto* raw = reinterpret_cast<const WORD*>(&head);
  t.insert(t.end(), raw, raw + sizeof head / sizeof(WORD));
  t.push_back(0);  // no menu
  t.push_back(0);  // standard class
  PutText(t, L"Vellatro");
  // The point size, required here because DS_SETFONT is set; the typeface follows.
  t.push_back(8);
  PutText(t, L"MS Shell Dlg");
  PutItem(t, SS_LEFT, 8, 8, 160, 40, 0xFFFF, 0x0082, L"Come ti chiami?");
  PutItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 180, 8, 50, 14, IDOK, 0x0080, L"OK");
  PutItem(t, BS_PUSHBUTTON | WS_TABSTOP, 180, 26, 50, 14, IDCANCEL, 0x0080, L"Annulla");
  PutItem(t, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 58, 224, 12, kEdit, 0x0081, L"");
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr,
                          AskProc, 0);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The farewell box is modal; DestroyWindow then sends WM_DESTROY, which posts WM_QUIT and ends
  // the loop in wWinMain.
  if (message == WM_COMMAND && LOWORD(wParam) == kExit) {
    MessageBoxW(window, L"Ciao a presto.", L"Data", MB_OK);
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  AskName();
  // Fits: 1 space + 63 name characters + 34 tail characters + terminator = 99 of 128.
  wchar_t greeting[128] = L" ";
  wcscat(greeting, g_name);
  wcscat(greeting, L" vediamo se sei un vero campione  ");
  MessageBoxW(nullptr, greeting, L"Vellatro", MB_OK);

  WNDCLASSW cls{};
  cls.lpfnWndProc = WindowProc;
  cls.hInstance = instance;
  // 32512 is the predefined arrow cursor.
  cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  // A system colour index plus one stands for that colour's brush.
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = L"VellatroFloor";
  RegisterClassW(&cls);
  HWND window = CreateWindowExW(0, cls.lpszClassName, L"Drag&Drop- Vellatro", WS_CAPTION | WS_SYSMENU,
                                CW_USEDEFAULT, CW_USEDEFAULT, 632, 644, nullptr, nullptr, instance, nullptr);
  // No LBS_SORT, so the numbers stay in the order added, 1 to 265.
  HWND numbers = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 192, 80,
                                 241, 372, window, nullptr, instance, nullptr);
  for (int n = 1; n <= 265; ++n) {
    wchar_t text[8];
    wsprintfW(text, L"%d", n);
    SendMessageW(numbers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  CreateWindowExW(0, L"BUTTON", L"Exit", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 504, 8, 121, 65, window,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kExit)), instance, nullptr);
  ShowWindow(window, show);
  MSG msg;
  // GetMessageW returns -1 on error and 0 on WM_QUIT; > 0 stops on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
