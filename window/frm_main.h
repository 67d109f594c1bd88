#pragma once
// frmMain, the game's only window. It owns the game and mirrors what the game tells it; the texts and
// lists it shows are never read back. Every control carries the name the layout gives it (objectName).

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <memory>
#include <string>

#include "core/game.h"
#include "core/game_view.h"
#include "platform/services.h"
#include "window/layout.h"

namespace vellatro {

class NumberDrag;

class FrmMain final : public QMainWindow, public GameView {
  Q_OBJECT

 public:
  explicit FrmMain(const Services& services, QWidget* parent = nullptr);
  ~FrmMain() override;
  FrmMain(const FrmMain&) = delete;
  FrmMain& operator=(const FrmMain&) = delete;

  // The window's Load event: the start-up sequence, run before the window first shows.
  void Load();
  // Builds every control, once. The program does it while the first box waits for the child; any game
  // event that needs a control, and the end of Load, build them too.
  void BuildControls();
  const GameState& State() const { return game_.State(); }

  // One period of the tick timer.
  void Timer1Timer();

  void ItemInserted(ListId list, int index, const std::string& text) override;
  void ItemRemoved(ListId list, int index) override;
  void CurrentNumberChanged(int index) override;
  void TextChanged(TextId id, const std::string& text) override;
  void NewNumbersOfferChanged(bool shown) override;
  void IconVisibilityChanged(int icon, bool visible) override;
  void IconsTakeWindowBackground() override;
  void CenterWindow() override;

 protected:
  // The title bar's close button ends the program at once, without the exit sequence.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QRect Twips(const layout::Place& place) const;
  int TwipsX(int twips) const;
  int TwipsY(int twips) const;
  void BuildLists();
  void BuildLabels();
  void BuildButtons();
  void BuildIcons();
  void BuildStatusBar();
  void BuildMenu();
  QListWidget* List(ListId list) const;
  void ShowText(QLabel* label, const QString& text);
  void DropOver(QWidget* over);
  QCursor DragImage() const;
  void ShowTimeOfDay();

  Game game_;
  qreal dpiX_;
  qreal dpiY_;
  QWidget* client_ = nullptr;
  QListWidget* numeri_ = nullptr;
  QListWidget* lstdispari_ = nullptr;
  QListWidget* lstpari_ = nullptr;
  QLabel* tempo_ = nullptr;
  QLabel* lblpunteggio_ = nullptr;
  QLabel* lblnome1_ = nullptr;
  QLabel* lblnome_ = nullptr;
  QLabel* lblpunti_ = nullptr;
  QToolButton* cmdExit_ = nullptr;
  QToolButton* command2_ = nullptr;
  std::array<QLabel*, kIconCount> picIcon_{};
  QLabel* timePanel_ = nullptr;
  QTimer timeOfDay_;
  std::unique_ptr<NumberDrag> drag_;
  QMetaObject::Connection buildOnFocus_;
};

}  // namespace vellatro
