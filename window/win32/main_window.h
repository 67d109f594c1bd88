#pragma once
// frmMain on Win32: the controls mirror what the game announces through GameView, and the window's events
// run the game's routines. The game is the only source of truth; nothing is read back from a control.

#include <array>
#include <map>
#include <string>
#include <tuple>

#include "core/game.h"
#include "core/game_view.h"
#include "platform/win32/win32_api.h"
#include "window/win32/layout.h"

namespace vellatro::win32 {

class MainWindow final : public GameView {
 public:
  // Creates the window hidden; its controls come with BuildControls.
  explicit MainWindow(HINSTANCE instance);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  HWND Handle() const { return window_; }
  // The resolution the window is laid out for, in dots per inch.
  int Dpi() const { return dpi_; }
  HACCEL Accelerators() const { return accelerators_; }
  // From now on the window's events run game's routines; the controls take the game's present state.
  void Attach(Game& game);
  // Creates every control, once. It runs while a start-up box waits for the child (the window owns the
  // boxes), or else at the first game event that needs a control, or when the window shows.
  void BuildControls();
  void Show(int showCommand);
  // The controls that show a list, a text of the game and the two buttons.
  HWND ListHandle(ListId list) const;
  HWND TextHandle(TextId id) const;
  HWND ExitButton() const { return exit_; }
  HWND NewNumbersButton() const { return newNumbers_; }

  void ItemInserted(ListId list, int index, const std::string& text) override;
  void ItemRemoved(ListId list, int index) override;
  void CurrentNumberChanged(int index) override;
  void TextChanged(TextId id, const std::string& text) override;
  void NewNumbersOfferChanged(bool shown) override;
  void IconVisibilityChanged(int icon, bool visible) override;
  void IconsTakeWindowBackground() override;
  void CenterWindow() override;

 private:
  struct Picture {
    HBITMAP bitmap = nullptr;
    COLORREF back = 0;
  };
  struct Label {
    const layout::Label* look = nullptr;
    HWND handle = nullptr;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK NumbersProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR subclassId, DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnNumbersMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void MirrorGame();
  void CreateControls();
  void CreateStatusBar();
  void Layout();
  HFONT Font(const layout::Font& look);
  void Place(HWND control, const layout::Place& place);
  void SizeToText(const Label& label);
  void RepaintUnder(HWND control, const RECT& oldPlace);
  void ShowTime();
  void DrawButton(const DRAWITEMSTRUCT& item);
  void EndDrag(POINT releasedAt);

  HINSTANCE instance_;
  Game* game_ = nullptr;
  int dpi_ = 96;
  HWND owner_ = nullptr;  // hidden, so that the window stays off the task bar
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  std::array<HWND, layout::kLists.size()> lists_{};  // in layout::kLists order
  std::array<HBRUSH, layout::kLists.size()> listBrushes_{};
  std::array<Label, layout::kLabels.size()> labels_{};
  HWND exit_ = nullptr;
  HWND newNumbers_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND status_ = nullptr;
  std::wstring shownTime_;
  std::array<HWND, layout::kIconPlaces.size()> icons_{};
  std::array<Picture, layout::kIconPlaces.size()> pictures_{};
  HBITMAP noEntry_ = nullptr;
  HBITMAP butterfly_ = nullptr;
  HBITMAP italy_ = nullptr;
  HBITMAP newNumbersBar_ = nullptr;
  HBITMAP handPicture_ = nullptr;
  HICON italyIcon_ = nullptr;
  HICON cubes_ = nullptr;
  HCURSOR hand_ = nullptr;
  HBRUSH windowBrush_ = nullptr;
  std::wstring fontFace_;
  std::map<std::tuple<double, bool, bool>, HFONT> fonts_;
  bool built_ = false;
  bool dragging_ = false;
  UINT dragReleaseMessage_ = 0;
};

}  // namespace vellatro::win32
