/*
 * Declares the Qt window test. A Rig puts the real FrmMain and the real Game on fake dialogs,
 * sound, random draws, timer, calendar and terminator, with the real record folder and file store.
 * FrmMainTest holds one Rig at a time, behind a temporary data folder. Its slots drive the window
 * and read it back through helpers that find controls by object name. Each slot ending in _data
 * supplies the rows for the slot of the same name.
 */
#pragma once
// The real window on the real game, with scripted dialogs and recorded sounds, driven by mouse events that
// go through the window system's path (press, moves and release on the QWindow), as a person's would.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/posix/file_store_posix.h"
#include "platform/qt/qt_services.h"
#include "tests/support/fakes.h"
#include "window/frm_main.h"

namespace vellatro {

// The window with fake services, but the real record folder under dataHome and the real files.
struct Rig {
  // Points XDG_DATA_HOME at dataHome, scripts the name the name box returns and the random draws,
  // then attaches the window to the game. Every member below has already been built when this body
  // runs.
  explicit Rig(const QString& dataHome) {
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    dialogs.typedName = "Anna";
    random.draws = {0.0F, 0.99F};
    window.Attach(game);
  }
  testing::Log log;
  testing::FakeDialogs dialogs{log};
  testing::FakeSound sound{log};
  testing::FakeRandom random{log};
  testing::FakeTimer timer{log};
  testing::FakeCalendar calendar;
  QtFolders folders;
  testing::FakeTerminator terminator{log};
  PosixFileStore files;
  // Built from the members declared above it, so it must stay below them, because members are
  // initialised in declaration order.
  Services services{dialogs, sound, random, timer, calendar, folders, terminator, files};
  FrmMain window;
  // Declared after window, so it is built after the window it is handed and destroyed before it.
  Game game{services, window};
};

class FrmMainTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void controlsStandWhereTheLayoutPutsThem_data();
  void controlsStandWhereTheLayoutPutsThem();
  void labelsSizedToTheirTextKeepTheirCorner_data();
  void labelsSizedToTheirTextKeepTheirCorner();
  void windowHasTheClientSizeOfTheOriginalFrame();
  void controlsShowTheirColours_data();
  void controlsShowTheirColours();
  void noTextIsCut();
  void showsTheStartUpTexts_data();
  void showsTheStartUpTexts();
  void timeFormatLosesOnlyItsSeconds_data();
  void timeFormatLosesOnlyItsSeconds();
  void controlsAreBuiltWhileTheNameBoxWaits();
  void showsTheDesignTextsBeforeStartUp_data();
  void showsTheDesignTextsBeforeStartUp();
  void buttonsAndStatusBarCarryTheirTexts();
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

  // Playing without the mouse: keys, a screen reader, a finger.
  void windowShowsActiveWithTheFocusOnTheNumbers();
  void keysChooseTheCurrentNumberThroughTheGame_data();
  void keysChooseTheCurrentNumberThroughTheGame();
  void arrowsJudgeTheCurrentNumber_data();
  void arrowsJudgeTheCurrentNumber();
  void keysAloneSortAWholeBatchAndDealTheNext_data();
  void keysAloneSortAWholeBatchAndDealTheNext();
  void tabGoesBetweenTheNumbersAndTheButtons_data();
  void tabGoesBetweenTheNumbersAndTheButtons();
  void enterAndSpacePressTheFocusedButton_data();
  void enterAndSpacePressTheFocusedButton();
  void focusComesBackToTheNumbersWhenTheBoxCloses();
  void keysDoNothingDuringAMouseDrag_data();
  void keysDoNothingDuringAMouseDrag();
  void numberListTellsItsKeys();
  void screenReaderHearsTheCurrentNumberAndTheAnnouncements();
  void fingerDragsANumberLikeTheMouse_data();
  void fingerDragsANumberLikeTheMouse();

 protected:
  // The folder given to the Rig as its data home. It is removed with its contents when this
  // pointer lets it go.
  std::unique_ptr<QTemporaryDir> dataHome_;
  std::unique_ptr<Rig> rig_;
  FrmMain& Window() { return rig_->window; }
  Game& TheGame() { return rig_->game; }
  // Looks up a child of the window by object name at any depth. findChild gives nullptr when no
  // child of type T has that name.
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
};

}  // namespace vellatro
