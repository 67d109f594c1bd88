// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmMain, the game's only window. It mirrors what its game tells it; the texts and lists it shows are never
// read back. Every control carries the name the layout gives it (objectName), for tests and accessibility.

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/game.h"
#include "core/game_view.h"
#include "window/layout.h"

namespace vellatro {

class Announcer;
class KeyRepeats;
class NumberDrag;
class NumberList;

class FrmMain final : public QMainWindow, public GameView {
  Q_OBJECT

 public:
  explicit FrmMain(QWidget* parent = nullptr);
  ~FrmMain() override;
  FrmMain(const FrmMain&) = delete;
  FrmMain& operator=(const FrmMain&) = delete;

  // From now on the window's events run game's routines. Before the controls are built.
  void Attach(Game& game);
  // Builds every control, once, and shows the game's state on them; until then the window ignores what the
  // game tells it. The program builds them while the first box waits for the child, and before showing.
  void BuildControls();
  // The text the game gave the status bar's first panel, which shows the time of day over it.
  const QString& TimePanelText() const { return timePanelText_; }

  void ItemInserted(ListId list, int index, const std::string& text) override;
  void ItemRemoved(ListId list, int index) override;
  void CurrentNumberChanged(int index) override;
  void TextChanged(TextId id, const std::string& text) override;
  void NewNumbersOfferChanged(bool shown) override;
  void IconVisibilityChanged(int icon, bool visible) override;
  void IconsTakeWindowBackground() override;
  void CenterWindow() override;
  // Said to a screen reader once the window is active, never shown.
  void Announce(AnnouncementKind kind, const std::string& text) override;

 protected:
  // A close request (the title bar's close button, Alt+F4, the system menu) ends the program at once,
  // without the exit sequence; a drag under way ends with it.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Enter or Space on a focused button presses it, once per press of the key.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A label showing a text of the game, with its table row.
  struct GameTextLabel {
    QLabel* label = nullptr;
    const layout::Label* row = nullptr;
  };

  QRect PixelsOf(const layout::Place& place) const;
  int PixelsX(int twips) const;
  int PixelsY(int twips) const;
  QSize PictureSize(const layout::ButtonPicture& picture) const;
  void BuildLists();
  void BuildLabels();
  QToolButton* BuildButton(const layout::Button& row);
  void BuildIcons();
  void BuildStatusBar();
  void BuildMenu();
  QListWidget* List(ListId list) const;
  static void ShowText(const GameTextLabel& shown, const QString& text);
  void DropOver(QWidget* over);
  QCursor DragImage() const;
  void ShowTimeOfDay();
  void NumberKeyPressed(const QKeyEvent& event);
  // Runs a routine that may open a box; once the box has closed, the number list has the focus again, and
  // what the routine announced is said after that.
  void RunAndRefocus(const std::function<void()>& routine);

  Game* game_ = nullptr;
  qreal dpiX_;
  qreal dpiY_;
  QWidget* client_ = nullptr;
  std::array<QListWidget*, layout::kLists.size()> lists_{};  // in ListId order
  std::array<GameTextLabel, kTextCount> gameTexts_{};        // in TextId order; the status title has none
  QToolButton* cmdExit_ = nullptr;
  QToolButton* command2_ = nullptr;
  std::array<QLabel*, kIconCount> picIcon_{};
  QLabel* timePanel_ = nullptr;
  QString timePanelText_;
  QTimer timeOfDay_;
  NumberList* numeri_ = nullptr;
  std::unique_ptr<NumberDrag> drag_;
  Announcer* announcer_ = nullptr;
  KeyRepeats* repeats_ = nullptr;
  QMetaObject::Connection buildOnFocus_;
};

}  // namespace vellatro
