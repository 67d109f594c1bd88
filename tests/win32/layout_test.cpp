// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 window against the design, at the resolution of the Wine prefix it runs in (VELLATRO_TEST_DPI,
// 96 by default): places in pixels, texts, colours as the screen shows them, fonts, frames, alignment, the
// window's frame and place, the status bar and its tooltip, Alt+X, and pictures drawn for the resolution.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "platform/win32/file_store_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#include "tests/support/expected_layout.h"
#include "tests/support/fakes.h"
#include "tests/win32/box_player.h"
#include "window/win32/main_window.h"
#include "window/win32/resource.h"

namespace vellatro::win32 {
namespace {

using testing::TextOf;

// If the variable is unset the result is 96. std::atoi gives 0 for text that is not a number.
int TestDpi() {
  const char* asked = std::getenv("VELLATRO_TEST_DPI");
  return asked != nullptr ? std::atoi(asked) : 96;
}

// The result stays a double, so any rounding is left to Within1 and not done here.
double Px(int twips) { return expected::Pixels(twips, TestDpi()); }

// Allows one pixel either way for rounding. For example, 101 against 100.4 passes, while 102
// against 100.4 fails.
bool Within1(double actual, double wanted) { return std::abs(actual - wanted) <= 1.0; }

// Where a control lies in its parent's client area.
RECT InParent(HWND control) {
  RECT place{};
  // GetWindowRect gives screen coordinates. MapWindowPoints then treats the RECT as its two corner
  // POINTs and turns both into the parent's client coordinates.
  GetWindowRect(control, &place);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Pumps the window's messages for a while, so that it paints and its timers run.
void Pump(DWORD milliseconds) {
  // Each pass drains every queued message, then sleeps 10 ms until the deadline. The loop always
  // makes at least one pass, even for 0 ms.
  const DWORD end = GetTickCount() + milliseconds;
  MSG message{};
  do {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  } while (GetTickCount() < end);
}

// What the screen shows of a window's area, as 0x00RRGGBB pixels, row by row.
struct Shot {
  int width = 0;
  int height = 0;
  // The pixels are stored row by row, so a pixel's index is y * width + x.
  std::vector<std::uint32_t> pixels;
  // x and y must lie inside the shot.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // Counts each colour, leaving inset pixels out on every edge. On a 20 by 10 shot, an inset of 3
  // counts a 14 by 4 area.
  std::map<std::uint32_t, int> Counts(int inset = 0) const {
    std::map<std::uint32_t, int> counts;
    for (int y = inset; y < height - inset; ++y) {
      for (int x = inset; x < width - inset; ++x) ++counts[At(x, y)];
    }
    return counts;
  }
};

// Copies whatever the screen shows inside the control's window rectangle, frame included, so
// anything lying over the control is captured too.
Shot ShotOf(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  Shot shot;
  shot.width = place.right - place.left;
  shot.height = place.bottom - place.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = shot.width;
  // A negative height makes the DIB top-down, so row 0 is the top row, as At expects.
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP target = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, target);
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, place.left, place.top, SRCCOPY);
  // GDI may still be drawing into the DIB, so it is flushed before its bits are read directly.
  GdiFlush();
  const auto* data = static_cast<const std::uint32_t*>(bits);
  shot.pixels.assign(data, data + static_cast<std::ptrdiff_t>(shot.width) * shot.height);
  // The top byte is not colour. Masking it leaves 0x00RRGGBB values that compare equal with
  // Pixel's.
  for (std::uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFFU;
  // The old bitmap is selected back into the DC before the target is deleted, and the DCs are
  // released last.
  SelectObject(memory, previous);
  DeleteObject(target);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// A bitmap of the program's resources drawn over side x side pixels, as the screen would show it.
Shot Drawn(int resource, int width, int height) {
  // The resource is loaded as a DIB section, and its own size is read with GetObjectW to serve as
  // the stretch source.
  const auto bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  BITMAP size{};
  GetObjectW(bitmap, sizeof(size), &size);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HDC source = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP target = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, target);
  const HGDIOBJ previousSource = SelectObject(source, bitmap);
  // HALFTONE averages source pixels when the bitmap is scaled, instead of dropping or repeating
  // them.
  SetStretchBltMode(memory, HALFTONE);
  StretchBlt(memory, 0, 0, width, height, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
  GdiFlush();
  Shot shot;
  shot.width = width;
  shot.height = height;
  const auto* data = static_cast<const std::uint32_t*>(bits);
  shot.pixels.assign(data, data + static_cast<std::ptrdiff_t>(width) * height);
  for (std::uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFFU;
  SelectObject(source, previousSource);
  SelectObject(memory, previous);
  DeleteObject(target);
  DeleteObject(bitmap);
  DeleteDC(source);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// How many pixels differ by more than a shade in some channel.
int Differences(const Shot& a, const Shot& b) {
  // Shots of different sizes return more than their pixel count, so any limit fails. Otherwise
  // each pixel counts at most once, even if several channels differ. For example, 0x102030 against
  // 0x10202A differs by 6 in blue and is not counted, while against 0x102040 it differs by 16 and
  // is.
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  int differ = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (unsigned shift : {0U, 8U, 16U}) {
      const int one = static_cast<int>((a.pixels[i] >> shift) & 0xFFU);
      const int two = static_cast<int>((b.pixels[i] >> shift) & 0xFFU);
      if (std::abs(one - two) > 8) {
        ++differ;
        break;
      }
    }
  }
  return differ;
}

// Masks to the same 24 bits a Shot keeps, so design colours and screen pixels compare as equal
// values.
std::uint32_t Pixel(expected::Rgb rgb) { return rgb & 0xFFFFFFU; }

// Passed to FindStatic: text is what it looks for, and handle is what it finds, or stays null.
struct Found {
  std::wstring text;
  HWND handle = nullptr;
};

// EnumChildWindows visits descendants at every depth. Returning FALSE stops at the first Static
// control whose text matches.
BOOL CALLBACK FindStatic(HWND child, LPARAM found) {
  auto* wanted = reinterpret_cast<Found*>(found);
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (std::wstring(className) == L"Static" && TextOf(child) == FromWide(wanted->text)) {
    wanted->handle = child;
    return FALSE;
  }
  return TRUE;
}

// Stores the first visible tooltip window of the enumerated thread and stops there.
BOOL CALLBACK FindVisibleTip(HWND window, LPARAM found) {
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (std::wstring(className) == L"tooltips_class32" && IsWindowVisible(window) != FALSE) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Builds its own window and game rather than using MainWindowTest. It uses fake services, apart
// from a real file store over a temporary folder.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::DrainMessages();
    // The folder is named after the process id, so processes running at the same time do not share
    // records.
    record_ =
        std::filesystem::temp_directory_path() / ("vellatro-layout-" + std::to_string(GetCurrentProcessId()));
    folders_.recordFolder = FromWide(record_.wstring());
    std::filesystem::create_directories(record_);
    // A stored record, which keeps its line ending in the game.
    WriteRecord("aparidrop.txt", "12\r\n");
    WriteRecord("paridrop.txt", "Bruno\r\n");
    // The window exists before the game is built against it. It is attached to the game, and the
    // name the fake box returns is set, before StartGame runs. The pump then lets the window
    // paint.
    window_ = std::make_unique<MainWindow>(GetModuleHandleW(nullptr));
    game_ = std::make_unique<Game>(
        Services{dialogs_, sound_, random_, timer_, calendar_, folders_, terminator_, files_}, *window_);
    window_->Attach(*game_);
    dialogs_.typedName = "Anna";
    game_->StartGame();
    window_->Show(SW_SHOWNORMAL);
    SetForegroundWindow(window_->Handle());
    Pump(300);
    // Start-up entries are dropped, so that tests such as Alt+X see only their own.
    log_.clear();
  }
  void TearDown() override {
    // The game was built with a reference to *window_, so it is destroyed first. The error_code
    // form of remove_all reports failure instead of throwing.
    game_.reset();
    window_.reset();
    testing::DrainMessages();
    std::error_code ignored;
    std::filesystem::remove_all(record_, ignored);
  }
  void WriteRecord(const char* name, const std::string& bytes) const {
    // CREATE_ALWAYS truncates any old file, and WriteFile writes the bytes as they are, so the
    // "\r\n" reaches the file unchanged.
    const HANDLE file = CreateFileW((record_ / name).wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  // The control the design names.
  HWND Control(const std::string& name) const {
    static const std::map<std::string, TextId> kGameTexts{{"tempo", TextId::Clock},
                                                          {"Lblpunteggio", TextId::Score},
                                                          {"lblnome1", TextId::PlayerName},
                                                          {"lblnome", TextId::RecordHolder},
                                                          {"lblpunti", TextId::RecordScore}};
    // Names the window keeps handles for are mapped directly. "picIcon" has 7 characters, so
    // "picIcon3" gives icon 3. Any other design name is a fixed label, found by its design text
    // among the Static children. An unknown name gives nullptr.
    if (name == "numeri") return window_->ListHandle(ListId::Numbers);
    if (name == "lstpari") return window_->ListHandle(ListId::Divisible);
    if (name == "lstdispari") return window_->ListHandle(ListId::NotDivisible);
    if (name == "cmdExit") return window_->ExitButton();
    if (name == "Command2") return window_->NewNumbersButton();
    if (name.rfind("picIcon", 0) == 0) return window_->IconHandle(std::stoi(name.substr(7)));
    const auto game = kGameTexts.find(name);
    if (game != kGameTexts.end()) return window_->TextHandle(game->second);
    for (const expected::Control& row : expected::kControls) {
      if (row.name != name) continue;
      Found found{ToWide(row.text), nullptr};
      EnumChildWindows(window_->Handle(), FindStatic, reinterpret_cast<LPARAM>(&found));
      return found.handle;
    }
    return nullptr;
  }

  // Rests the pointer on a point of the screen and waits for a tooltip: its text, or empty.
  std::string TipAt(POINT point) {
    // The pointer goes 3 pixels to the left first, so that reaching the point is a real move the
    // tooltip can hear.
    SetCursorPos(point.x - 3, point.y);
    Pump(100);
    SetCursorPos(point.x, point.y);
    HWND tip = nullptr;
    // Polls for up to 4 seconds, pumping 50 ms at a time, until a tooltip of this thread is
    // visible.
    const DWORD end = GetTickCount() + 4000;
    while (tip == nullptr && GetTickCount() < end) {
      Pump(50);
      EnumThreadWindows(GetCurrentThreadId(), FindVisibleTip, reinterpret_cast<LPARAM>(&tip));
    }
    return tip != nullptr ? TextOf(tip) : std::string();
  }

  std::filesystem::path record_;
  // log_ is declared before the fakes that take it, because members are initialised in declaration
  // order.
  vellatro::testing::Log log_;
  vellatro::testing::FakeDialogs dialogs_{log_};
  vellatro::testing::FakeSound sound_{log_};
  vellatro::testing::FakeRandom random_{log_};
  vellatro::testing::FakeTimer timer_{log_};
  vellatro::testing::FakeCalendar calendar_;
  vellatro::testing::FakeFolders folders_;
  vellatro::testing::FakeTerminator terminator_{log_};
  Win32FileStore files_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Game> game_;
};

// The window must report the DPI the prefix was set to.
TEST_F(LayoutTest, RunsAtTheResolutionOfItsPrefix) { EXPECT_EQ(window_->Dpi(), TestDpi()); }

// Sized labels keep their corner and fit their text; the others stand on their design place to the pixel.
TEST_F(LayoutTest, ControlsStandWhereTheDesignPutsThem) {
  for (const expected::Control& row : expected::kControls) {
    SCOPED_TRACE(row.name);
    const HWND control = Control(row.name);
    ASSERT_NE(control, nullptr);
    const RECT place = InParent(control);
    // Left and top must each match the design within a pixel. Fixed-size controls must also match
    // on right and bottom.
    EXPECT_TRUE(Within1(place.left, Px(row.place.left))) << place.left << " for " << Px(row.place.left);
    EXPECT_TRUE(Within1(place.top, Px(row.place.top))) << place.top << " for " << Px(row.place.top);
    if (!row.sizedToText) {
      EXPECT_TRUE(Within1(place.right, Px(row.place.left + row.place.width))) << place.right;
      EXPECT_TRUE(Within1(place.bottom, Px(row.place.top + row.place.height))) << place.bottom;
    } else {
      // Exactly its text in its own font, and its frame.
      const std::wstring text = ToWide(TextOf(control));
      const HDC dc = GetDC(control);
      const HGDIOBJ previous =
          SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, previous);
      ReleaseDC(control, dc);
      // WS_BORDER adds one pixel on each side, so 2 in all. A bordered text 57 pixels wide should
      // be 59 wide.
      const int frame = row.border ? 2 : 0;
      EXPECT_EQ(place.right - place.left, extent.cx + frame);
      EXPECT_EQ(place.bottom - place.top, metrics.tmHeight + frame);
    }
    EXPECT_EQ(IsWindowVisible(control) != FALSE, row.shown);
  }
  for (const expected::Icon& icon : expected::kIcons) {
    SCOPED_TRACE("picIcon" + std::to_string(icon.index));
    const HWND control = window_->IconHandle(icon.index);
    ASSERT_NE(control, nullptr);
    // A nested icon has the other icon as its parent, so InParent measures it from that icon.
    if (icon.insideIcon >= 0) {
      EXPECT_EQ(GetParent(control), window_->IconHandle(icon.insideIcon));
    }
    const RECT place = InParent(control);
    EXPECT_TRUE(Within1(place.left, Px(icon.left)));
    EXPECT_TRUE(Within1(place.top, Px(icon.top)));
    EXPECT_TRUE(Within1(place.right, Px(icon.left + expected::kIconSide)));
    EXPECT_TRUE(Within1(place.bottom, Px(icon.top + expected::kIconSide)));
    EXPECT_FALSE(IsWindowVisible(control));
    EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & WS_BORDER, 0);
  }
}

TEST_F(LayoutTest, ControlsHaveTheirTextsFontsFramesAndAlignment) {
  for (const expected::Control& row : expected::kControls) {
    SCOPED_TRACE(row.name);
    const HWND control = Control(row.name);
    ASSERT_NE(control, nullptr);
    LOGFONTW font{};
    ASSERT_NE(
        GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font),
        0);
    // A negative lfHeight is the character height in pixels, which is points * dpi / 72. At 96
    // dpi, 8 points give 10.67, so both -10 and -11 pass.
    EXPECT_TRUE(Within1(-font.lfHeight, row.font.points * TestDpi() / 72.0)) << font.lfHeight;
    // Bold means a weight of at least FW_BOLD, which is 700.
    EXPECT_EQ(font.lfWeight >= FW_BOLD, row.font.bold);
    EXPECT_EQ(font.lfItalic != 0, row.font.italic);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const LONG extended = GetWindowLongW(control, GWL_EXSTYLE);
    switch (row.kind) {
      case expected::Kind::Label:
        EXPECT_EQ((style & WS_BORDER) != 0, row.border);
        // SS_TYPEMASK leaves only the static's type, which must be SS_CENTER or SS_LEFT.
        EXPECT_EQ(style & SS_TYPEMASK, row.align == expected::Align::Centre ? SS_CENTER : SS_LEFT);
        break;
      case expected::Kind::List:
        // A list's frame can come from either WS_BORDER or WS_EX_CLIENTEDGE.
        EXPECT_EQ((style & WS_BORDER) != 0 || (extended & WS_EX_CLIENTEDGE) != 0, row.border);
        break;
      case expected::Kind::Button:
        EXPECT_EQ(TextOf(control), row.text);
        break;
      case expected::Kind::Icon:
        break;
    }
  }
  // The fixed labels show the design's texts; the record labels the stored record without its line ending.
  for (const char* name : {"Label3", "Label2", "Label5", "Label4", "Label6", "Label12", "Label13"}) {
    // Control finds these labels by their design text, so a non-null handle means each one shows
    // that text.
    EXPECT_NE(Control(name), nullptr) << name;
  }
  // The labels lose the stored line ending, while the game's state keeps it.
  EXPECT_EQ(TextOf(Control("lblpunti")), "12");
  EXPECT_EQ(TextOf(Control("lblnome")), "Bruno");
  EXPECT_EQ(game_->State().recordScoreText, "12\r\n");
}

// As a person sees them: the background's colour, or the window's through a transparent label, and some
// text in the text's colour. The target lists and the hidden button are given something to show.
TEST_F(LayoutTest, ControlsShowTheirColours) {
  // The target lists get one item each and the new-numbers button is shown, so that each of them
  // has text to paint.
  window_->ItemInserted(ListId::Divisible, 0, "300");
  window_->ItemInserted(ListId::NotDivisible, 0, "302");
  window_->NewNumbersOfferChanged(true);
  Pump(300);
  const Shot client = ShotOf(window_->Handle());
  EXPECT_GT(client.Counts()[Pixel(expected::kWindowBackground)], 0);
  for (const expected::Control& row : expected::kControls) {
    SCOPED_TRACE(row.name);
    const Shot shot = ShotOf(Control(row.name));
    const auto counts = shot.Counts();
    if (row.background == expected::kTransparent) {
      const auto most = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
      // A transparent label must mostly show the window's own background colour.
      EXPECT_EQ(most->first, Pixel(expected::kWindowBackground));
    } else {
      EXPECT_GT(counts.count(Pixel(row.background)), 0U);
    }
    // The frame is left out: it is black too.
    EXPECT_GT(
        shot.Counts(row.border || row.kind == expected::Kind::List ? 3 : 0).count(Pixel(row.foreground)), 0U);
  }
}

// Windows' fixed dialog frame with a close button alone, off the task bar, centred by its outer size.
TEST_F(LayoutTest, WindowHasItsFrameSizeAndPlace) {
  const HWND window = window_->Handle();
  EXPECT_EQ(TextOf(window), expected::kCaption);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  // Both the caption and the system menu must be present, with no sizing frame and no minimise or
  // maximise box.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  const LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
  EXPECT_NE(extended & WS_EX_DLGMODALFRAME, 0);
  // A window owned by a hidden one has no task bar button, unless it asks for one.
  EXPECT_EQ(extended & WS_EX_APPWINDOW, 0);
  const HWND owner = GetWindow(window, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(IsWindowVisible(owner));
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_TRUE(Within1(outer.right - outer.left, Px(expected::kOuterWidth))) << outer.right - outer.left;
  EXPECT_TRUE(Within1(outer.bottom - outer.top, Px(expected::kOuterHeight))) << outer.bottom - outer.top;
  // The window is centred by its outer size. On a 1024-pixel screen, a window 600 pixels wide has
  // its left edge at 212.
  EXPECT_TRUE(Within1(outer.left, (GetSystemMetrics(SM_CXSCREEN) - Px(expected::kOuterWidth)) / 2))
      << outer.left;
  EXPECT_TRUE(Within1(outer.top, (GetSystemMetrics(SM_CYSCREEN) - Px(expected::kOuterHeight)) / 2))
      << outer.top;
}

TEST_F(LayoutTest, StatusBarHasTheTimeAndTheHelpWithItsTooltip) {
  const HWND bar = window_->StatusBarHandle();
  ASSERT_NE(bar, nullptr);
  RECT client{};
  GetClientRect(window_->Handle(), &client);
  const RECT place = InParent(bar);
  // The bar is its design height, flush with the bottom and spanning the full client width.
  EXPECT_TRUE(Within1(place.bottom - place.top, Px(expected::kStatusBarHeight))) << place.bottom - place.top;
  EXPECT_EQ(place.bottom, client.bottom);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.right, client.right);
  int parts[4] = {};
  // SB_GETPARTS returns the number of parts, which must be two.
  ASSERT_EQ(SendMessageW(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 2);
  EXPECT_TRUE(Within1(parts[0], Px(expected::kTimePanelWidth))) << parts[0];
  // -1 means the last part runs to the bar's right edge.
  EXPECT_TRUE(parts[1] == -1 || parts[1] >= place.right - place.left);
  std::wstring help(512, L'\0');
  // The low word of the result is the text's length in characters, so the buffer is cut to it.
  const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(help.data())));
  help.resize(length);
  EXPECT_EQ(FromWide(help), expected::kHelp);
  // The tip shows on the second panel even though its text fits no worse than any other.
  RECT second{};
  // SB_GETRECT gives the panel in the bar's client coordinates, so its middle is turned into
  // screen coordinates for the pointer.
  SendMessageW(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&second));
  POINT middle{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  ClientToScreen(bar, &middle);
  EXPECT_EQ(TipAt(middle), expected::kHelp);
}

TEST_F(LayoutTest, ExitButtonHasItsTooltipAndAltX) {
  RECT place{};
  GetWindowRect(window_->ExitButton(), &place);
  EXPECT_EQ(TipAt({(place.left + place.right) / 2, (place.top + place.bottom) / 2}), expected::kExitTooltip);
  // Alt+X, as a person presses it, runs the exit: the farewell box comes first.
  SetForegroundWindow(window_->Handle());
  SetFocus(window_->ListHandle(ListId::Numbers));
  INPUT keys[4] = {};
  // The presses run Alt down, X down, X up, Alt up. Entries 2 and 3 are the releases.
  const WORD codes[4] = {VK_MENU, static_cast<WORD>(expected::kExitKey),
                         static_cast<WORD>(expected::kExitKey), VK_MENU};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  // The program's loop translates keys through its accelerator table, as this one does.
  const HACCEL accelerators =
      LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  SendInput(4, keys, sizeof(INPUT));
  // Pumps until the game logs something, or for up to 3 seconds. A message the accelerator table
  // consumes is neither translated nor dispatched.
  const DWORD end = GetTickCount() + 3000;
  while (GetTickCount() < end && log_.empty()) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      if (TranslateAcceleratorW(window_->Handle(), accelerators, &message) != 0) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
  ASSERT_FALSE(log_.empty()) << "Alt+X did nothing";
  // The first logged entry must be the farewell box.
  EXPECT_EQ(log_.front().rfind("box:Ciao a presto", 0), 0U) << log_.front();
}

// The menu's credit line whole: the menu bar gives its item the width of its text.
TEST_F(LayoutTest, CreditsMenuShowsItsWholeText) {
  const HMENU menu = GetMenu(window_->Handle());
  // There must be exactly one menu item. Its text is read with MIIM_STRING into the 128-character
  // buffer.
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  wchar_t text[128] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 128;
  ASSERT_NE(GetMenuItemInfoW(menu, 0, TRUE, &info), FALSE);
  EXPECT_EQ(FromWide(text), expected::kCreditsMenu);
  RECT item{};
  ASSERT_NE(GetMenuItemRect(window_->Handle(), menu, 0, &item), FALSE);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  // The text is measured in the system's menu font, the font the menu bar draws in.
  const HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
  const HDC dc = GetDC(window_->Handle());
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
  SelectObject(dc, previous);
  ReleaseDC(window_->Handle(), dc);
  DeleteObject(font);
  EXPECT_GE(item.right - item.left, extent.cx);
}

// Each picture is drawn from a bitmap at least as large as it shows: at 192 dpi the butterfly is the
// 64-pixel one as it is, not the 32-pixel one stretched.
TEST_F(LayoutTest, PicturesAreDrawnForTheResolution) {
  window_->IconVisibilityChanged(1, true);
  Pump(300);
  const Shot shown = ShotOf(window_->IconHandle(1));
  // The icon is its design size rounded to whole pixels, and the shot must have exactly that
  // width.
  const int side = static_cast<int>(std::lround(Px(expected::kIconSide)));
  ASSERT_EQ(shown.width, side);
  // Above the design's pixel size the 64-pixel bitmap must be the source. The tolerance is 2% of
  // the pixels, so a 64-pixel side allows 81 differences.
  const int source = side > expected::kPictureDesignPixels ? IDB_FARFALLA_64 : IDB_FARFALLA;
  EXPECT_LE(Differences(shown, Drawn(source, side, side)), side * side / 50);
  // The small bitmap stretched to the same size must differ by more than the tolerance, so the
  // check can tell the two sources apart.
  if (side > expected::kPictureDesignPixels) {
    EXPECT_GT(Differences(shown, Drawn(IDB_FARFALLA, side, side)), side * side / 50);
  }
}

}  // namespace
}  // namespace vellatro::win32
