// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window on the real game, with scripted dialogs and recorded sounds, driven by mouse events that
// go through the window system's path (press, moves and release on the QWindow), as a person's would.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "tests/qt/window_rig.h"

namespace vellatro {

class FrmMainTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void showsTheStartUpTexts_data();
  void showsTheStartUpTexts();
  void timeFormatLosesOnlyItsSeconds_data();
  void timeFormatLosesOnlyItsSeconds();
  void controlsAreBuiltWhileTheNameBoxWaits();
  void showsTheStoredRecord_data();
  void showsTheStoredRecord();
  void mirrorsTheGamesLists();
  void dragJudgesTheNumberWhereItIsLetGo_data();
  void dragJudgesTheNumberWhereItIsLetGo();
  void dragShowsTheHandWhileUnderWay();
  void emptyListDealsANewBatch_data();
  void emptyListDealsANewBatch();
  void tickShowsAButterflyOverTheLabels_data();
  void tickShowsAButterflyOverTheLabels();
  void iconThreeNeverShowsEvenInsideAShownIconTwo();
  void exitButtonSaysGoodbyeAndStoresTheRecord_data();
  void exitButtonSaysGoodbyeAndStoresTheRecord();
  void closeButtonEndsWithoutGoodbyeOrRecord_data();
  void closeButtonEndsWithoutGoodbyeOrRecord();
  void everyControlHasAnItalianAccessibleName();
  void eachButtonsNameStartsWithItsCaption();

  // Playing without the mouse: keys, a screen reader, a finger.
  void windowShowsActiveWithTheFocusOnTheNumbers();
  void keysChooseTheCurrentNumberThroughTheGame_data();
  void keysChooseTheCurrentNumberThroughTheGame();
  void arrowsJudgeTheCurrentNumber_data();
  void arrowsJudgeTheCurrentNumber();
  void keysAloneSortAWholeBatchAndDealTheNext_data();
  void keysAloneSortAWholeBatchAndDealTheNext();
  void focusComesBackToTheNumbersWhenTheBoxCloses();
  void numberListTellsItsKeys();
  void screenReaderHearsTheCurrentNumberAndTheAnnouncements();
  void fingerDragsANumberLikeTheMouse_data();
  void fingerDragsANumberLikeTheMouse();

  // One behaviour in every window: the shared table of key cases, boxes and speech.
  void keysDoWhatTheTableSays_data();
  void keysDoWhatTheTableSays();
  void newNumbersClickedPutsTheKeysOnTheNumbers();
  void dragEndsWhenTheClockRunsOut();
  void aBoxHoldsTheAnnouncementsAndKeepsTheLatest();

 protected:
  std::unique_ptr<QTemporaryDir> dataHome_;
  std::unique_ptr<Rig> rig_;
  FrmMain& Window() { return rig_->window; }
  Game& TheGame() { return rig_->game; }
  template <class T = QWidget>
  T* Control(const QString& name) {
    return Window().findChild<T*>(name);
  }
  QString RecordFile(const char* name) const;
  void Start();
  void DragNumber(const QString& number, QPoint to);
  QPoint CentreOf(const QString& name);
  QPoint Background();
  void SortEveryNumber();
  QListWidget* Numbers() { return Control<QListWidget>(QStringLiteral("numeri")); }
  void StartActive();
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void ChooseByKeys(const QString& number);
  QStringList Announced();
  void EmptyTheNumbers();
  void BeginDrag();
};

}  // namespace vellatro
