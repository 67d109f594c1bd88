// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmMain on Win32: the controls mirror what the game announces through GameView, and the window's events
// run the game's routines. The game is the only source of truth; nothing is read back from a control.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/game.h"
#include "core/game_view.h"
#include "platform/win32/access_win32.h"
#include "platform/win32/services_win32.h"
#include "platform/win32/win32_api.h"
#include "window/held_announcements.h"
#include "window/win32/drawing.h"
#include "window/win32/layout.h"
#include "window/win32/number_drag.h"
#include "window/win32/resource.h"
#include "window/win32/status_bar.h"

namespace vellatro::win32 {

class MainWindow final : public GameView, public BoxWatcher {
 public:
  // The window class: a second launch finds the running game's window by it.
  static constexpr const wchar_t* kClassName = L"VellatroMain";

  // Creates the window hidden; its controls come with BuildControls. access: Windows' screen reader and
  // touch services, the system's own when none is given.
  explicit MainWindow(HINSTANCE instance, std::unique_ptr<Access> access = nullptr);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  HWND Handle() const { return window_; }
  // The resolution the window is laid out for, in dots per inch.
  int Dpi() const { return dpi_; }
  // A queued message taken before it is dispatched: Alt+X, Tab between the controls, Return on a button
  // (once per press), a letter on a button, which presses nothing, and any key during a drag, which does
  // nothing but Alt+F4. True when it needs no dispatching.
  bool PreTranslate(MSG& message);
  // From now on the window's events run the game's routines. Before the game starts.
  void Attach(Game& game);
  // Creates every control, once, and shows the game's state on them; until then the window ignores what the
  // game tells it. It runs while a start-up box waits for the child (the window owns the boxes), or else
  // when the window shows.
  void BuildControls();
  // Shows the window active, the keys on the number list.
  void Show(int showCommand);
  // The controls that show a list, a text of the game and the two buttons.
  HWND ListHandle(ListId list) const;
  HWND TextHandle(TextId id) const;
  HWND ExitButton() const { return ButtonHandle(IDC_EXIT); }
  HWND NewNumbersButton() const { return ButtonHandle(IDC_NEW_NUMBERS); }
  HWND IconHandle(int icon) const { return icons_[static_cast<std::size_t>(icon)]; }
  HWND StatusBarHandle() const { return statusBar_.Handle(); }

  void ItemInserted(ListId list, int index, const std::string& text) override;
  void ItemRemoved(ListId list, int index) override;
  void CurrentNumberChanged(int index) override;
  void TextChanged(TextId id, const std::string& text) override;
  void NewNumbersOfferChanged(bool shown) override;
  void IconVisibilityChanged(int icon, bool visible) override;
  void IconsTakeWindowBackground() override;
  void CenterWindow() override;
  // Said at once when the window is active and neither a box nor a routine of the game is under way;
  // else held, the latest of each kind, until then.
  void Announce(AnnouncementKind kind, const std::string& text) override;

  // A box of the game's opens: a drag in progress ends without a drop, and announcements wait.
  void BoxOpening() override;
  void BoxClosed() override;

 private:
  // A label with its table row.
  struct Label {
    const layout::Label* row = nullptr;
    HWND handle = nullptr;
  };
  static constexpr UINT_PTR kClockTimerId = 2;
  // Each button's command, in layout::kButtons order.
  static constexpr std::array<int, layout::kButtons.size()> kButtonCommands{IDC_EXIT, IDC_NEW_NUMBERS};
  // The bitmap resources, in layout::Picture order.
  static constexpr std::array<int, 5> kPictureResources{IDB_DIVIETO, IDB_NUOVI, IDB_FARFALLA, IDB_MANO,
                                                        IDB_ITALIA};
  // The same twice the size, drawn on screens denser than 96 dpi rather than the small ones stretched.
  static constexpr std::array<int, 5> kLargePictureResources{IDB_DIVIETO_64, IDB_NUOVI_2X, IDB_FARFALLA_64,
                                                             IDB_MANO_64, IDB_ITALIA_64};

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  void CreateList(std::size_t row);
  void CreateLabel(std::size_t row);
  void CreateButton(std::size_t row);
  void CreateIcon(std::size_t icon);
  void AddTooltip(HWND control, const char* text);
  void Layout();
  void PlaceControl(HWND control, const layout::Place& place);
  void SizeToText(const Label& label);
  void RepaintUnder(HWND control, const RECT& oldPlace);
  HWND ButtonHandle(int command) const;
  HBITMAP Bitmap(layout::Picture picture) const;
  void DrawButton(const DRAWITEMSTRUCT& item);
  void DropOver(HWND over);
  void PressKey(NumberKey key, KeyStroke stroke);
  // Runs a routine of the game from the window: what it announces is said once it has finished.
  void Run(const std::function<void()>& routine);
  // The same, then gives the keys back to the number list: a box the routine opened, or the button it
  // hid, has taken them.
  void RunAndRefocus(void (Game::*routine)());
  // Says what is held, when nothing holds it any more.
  void SayHeld();
  // Tells a screen reader which item of the number list is current, as the list box does for its own keys.
  void TellCurrentNumber(int index);
  void Annotate();
  // Whole rows the number list shows at once.
  int RowsShown() const;

  HINSTANCE instance_;
  std::unique_ptr<Access> access_;
  Game* game_ = nullptr;
  int dpi_ = 96;
  HWND owner_ = nullptr;  // hidden, so that the window stays off the task bar
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  std::array<HWND, layout::kLists.size()> lists_{};  // in layout::kLists order
  std::array<HBRUSH, layout::kLists.size()> listBrushes_{};
  std::array<Label, layout::kLabels.size()> labels_{};   // in layout::kLabels order
  std::array<HWND, layout::kButtons.size()> buttons_{};  // in layout::kButtons order
  HWND tooltip_ = nullptr;
  StatusBar statusBar_;
  std::array<HWND, layout::kIconPlaces.size()> icons_{};
  std::array<PictureLook, layout::kIconPlaces.size()> iconLooks_{};
  std::array<HBITMAP, kPictureResources.size()> bitmaps_{};
  std::array<HBITMAP, kLargePictureResources.size()> largeBitmaps_{};
  HICON cubesIcon_ = nullptr;
  HCURSOR handCursor_ = nullptr;
  HBRUSH windowBrush_ = nullptr;
  Fonts fonts_;
  std::unique_ptr<NumberDrag> drag_;
  HWND lastFocus_ = nullptr;  // the control with the keys when the window was last left
  HeldAnnouncements held_;
  int routinesRunning_ = 0;  // routines of the game under way, the outer ones waiting on a box
  int boxesOpen_ = 0;
  bool active_ = false;
  bool built_ = false;
};

}  // namespace vellatro::win32
