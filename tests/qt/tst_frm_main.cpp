// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/qt/tst_frm_main.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointingDevice>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "core/texts.h"
#include "window/key_cases.h"
#include "window/keys.h"
#include "window/qt/time_format.h"

namespace vellatro {
namespace {

using testing::Log;

// The first batch with draws 0 and 0.99: bound 30 and step 7, so 55 numbers, among them 300 and 210
// (divisible by 3), 302 and 205 (not).
constexpr int kBatchSize = 55;

// Builds the log entry expected when the program plays a sound: the prefix "sound:" and the file's
// path in the test executable's directory. For example, "laser.wav" becomes "sound:" followed by
// that directory's path with "/laser.wav" appended. The entry is compared whole, so the sound must
// be looked up in that same directory.
QString SoundEntry(const char* file) {
  return QStringLiteral("sound:") +
         QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(file));
}

// The log entry expected for the box shown after a wrong move, with its fields separated by '|'.
// It is compared as a whole string, so any change to the box's text or fields must be made here
// too.
const QString kWrongBox = QStringLiteral("box:Hai sbagliato|16|Hai perso 3 punti");

// Copies the rig's log, which holds std::string entries, into a QStringList in the same order, so
// that QCOMPARE can print both sides when they differ.
QStringList Entries(const Log& log) {
  QStringList entries;
  for (const std::string& entry : log) entries << QString::fromStdString(entry);
  return entries;
}

// Returns the text of every row from top to bottom. An empty list gives an empty QStringList,
// which tests compare against QStringList{}.
QStringList Items(const QListWidget& list) {
  QStringList items;
  for (int row = 0; row < list.count(); ++row) items << list.item(row)->text();
  return items;
}

// A file that cannot be opened reads as "(missing)", not as empty bytes. A comparison with
// QByteArray() therefore passes only when the file exists and is empty.
QByteArray RecordFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll();
}

// Makes the parent folders first, because the record files sit in a "Vellatro" folder that a fresh
// temporary directory does not have. A failed open marks the test failed and returns from this
// helper.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

// Joins the temporary data home, its "Vellatro/" folder and the bare file name, giving the path
// where the program's record files are expected.
QString FrmMainTest::RecordFile(const char* name) const {
  return dataHome_->filePath(QStringLiteral("Vellatro/")) + name;
}

// Start-up, then show, as the program does.
void FrmMainTest::Start() {
  // The game is started before the controls are built, so the controls are built from a game that
  // already has its state.
  TheGame().StartGame();
  Window().BuildControls();
  Window().show();
  QVERIFY(QTest::qWaitForWindowExposed(&Window()));
  // The log is cleared only once the window is exposed, so every test sees just the entries caused
  // by its own actions.
  rig_->log.clear();
}

// Press on the number, move in several steps past the start distance, let go at `to` (in the window).
void FrmMainTest::DragNumber(const QString& number, QPoint to) {
  auto* numeri = Control<QListWidget>(QStringLiteral("numeri"));
  const auto found = numeri->findItems(number, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  numeri->scrollToItem(found.first());
  const QPoint from = numeri->viewport()->mapTo(&Window(), numeri->visualItemRect(found.first()).center());
  QWindow* window = Window().windowHandle();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  constexpr int kSteps = 5;
  // Multiplying before dividing keeps integer steps exact at the last step, which lands exactly on
  // `to`.
  for (int step = 1; step <= kSteps; ++step) QTest::mouseMove(window, from + (to - from) * step / kSteps);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

// Mouse events sent through the window handle take window coordinates, so the control's centre is
// mapped from its own coordinates into the window's.
QPoint FrmMainTest::CentreOf(const QString& name) {
  QWidget* widget = Control(name);
  return widget->mapTo(&Window(), widget->rect().center());
}

// A point of the window's background that no control covers.
QPoint FrmMainTest::Background() {
  // The fixed point (300, 480) in the client area is checked in dragJudgesTheNumberWhereItIsLetGo
  // to hit the client itself. If the layout moves a control onto it, that check fails.
  const QPoint inClient(300, 480);
  return Control(QStringLiteral("client"))->mapTo(&Window(), inClient);
}

// Always takes row 0 and drops it on "lstpari" when the number is divisible by 3, otherwise on
// "lstdispari", so every move is a right one. For the 55-number batch this yields a score of 55.
// The count check ends the loop with a failure if a drag removes nothing.
void FrmMainTest::SortEveryNumber() {
  auto* numeri = Control<QListWidget>(QStringLiteral("numeri"));
  while (numeri->count() > 0) {
    const QString number = numeri->item(0)->text();
    const int before = numeri->count();
    DragNumber(number,
               CentreOf(number.toInt() % 3 == 0 ? QStringLiteral("lstpari") : QStringLiteral("lstdispari")));
    QCOMPARE(numeri->count(), before - 1);
  }
}

void FrmMainTest::init() {
  // A new temporary directory is made for each test function and each data row, so record files
  // written in one case never reach another.
  dataHome_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dataHome_->isValid());
  rig_ = std::make_unique<Rig>(dataHome_->path());
}

void FrmMainTest::cleanup() {
  // The rig is destroyed before the directory it was given a path to.
  rig_.reset();
  dataHome_.reset();
  // Catches any test that leaves the override cursor (the hand of a drag) set after the window is
  // gone.
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void FrmMainTest::showsTheStartUpTexts_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  // The texts are compared exactly, so the doubled and trailing spaces in the Label12 row are part
  // of what must be shown.
  QTest::newRow("Label5") << "Label5"
                          << "Tempo restante";
  QTest::newRow("Label4") << "Label4"
                          << "Punti realizzati";
  QTest::newRow("Label6") << "Label6"
                          << "Sfidante attuale";
  QTest::newRow("Label12, two spaces and a trailing one")
      << "Label12" << QString::fromUtf8("Il record  è di ");
  QTest::newRow("Label13") << "Label13"
                           << "con punti";
  QTest::newRow("clock at five minutes") << "tempo"
                                         << "00:05:00";
  QTest::newRow("score at zero") << "Lblpunteggio"
                                 << "0";
  QTest::newRow("the typed name") << "lblnome1"
                                  << "Anna";
}

void FrmMainTest::showsTheStartUpTexts() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  Start();
  QCOMPARE(Control<QLabel>(name)->text(), text);
}

void FrmMainTest::timeFormatLosesOnlyItsSeconds_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("shown");
  // Each row maps a time format to the format shown without seconds. The "seconds first" row shows
  // that only the seconds field and its leading separator go: "ss:mm" keeps the ':' after the
  // seconds and becomes ":mm".
  QTest::newRow("24 hours") << "HH:mm:ss"
                            << "HH:mm";
  QTest::newRow("12 hours") << "h:mm:ss AP"
                            << "h:mm AP";
  QTest::newRow("dots") << "HH.mm.ss"
                        << "HH.mm";
  QTest::newRow("one digit of seconds") << "H:mm:s"
                                        << "H:mm";
  QTest::newRow("no seconds") << "HH:mm"
                              << "HH:mm";
  QTest::newRow("seconds first") << "ss:mm"
                                 << ":mm";
}

void FrmMainTest::timeFormatLosesOnlyItsSeconds() {
  QFETCH(QString, format);
  QFETCH(QString, shown);
  QCOMPARE(WithoutSeconds(format), shown);
}

// The controls are built in the time the child spends on the name box, not before the box can show.
void FrmMainTest::controlsAreBuiltWhileTheNameBoxWaits() {
  // Before Start nothing has been built, so the later lookup proves the controls appear during
  // start-up.
  QVERIFY(Control(QStringLiteral("numeri")) == nullptr);
  bool builtWhileWaiting = false;
  // Runs while the program's name prompt is open. It ignores any other prompt, raises a separate
  // dialog, and waits for "numeri" to exist while that dialog is active. If the dialog never
  // becomes active, the flag stays false and the test fails.
  rig_->dialogs.whileOpen = [this, &builtWhileWaiting](const std::string& prompt) {
    if (prompt != texts::kAskName) return;
    QDialog box;
    box.show();
    box.activateWindow();
    if (!QTest::qWaitForWindowActive(&box)) return;
    builtWhileWaiting = QTest::qWaitFor([this] { return Control(QStringLiteral("numeri")) != nullptr; });
  };
  Start();
  QVERIFY(builtWhileWaiting);
  // Built from the game's state at that moment, then kept in step with it.
  QCOMPARE(Items(*Control<QListWidget>(QStringLiteral("numeri"))).size(), kBatchSize);
  QCOMPARE(Control<QLabel>(QStringLiteral("lblnome1"))->text(), QStringLiteral("Anna"));
  // Checks each icon from 0 to kIconCount - 1: its visibility must equal the game's iconVisible
  // entry for the same index.
  for (int icon = 0; icon < kIconCount; ++icon) {
    QCOMPARE(Control(QStringLiteral("picIcon%1").arg(icon))->isVisibleTo(&Window()),
             TheGame().State().iconVisible[static_cast<std::size_t>(icon)]);
  }
}

// The record files end with a carriage return and line feed; the labels show the line alone.
void FrmMainTest::showsTheStoredRecord_data() {
  // The "first run" row writes no files at all, and both labels must then be empty. The third
  // row's name bytes are UTF-8 and must come back as the accented QString.
  QTest::addColumn<QByteArray>("scoreFile");
  QTest::addColumn<QByteArray>("nameFile");
  QTest::addColumn<QString>("score");
  QTest::addColumn<QString>("holder");
  QTest::newRow("first run") << QByteArray() << QByteArray() << ""
                             << "";
  QTest::newRow("a stored record") << QByteArray("12\r\n") << QByteArray("Bruno\r\n") << "12"
                                   << "Bruno";
  QTest::newRow("a stored negative record, accented name")
      << QByteArray("-3\r\n") << QByteArray("Nicol\xc3\xb2\r\n") << "-3" << QString::fromUtf8("Nicolò");
}

void FrmMainTest::showsTheStoredRecord() {
  QFETCH(QByteArray, scoreFile);
  QFETCH(QByteArray, nameFile);
  QFETCH(QString, score);
  QFETCH(QString, holder);
  // Files are written only for rows that give bytes, so "first run" starts with neither file
  // present.
  if (!scoreFile.isEmpty()) WriteFile(RecordFile("aparidrop.txt"), scoreFile);
  if (!nameFile.isEmpty()) WriteFile(RecordFile("paridrop.txt"), nameFile);
  Start();
  QCOMPARE(Control<QLabel>(QStringLiteral("lblpunti"))->text(), score);
  QCOMPARE(Control<QLabel>(QStringLiteral("lblnome"))->text(), holder);
}

// The list must hold the game's numbers in the game's order.
void FrmMainTest::mirrorsTheGamesLists() {
  Start();
  QCOMPARE(Control<QListWidget>(QStringLiteral("numeri"))->count(), kBatchSize);
  QStringList numbers;
  for (const std::string& number : TheGame().State().numbers) numbers << QString::fromStdString(number);
  QCOMPARE(Items(*Control<QListWidget>(QStringLiteral("numeri"))), numbers);
  // No row is current right after start, matching the game, whose current number starts unset.
  QCOMPARE(Control<QListWidget>(QStringLiteral("numeri"))->currentRow(), -1);
}

void FrmMainTest::dragJudgesTheNumberWhereItIsLetGo_data() {
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("target");  // a control's name, or "" for the window background
  QTest::addColumn<QString>("score");
  QTest::addColumn<QStringList>("journal");
  QTest::addColumn<bool>("moved");
  // The rule is divisibility by 3, despite the list names: 300 and 210 are divisible, 302 and 205
  // are not. A right move plays the laser and scores 1. A wrong move scores -3, and the order of
  // explosion and box depends on the target list. A release anywhere other than the two target
  // lists changes nothing and logs nothing.
  QTest::newRow("300 onto the divisible list: right") << "300"
                                                      << "lstpari"
                                                      << "1" << QStringList{SoundEntry("laser.wav")} << true;
  QTest::newRow("302 onto the divisible list: wrong, explosion heard while the box is open")
      << "302"
      << "lstpari"
      << "-3" << QStringList{SoundEntry("esplosi.wav"), kWrongBox} << false;
  QTest::newRow("205 onto the not-divisible list: right")
      << "205"
      << "lstdispari"
      << "1" << QStringList{SoundEntry("laser.wav")} << true;
  QTest::newRow("210 onto the not-divisible list: wrong, explosion after the box")
      << "210"
      << "lstdispari"
      << "-3" << QStringList{kWrongBox, SoundEntry("esplosi.wav")} << false;
  QTest::newRow("300 let go over the window background: nothing") << "300"
                                                                  << ""
                                                                  << "0" << QStringList{} << false;
  QTest::newRow("300 let go over the number list: nothing") << "300"
                                                            << "numeri"
                                                            << "0" << QStringList{} << false;
  QTest::newRow("300 let go over the exit button: nothing") << "300"
                                                            << "cmdExit"
                                                            << "0" << QStringList{} << false;
}

void FrmMainTest::dragJudgesTheNumberWhereItIsLetGo() {
  QFETCH(QString, number);
  QFETCH(QString, target);
  QFETCH(QString, score);
  QFETCH(QStringList, journal);
  QFETCH(bool, moved);
  Start();
  // An empty target means the window background, reached through Background(); any other target is
  // the centre of the named control.
  const QPoint to = target.isEmpty() ? Background() : CentreOf(target);
  if (target.isEmpty()) {
    // Nothing may lie on that spot, or the case would let go over that control instead.
    QCOMPARE(Window().childAt(to), Control(QStringLiteral("client")));
  }
  DragNumber(number, to);
  // A failed comparison inside DragNumber returns only from DragNumber, so this stops the test
  // before its checks run on a drag that never happened.
  if (QTest::currentTestFailed()) return;

  QCOMPARE(Entries(rig_->log), journal);
  QCOMPARE(Control<QLabel>(QStringLiteral("Lblpunteggio"))->text(), score);
  const QStringList numbers = Items(*Control<QListWidget>(QStringLiteral("numeri")));
  QCOMPARE(numbers.contains(number), !moved);
  // A moved number leaves 54 of the 55 in the list; a number that is not moved leaves all 55.
  QCOMPARE(numbers.size(), moved ? kBatchSize - 1 : kBatchSize);
  const QStringList landed = Items(*Control<QListWidget>(QStringLiteral("lstpari"))) +
                             Items(*Control<QListWidget>(QStringLiteral("lstdispari")));
  // At most one number lands in all: exactly this number after a move, nothing otherwise.
  QCOMPARE(landed, moved ? QStringList{number} : QStringList{});
}

// The hand follows the pointer only once it has moved past the start distance, and only until release.
void FrmMainTest::dragShowsTheHandWhileUnderWay() {
  Start();
  auto* numeri = Control<QListWidget>(QStringLiteral("numeri"));
  // Row 0 is visible right after start, so it needs no scrolling before the press.
  const QPoint from = numeri->viewport()->mapTo(&Window(), numeri->visualItemRect(numeri->item(0)).center());
  QWindow* window = Window().windowHandle();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  // The press alone makes the row current, before any movement.
  QCOMPARE(numeri->currentRow(), 0);
  // A one-pixel move stays under the start distance, so no hand may show yet.
  QTest::mouseMove(window, from + QPoint(1, 0));
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  // Five pixels past the start distance is the first point where the drag must be under way.
  QTest::mouseMove(window, from + QPoint(QApplication::startDragDistance() + 5, 0));
  const QCursor* hand = QGuiApplication::overrideCursor();
  QVERIFY(hand != nullptr);
  // The hand is a 32 by 32 image with its hot spot at (12, 1), and it must be the same picture
  // that the picIcon0 label shows.
  QCOMPARE(hand->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
  QCOMPARE(hand->hotSpot(), QPoint(12, 1));
  QCOMPARE(hand->pixmap().toImage(), Control<QLabel>(QStringLiteral("picIcon0"))->pixmap().toImage());
  QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance() + 5, 0));
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Dealing a batch when the number list has run empty: by pressing on the list or on "Nuovi numeri",
// which a tick offers once the list is empty.
void FrmMainTest::emptyListDealsANewBatch_data() {
  QTest::addColumn<QString>("pressOn");
  QTest::newRow("press on the empty number list") << "numeri";
  QTest::newRow("click on Nuovi numeri") << "Command2";
}

void FrmMainTest::emptyListDealsANewBatch() {
  QFETCH(QString, pressOn);
  Start();
  SortEveryNumber();
  if (QTest::currentTestFailed()) return;
  // Every number was sorted correctly, so the score equals the batch size, 55.
  QCOMPARE(Control<QLabel>(QStringLiteral("Lblpunteggio"))->text(), QString::number(kBatchSize));
  auto* newNumbers = Control<QToolButton>(QStringLiteral("Command2"));
  // "Nuovi numeri" stays hidden when the list runs empty; only the following tick reveals it.
  QVERIFY(newNumbers->isHidden());
  TheGame().Tick();
  QVERIFY(newNumbers->isVisible());

  // These are the same draws as the first batch (see kBatchSize), so the new batch again holds
  // exactly 55 numbers.
  rig_->random.draws = {0.0F, 0.99F};
  const QPoint at = CentreOf(pressOn);
  QTest::mouseClick(Window().windowHandle(), Qt::LeftButton, {}, at);

  QCOMPARE(Control<QListWidget>(QStringLiteral("numeri"))->count(), kBatchSize);
  QVERIFY(newNumbers->isHidden());
}

void FrmMainTest::tickShowsAButterflyOverTheLabels_data() {
  // The second draw chooses the icon: a draw of 0.0 gives floor(0) + 1 = 1, and 0.5 gives
  // floor(4.5) + 1 = 5.
  QTest::addColumn<float>("draw");  // picks icon floor(9 * draw) + 1
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("under");  // a label the icon covers
  QTest::newRow("icon 1 over Label3") << 0.0F << 1 << "Label3";
  QTest::newRow("icon 5 over Label12") << 0.5F << 5 << "Label12";
}

void FrmMainTest::tickShowsAButterflyOverTheLabels() {
  QFETCH(float, draw);
  QFETCH(int, icon);
  QFETCH(QString, under);
  Start();
  rig_->random.draws = {0.0F, draw};
  TheGame().Tick();
  auto* shown = Control<QLabel>(QStringLiteral("picIcon%1").arg(icon));
  QVERIFY(shown->isVisible());
  QVERIFY(shown->geometry().intersects(Control(under)->geometry()));
  // The client's topmost child at the icon's centre must be the icon itself, so the icon is drawn
  // above the label it overlaps and not beneath it.
  QCOMPARE(Control(QStringLiteral("client"))->childAt(shown->geometry().center()), shown);
  // Its background is the window's own, not the cyan of the design.
  const QImage shot = shown->grab().toImage();
  // The top-left pixel of the grabbed icon must have the window's background colour, not the
  // design's cyan.
  QCOMPARE(shot.pixelColor(0, 0), QColor(0xFF, 0xC0, 0xFF));
  // Every other icon from 1 to 10 must stay hidden after the tick.
  for (int other = 1; other <= 10; ++other) {
    if (other != icon) QVERIFY(Control(QStringLiteral("picIcon%1").arg(other))->isHidden());
  }
}

void FrmMainTest::iconThreeNeverShowsEvenInsideAShownIconTwo() {
  Start();
  // Both icons are shown through the window directly, without the game.
  Window().IconVisibilityChanged(2, true);
  Window().IconVisibilityChanged(3, true);
  QVERIFY(!Control(QStringLiteral("picIcon2"))->visibleRegion().isEmpty());
  // Icon 3 counts as visible to Qt, yet no part of it may reach the screen, even while icon 2
  // around it does.
  QVERIFY(Control(QStringLiteral("picIcon3"))->isVisible());
  QVERIFY(Control(QStringLiteral("picIcon3"))->visibleRegion().isEmpty());
}

void FrmMainTest::exitButtonSaysGoodbyeAndStoresTheRecord_data() {
  QTest::addColumn<bool>("byKey");  // Alt+X, the button's access key, instead of a click
  QTest::addColumn<QByteArray>("storedScore");
  QTest::addColumn<QByteArray>("storedName");
  QTest::addColumn<QStringList>("journal");
  QTest::addColumn<QByteArray>("scoreFile");
  QTest::addColumn<QByteArray>("nameFile");
  // The farewell's text and date are fixed here, so they depend on the clock and date the rig
  // supplies.
  const QString farewell = QStringLiteral("box:Ciao a presto. Ore 300|0|Data 12/12/2026");
  const QString champion = QStringLiteral("box:Ok ho registrato il tuo record, C A M P I O N E\"|0|Vellatro");
  // With no stored record, a score of 0 counts as a record: both files are written as the number
  // or name followed by "\r\n", and the congratulation follows the farewell. A stored 5 beats 0,
  // so the files are left as they were.
  QTest::newRow("first run: congratulation, both files written")
      << false << QByteArray() << QByteArray() << QStringList{farewell, champion, "end"}
      << QByteArray("0\r\n") << QByteArray("Anna\r\n");
  QTest::newRow("first run, by Alt+X")
      << true << QByteArray() << QByteArray() << QStringList{farewell, champion, "end"} << QByteArray("0\r\n")
      << QByteArray("Anna\r\n");
  QTest::newRow("a better stored record: no congratulation, files kept")
      << false << QByteArray("5\r\n") << QByteArray("Bruno\r\n") << QStringList{farewell, "end"}
      << QByteArray("5\r\n") << QByteArray("Bruno\r\n");
}

void FrmMainTest::exitButtonSaysGoodbyeAndStoresTheRecord() {
  QFETCH(bool, byKey);
  QFETCH(QByteArray, storedScore);
  QFETCH(QByteArray, storedName);
  QFETCH(QStringList, journal);
  QFETCH(QByteArray, scoreFile);
  QFETCH(QByteArray, nameFile);
  if (!storedScore.isEmpty()) WriteFile(RecordFile("aparidrop.txt"), storedScore);
  if (!storedName.isEmpty()) WriteFile(RecordFile("paridrop.txt"), storedName);
  Start();
  if (byKey) {
    // Key events reach only the active window, so the window is made active before Alt+X.
    QApplication::setActiveWindow(&Window());
    QVERIFY(QTest::qWaitForWindowActive(&Window()));
    QTest::keyClick(Window().windowHandle(), Qt::Key_X, Qt::AltModifier);
    // An access key presses the button the way a click does, shown pressed for a moment first.
    QTRY_VERIFY(!rig_->log.empty());
  } else {
    QTest::mouseClick(Window().windowHandle(), Qt::LeftButton, {}, CentreOf(QStringLiteral("cmdExit")));
  }
  // The log ends with "end" in every row, after the boxes.
  QCOMPARE(Entries(rig_->log), journal);
  QCOMPARE(RecordFileBytes(RecordFile("aparidrop.txt")), scoreFile);
  QCOMPARE(RecordFileBytes(RecordFile("paridrop.txt")), nameFile);
}

void FrmMainTest::closeButtonEndsWithoutGoodbyeOrRecord_data() {
  QTest::addColumn<bool>("dragging");
  // Closing by the window's close button must log only "end" and leave both record files empty.
  QTest::newRow("in the middle of a game") << false;
  // The hand must not stay on the screen once the window is gone.
  QTest::newRow("during a drag") << true;
}

void FrmMainTest::closeButtonEndsWithoutGoodbyeOrRecord() {
  QFETCH(bool, dragging);
  Start();
  if (dragging) {
    auto* numeri = Control<QListWidget>(QStringLiteral("numeri"));
    const QPoint from =
        numeri->viewport()->mapTo(&Window(), numeri->visualItemRect(numeri->item(0)).center());
    QTest::mousePress(Window().windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Window().windowHandle(), from + QPoint(QApplication::startDragDistance() + 5, 0));
    // The hand must be showing before the close, or the check after the close would prove nothing.
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
  }
  QVERIFY(Window().close());
  // After the close, no override cursor may remain, whether a drag was under way or not.
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  QCOMPARE(Entries(rig_->log), QStringList{"end"});
  // RecordFileBytes gives "(missing)" for an absent file, so these comparisons require both files
  // to exist and be empty.
  QCOMPARE(RecordFileBytes(RecordFile("aparidrop.txt")), QByteArray());
  QCOMPARE(RecordFileBytes(RecordFile("paridrop.txt")), QByteArray());
}

// A screen reader must be able to say what every list, label and button is.
void FrmMainTest::everyControlHasAnItalianAccessibleName() {
  Start();
  QList<QWidget*> controls;
  for (QListWidget* list : Window().findChildren<QListWidget*>()) controls << list;
  for (QLabel* label : Window().findChildren<QLabel*>()) controls << label;
  // Buttons are collected only from within the client area.
  for (QAbstractButton* button : Control(QStringLiteral("client"))->findChildren<QAbstractButton*>()) {
    controls << button;
  }
  // The lower bound of 3 lists, 12 labels and 2 buttons keeps the loop from passing when the
  // searches find nothing.
  QVERIFY(controls.size() >= 3 + 12 + 2);
  for (const QWidget* control : controls) {
    QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
  }
  // The clock's accessible name joins its label's wording with the time shown, which is five
  // minutes at start.
  QCOMPARE(Control(QStringLiteral("tempo"))->accessibleName(), QStringLiteral("Tempo restante: 00:05:00"));
  // The accessible name has a single space and no trailing space, unlike the label's own text "Il
  // record  è di ".
  QCOMPARE(Control(QStringLiteral("Label12"))->accessibleName(), QString::fromUtf8("Il record è di"));
}

// Speech input presses a button by the words it shows: each button's name starts with its caption.
void FrmMainTest::eachButtonsNameStartsWithItsCaption() {
  Start();
  const QList<QPair<QString, QString>> names{
      {QStringLiteral("cmdExit"), QStringLiteral("Exit, esci dal gioco")},
      {QStringLiteral("Command2"), QStringLiteral("Nuovi numeri")},
  };
  for (const auto& [name, accessible] : names) {
    auto* button = qobject_cast<QAbstractButton*>(Control(name));
    QVERIFY2(button != nullptr, qPrintable(name));
    QCOMPARE(button->accessibleName(), accessible);
    // The '&' that marks an access key is removed, so "E&xit" compares as "Exit".
    const QString caption = QString(button->text()).remove(QLatin1Char('&'));
    QVERIFY2(accessible.startsWith(caption), qPrintable(name + ": " + caption));
  }
}

// ---- Playing without the mouse
// ------------------------------------------------------------------------------

namespace {

// A list of keys as written in menus, "Down Ctrl+A PgDown".
QList<QKeyCombination> KeysOf(const QString& written) {
  // Splits on spaces, skipping repeated ones, and parses each word in portable text form, keeping
  // the first key of each sequence. "Num+Down" parses as Down with the keypad modifier.
  QList<QKeyCombination> keys;
  for (const QString& one : written.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    keys << QKeySequence(one, QKeySequence::PortableText)[0];
  }
  return keys;
}

// true gives the laser entry of a right move; false gives the explosion entry of a wrong one.
QString SoundOf(bool laser) { return SoundEntry(laser ? "laser.wav" : "esplosi.wav"); }

// The row a list box's Page Down reaches from the top: the last one it shows whole.
int LastWholeRow(const QListWidget& list) {
  // Finds the last row whose rectangle lies wholly inside the viewport. An empty list, or one
  // showing no whole row, gives -1.
  int last = -1;
  for (int row = 0; row < list.count(); ++row) {
    if (list.viewport()->rect().contains(list.visualItemRect(list.item(row)))) last = row;
  }
  return last;
}

}  // namespace

// As the program shows it: the window asks to be the active one, and keys go to it.
void FrmMainTest::StartActive() {
  // Key events are sent to the window handle and reach a widget only when the window is active, so
  // keyboard tests wait for that.
  Start();
  QVERIFY(QTest::qWaitForWindowActive(&Window()));
}

void FrmMainTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(Window().windowHandle(), key, modifiers);
}

// Home, then Down until the number is current: how a child without a mouse reaches it.
void FrmMainTest::ChooseByKeys(const QString& number) {
  // The number must appear exactly once, since it is found by its text.
  const auto found = Numbers()->findItems(number, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  const int row = Numbers()->row(found.first());
  // Home comes first, so the steps start from the first row whatever was current before; "End
  // Home" and "Home Up" both end on row 0.
  Press(Qt::Key_Home);
  for (int down = 0; down < row; ++down) Press(Qt::Key_Down);
  QCOMPARE(Numbers()->currentRow(), row);
  // The window's current row and the game's current number must agree after keys.
  QCOMPARE(TheGame().State().currentNumber, row);
}

// What the window has handed a screen reader so far, oldest first.
QStringList FrmMainTest::Announced() {
  QStringList texts;
  // Only direct children of the status bar whose accessible role is Notification count; other
  // widgets there are skipped. A notification's text is its accessible name.
  for (QWidget* notice : Window().statusBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(notice);
    if (accessible != nullptr && accessible->role() == QAccessible::Notification) {
      texts << accessible->text(QAccessible::Name);
    }
  }
  return texts;
}

// The closed greeting left no window active under openbox: Alt+X did nothing until a click. The keys must
// work at once, and no number is current before the first key.
void FrmMainTest::windowShowsActiveWithTheFocusOnTheNumbers() {
  Start();
  QVERIFY(QTest::qWaitForWindowActive(&Window()));
  // The keys go to the number list from the start, with no click needed.
  QCOMPARE(QApplication::focusWidget(), Numbers());
  // The focus alone makes no number current; both the view and the game stay at -1.
  QCOMPARE(Numbers()->currentRow(), -1);
  QVERIFY(Numbers()->selectedItems().isEmpty());
  QCOMPARE(TheGame().State().currentNumber, -1);
}

namespace {
// A marker that is never a real row. It is replaced at run time by LastWholeRow, because the row
// that Page Down reaches depends on the list's height.
constexpr int kLastWhole = -100;  // the last row the list showed whole before the keys
}  // namespace

void FrmMainTest::keysChooseTheCurrentNumberThroughTheGame_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<int>("row");
  // With none current, Down and Up both land on the first row, and End lands on the last. Typed
  // digits move nothing, and keys with no meaning in the game leave the current row where it was.
  QTest::newRow("Down with none current: the first") << "Down" << 0;
  QTest::newRow("Up with none current: the first too") << "Up" << 0;
  QTest::newRow("Down Down Down Up") << "Down Down Down Up" << 1;
  QTest::newRow("End with none current: the last, as a list box does") << "End" << kBatchSize - 1;
  QTest::newRow("End: the last") << "Down End" << kBatchSize - 1;
  QTest::newRow("End Down: stays on the last") << "Down End Down" << kBatchSize - 1;
  QTest::newRow("End Home: the first") << "End Home" << 0;
  QTest::newRow("Home Up: stays on the first") << "Home Up" << 0;
  QTest::newRow("Page Down: the last row shown") << "Down PgDown" << kLastWhole;
  QTest::newRow("Page Down, Page Up: back to the first") << "Down PgDown PgUp" << 0;
  QTest::newRow("keypad arrows") << "Num+Down Num+Down" << 1;
  // A list view jumps to the first number starting with what is typed: here 3 would reach 300.
  QTest::newRow("a typed digit jumps nowhere") << "Down 3" << 0;
  QTest::newRow("a typed digit with none current") << "3 0" << -1;
  QTest::newRow("Ctrl+A, F2, Escape, Delete, a letter: nothing")
      << "Down Ctrl+A F2 Esc Del A Shift+Down" << 0;
}

void FrmMainTest::keysChooseTheCurrentNumberThroughTheGame() {
  QFETCH(QString, keys);
  QFETCH(int, row);
  StartActive();
  if (row == kLastWhole) {
    // The row is checked to lie strictly between the first and the last, so the Page Down rows
    // test something different from Home and End.
    row = LastWholeRow(*Numbers());
    QVERIFY(row > 0 && row < kBatchSize - 1);
  }
  // Each key is sent as a press and a release with its parsed modifiers.
  for (const QKeyCombination key : KeysOf(keys)) Press(key.key(), key.keyboardModifiers());

  QCOMPARE(TheGame().State().currentNumber, row);
  QCOMPARE(Numbers()->currentRow(), row);
  // One highlight, on the number the game will judge, and in sight.
  if (row < 0) {
    QVERIFY(Numbers()->selectedItems().isEmpty());
  } else {
    QCOMPARE(Numbers()->selectedItems(), QList<QListWidgetItem*>{Numbers()->item(row)});
    // The current row must lie wholly inside the viewport, so a jump to the last row scrolls it
    // into sight.
    QVERIFY(Numbers()->viewport()->rect().contains(Numbers()->visualItemRect(Numbers()->item(row))));
  }
  // Choosing only moves the highlight: no number leaves the list and nothing is logged.
  QCOMPARE(Numbers()->count(), kBatchSize);
  // Moving between rows must never add anything to the log.
  QVERIFY(rig_->log.empty());
}

void FrmMainTest::arrowsJudgeTheCurrentNumber_data() {
  QTest::addColumn<QString>("number");  // "" for none current
  QTest::addColumn<int>("key");
  QTest::addColumn<QStringList>("journal");
  QTest::addColumn<QString>("score");
  QTest::addColumn<QString>("landed");  // a list's name, "" when the number stays
  QTest::addColumn<QStringList>("announced");
  // Right sends the current number to the divisible-by-3 list and Left to the other list. The
  // score is announced after each judged move. With no number current, nothing happens and nothing
  // is announced.
  QTest::newRow("Right on 300: onto the divisible list")
      << "300" << int(Qt::Key_Right) << QStringList{SoundOf(true)} << "1"
      << "lstpari" << QStringList{"Giusto, ora hai 1 punto"};
  QTest::newRow("Right on 302: wrong, explosion heard while the box is open")
      << "302" << int(Qt::Key_Right) << QStringList{SoundOf(false), kWrongBox} << "-3"
      << "" << QStringList{"Ora hai -3 punti"};
  QTest::newRow("Left on 205: onto the not-divisible list")
      << "205" << int(Qt::Key_Left) << QStringList{SoundOf(true)} << "1"
      << "lstdispari" << QStringList{"Giusto, ora hai 1 punto"};
  QTest::newRow("Left on 210: wrong, explosion after the box")
      << "210" << int(Qt::Key_Left) << QStringList{kWrongBox, SoundOf(false)} << "-3"
      << "" << QStringList{"Ora hai -3 punti"};
  QTest::newRow("Right with none current: nothing") << "" << int(Qt::Key_Right) << QStringList{} << "0"
                                                    << "" << QStringList{};
  QTest::newRow("Left with none current: nothing") << "" << int(Qt::Key_Left) << QStringList{} << "0"
                                                   << "" << QStringList{};
}

void FrmMainTest::arrowsJudgeTheCurrentNumber() {
  QFETCH(QString, number);
  QFETCH(int, key);
  QFETCH(QStringList, journal);
  QFETCH(QString, score);
  QFETCH(QString, landed);
  QFETCH(QStringList, announced);
  StartActive();
  int row = -1;
  QString next;
  if (!number.isEmpty()) {
    ChooseByKeys(number);
    if (QTest::currentTestFailed()) return;
    row = Numbers()->currentRow();
    // The number below is recorded before the move, because after a right move it slides up into
    // the same row and becomes current.
    next = Numbers()->item(row + 1)->text();
  }
  // Clears anything logged while choosing, so only the arrow's effects are compared.
  rig_->log.clear();

  Press(static_cast<Qt::Key>(key));

  QCOMPARE(Entries(rig_->log), journal);
  QCOMPARE(Control<QLabel>(QStringLiteral("Lblpunteggio"))->text(), score);
  for (const char* list : {"lstpari", "lstdispari"}) {
    const QString name = QString::fromLatin1(list);
    // Only the list named in the row may hold the number; the other list stays empty.
    QCOMPARE(Items(*Control<QListWidget>(name)), name == landed ? QStringList{number} : QStringList{});
  }
  // After a right move the number that took its place is current, so the child can keep pressing.
  QCOMPARE(Numbers()->currentRow(), row);
  QCOMPARE(TheGame().State().currentNumber, row);
  // After a wrong move the same number stays current; after a right one, the number that was below
  // it becomes current.
  if (row >= 0) QCOMPARE(Numbers()->currentItem()->text(), landed.isEmpty() ? number : next);
  // The announcement waits on the event loop, so it is polled rather than checked at once.
  QTRY_COMPARE(Announced(), announced);
  QCOMPARE(QApplication::focusWidget(), Numbers());
}

void FrmMainTest::keysAloneSortAWholeBatchAndDealTheNext_data() {
  QTest::addColumn<int>("deal");
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("Space") << int(Qt::Key_Space);
}

void FrmMainTest::keysAloneSortAWholeBatchAndDealTheNext() {
  QFETCH(int, deal);
  StartActive();
  // Enter or Space on a full list is ignored: a new batch is dealt only when the list is empty.
  Press(static_cast<Qt::Key>(deal));
  QCOMPARE(Numbers()->count(), kBatchSize);  // only an empty list takes a new batch

  Press(Qt::Key_Down);
  while (Numbers()->count() > 0) {
    const int row = Numbers()->currentRow();
    QVERIFY(row >= 0);
    const int before = Numbers()->count();
    Press(Numbers()->item(row)->text().toInt() % 3 == 0 ? Qt::Key_Right : Qt::Key_Left);
    QCOMPARE(Numbers()->count(), before - 1);
    // The next number stands in the moved one's place, or the last one when the last has gone.
    QCOMPARE(Numbers()->currentRow(), std::min(row, before - 2));
  }
  QCOMPARE(Control<QLabel>(QStringLiteral("Lblpunteggio"))->text(), QString::number(kBatchSize));
  QCOMPARE(Items(*Control<QListWidget>(QStringLiteral("lstpari"))).size() +
               Items(*Control<QListWidget>(QStringLiteral("lstdispari"))).size(),
           kBatchSize);

  // The tick reveals "Nuovi numeri", and the draws are set so the next batch is again 55 numbers.
  TheGame().Tick();
  QVERIFY(Control(QStringLiteral("Command2"))->isVisible());
  rig_->random.draws = {0.0F, 0.99F};
  Press(static_cast<Qt::Key>(deal));
  QCOMPARE(Numbers()->count(), kBatchSize);
  QVERIFY(Control(QStringLiteral("Command2"))->isHidden());
  // A new batch starts with no number current, with the keys still on the list.
  QCOMPARE(Numbers()->currentRow(), -1);
  QCOMPARE(QApplication::focusWidget(), Numbers());
}

// A wrong move opens a box, which takes the keys; the child goes on with the arrows once it closes.
void FrmMainTest::focusComesBackToTheNumbersWhenTheBoxCloses() {
  StartActive();
  ChooseByKeys(QStringLiteral("302"));
  bool boxHadTheKeys = false;
  // Stands in for the wrong-move box with a real modal box. The zero timer fires inside exec's
  // event loop, records whether the box's window holds the keyboard focus, and then closes it.
  rig_->dialogs.whileOpen = [&boxHadTheKeys](const std::string&) {
    QMessageBox box;
    box.setText(QStringLiteral("Hai sbagliato"));
    QTimer::singleShot(0, &box, [&box, &boxHadTheKeys] {
      boxHadTheKeys = QTest::qWaitForWindowActive(&box) && QApplication::focusWidget() != nullptr &&
                      QApplication::focusWidget()->window() == &box;
      box.accept();
    });
    box.exec();
  };
  Press(Qt::Key_Right);
  // While the box was open, it held the keys.
  QVERIFY(boxHadTheKeys);
  QVERIFY(QTest::qWaitForWindowActive(&Window()));
  // Once the box closes, the focus goes back to the number list without a click.
  QCOMPARE(QApplication::focusWidget(), Numbers());
  QTRY_COMPARE(Announced(), QStringList{"Ora hai -3 punti"});
  // The wrong number stays current, so Down moves to the row below it.
  const int row = Numbers()->currentRow();
  Press(Qt::Key_Down);
  QCOMPARE(Numbers()->currentRow(), row + 1);
}

// The keys are told where no fixed text changes: the list's tooltip and what a screen reader says of it.
void FrmMainTest::numberListTellsItsKeys() {
  Start();
  // The tooltip and the accessible description must both be this same text, which names the arrow
  // keys.
  const QString keys = QString::fromUtf8(texts::kNumbersKeys);
  QVERIFY(keys.contains(QString::fromUtf8("Frecce su e giù")));
  QCOMPARE(Numbers()->toolTip(), keys);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Numbers());
  QVERIFY(list != nullptr);
  QCOMPARE(list->role(), QAccessible::List);
  QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Numeri da smistare"));
  QCOMPARE(list->text(QAccessible::Description), keys);
  QVERIFY(list->state().focusable);
  // Both buttons must be reachable by focus and reported as buttons.
  for (const char* button : {"cmdExit", "Command2"}) {
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(Control(QString::fromLatin1(button)));
    QCOMPARE(accessible->role(), QAccessible::Button);
    QVERIFY(accessible->state().focusable);
  }
}

// A screen reader follows the focus: what it reads of the focused list is its current item. The outcome of a
// move and the time left are notifications, which show and are said without taking room on the screen; they
// wait while another window is active. (Whether Orca says them is for the end-to-end test with Orca.)
void FrmMainTest::screenReaderHearsTheCurrentNumberAndTheAnnouncements() {
  StartActive();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Numbers());
  // With no number current, the list has no focused child for a screen reader to read.
  QVERIFY(list->focusChild() == nullptr);
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  QAccessibleInterface* current = list->focusChild();
  QVERIFY(current != nullptr);
  // After two Downs, row 1 is current, focused and selected, and its name is the number shown
  // there.
  QCOMPARE(current->text(QAccessible::Name), Numbers()->item(1)->text());
  QVERIFY(current->state().focused);
  QVERIFY(current->state().selected);

  // Another window is made active, so the announcements must wait for the main window.
  QWidget other;
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  // Sixty ticks take the clock from 00:05:00 to 00:04:00, one second per tick.
  for (int tick = 0; tick < 60; ++tick) TheGame().Tick();
  QCOMPARE(Control<QLabel>(QStringLiteral("tempo"))->text(), QStringLiteral("00:04:00"));
  // The short wait gives a held announcement time to appear by mistake while the other window is
  // active.
  QTest::qWait(50);
  QVERIFY(Announced().isEmpty());
  Window().activateWindow();
  // Reactivating the window releases the waiting announcement.
  QTRY_COMPARE(Announced(), QStringList{"Mancano 4 minuti"});
  QWidget* notice = Window().statusBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).last();
  QVERIFY(notice->isVisible());
  // The notice is visible yet has no size, so it takes no room on the screen, and it carries no
  // description beside its name.
  QVERIFY(notice->size().isEmpty());
  QVERIFY(notice->accessibleDescription().isEmpty());
}

void FrmMainTest::fingerDragsANumberLikeTheMouse_data() {
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QStringList>("journal");
  QTest::addColumn<QString>("score");
  // The same four judgements as with the mouse, made with a finger instead.
  QTest::newRow("300 onto the divisible list: right") << "300"
                                                      << "lstpari" << QStringList{SoundOf(true)} << "1";
  QTest::newRow("302 onto the divisible list: wrong")
      << "302"
      << "lstpari" << QStringList{SoundOf(false), kWrongBox} << "-3";
  QTest::newRow("205 onto the not-divisible list: right")
      << "205"
      << "lstdispari" << QStringList{SoundOf(true)} << "1";
  QTest::newRow("210 onto the not-divisible list: wrong")
      << "210"
      << "lstdispari" << QStringList{kWrongBox, SoundOf(false)} << "-3";
}

void FrmMainTest::fingerDragsANumberLikeTheMouse() {
  QFETCH(QString, number);
  QFETCH(QString, target);
  QFETCH(QStringList, journal);
  QFETCH(QString, score);
  Start();
  // Static, so one touch device serves every row instead of a new one being registered for each.
  static QPointingDevice* const finger = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
  QCOMPARE(finger->type(), QInputDevice::DeviceType::TouchScreen);
  const auto found = Numbers()->findItems(number, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  Numbers()->scrollToItem(found.first());
  QWindow* window = Window().windowHandle();
  const QPoint from =
      Numbers()->viewport()->mapTo(&Window(), Numbers()->visualItemRect(found.first()).center());
  const QPoint to = CentreOf(target);
  QTest::touchEvent(window, finger).press(0, from, window);
  // The touch press alone makes the touched number current.
  QCOMPARE(Numbers()->currentItem(), found.first());
  constexpr int kSteps = 5;
  bool handFollowed = true;
  for (int step = 1; step <= kSteps; ++step) {
    QTest::touchEvent(window, finger).move(0, from + (to - from) * step / kSteps, window);
    // The hand must already show at every one of the five steps, the first included.
    handFollowed = handFollowed && QGuiApplication::overrideCursor() != nullptr;
  }
  QVERIFY(handFollowed);
  QCOMPARE(QGuiApplication::overrideCursor()->pixmap().toImage(),
           Control<QLabel>(QStringLiteral("picIcon0"))->pixmap().toImage());
  QTest::touchEvent(window, finger).release(0, to, window);

  QCOMPARE(Entries(rig_->log), journal);
  QCOMPARE(Control<QLabel>(QStringLiteral("Lblpunteggio"))->text(), score);
  // The number reaches the target list only for a right move, which scores "1".
  QCOMPARE(Items(*Control<QListWidget>(target)).contains(number), score == QStringLiteral("1"));
  // Lifting the finger removes the hand.
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// ---- One table of key cases for every window
// -----------------------------------------------------------------

namespace {

using testing::Happens;
using testing::KeyCase;
using testing::KeyFocus;
using testing::KeyStart;

const char* FocusName(KeyFocus focus) {
  // Maps the table's focus values to the object names of the controls. The empty string after the
  // switch is returned only for a value outside these three.
  switch (focus) {
    case KeyFocus::Numbers:
      return "numeri";
    case KeyFocus::NewNumbers:
      return "Command2";
    case KeyFocus::Exit:
      return "cmdExit";
  }
  return "";
}

// The rows a list box shows whole: Page Down goes one less than that.
int WholeRowsShown(const QListWidget& list) {
  // Counts the rows lying wholly inside the viewport; a list box's Page Down moves one row fewer
  // than this count.
  int whole = 0;
  for (int row = 0; row < list.count(); ++row) {
    if (list.viewport()->rect().contains(list.visualItemRect(list.item(row)))) ++whole;
  }
  return whole;
}

// Only the farewell's opening is fixed; the rest of its text is not compared.
constexpr const char* kFarewell = "box:Ciao a presto.";

// Counts the entries that begin with `start`. keysDoWhatTheTableSays uses it to require exactly
// one farewell or one wrong box.
int CountStartingWith(const QStringList& entries, const QString& start) {
  int count = 0;
  for (const QString& entry : entries) count += entry.startsWith(start) ? 1 : 0;
  return count;
}

}  // namespace

// Every number sorted by keys, then a tick: "Nuovi numeri" shows.
void FrmMainTest::EmptyTheNumbers() {
  // Down makes the first number current. After each right move the next number takes its row, so
  // currentItem() is never null while numbers remain.
  Press(Qt::Key_Down);
  while (Numbers()->count() > 0) {
    Press(Numbers()->currentItem()->text().toInt() % 3 == 0 ? Qt::Key_Right : Qt::Key_Left);
  }
  TheGame().Tick();
  QVERIFY(Control(QStringLiteral("Command2"))->isVisible());
  // These are the same draws as the first batch, so the next batch dealt holds 55 numbers.
  rig_->random.draws = {0.0F, 0.99F};
}

// The mouse pressed on the current number and moved past the start of a drag, still held.
void FrmMainTest::BeginDrag() {
  // Needs a current number, so callers must choose one first.
  QListWidgetItem* item = Numbers()->currentItem();
  QVERIFY(item != nullptr);
  Numbers()->scrollToItem(item);
  const QPoint from = Numbers()->viewport()->mapTo(&Window(), Numbers()->visualItemRect(item).center());
  QWindow* window = Window().windowHandle();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  // Moves five pixels past the start distance without releasing, so the drag is left in progress.
  QTest::mouseMove(window, from + QPoint(QApplication::startDragDistance() + 5, 0));
  QVERIFY(QGuiApplication::overrideCursor() != nullptr);
}

void FrmMainTest::keysDoWhatTheTableSays_data() {
  QTest::addColumn<int>("row");
  // One data row per entry of the shared key table, identified by its index and named after the
  // case.
  for (std::size_t row = 0; row < testing::kKeyCases.size(); ++row) {
    QTest::newRow(testing::kKeyCases[row].name) << static_cast<int>(row);
  }
}

void FrmMainTest::keysDoWhatTheTableSays() {
  QFETCH(int, row);
  const KeyCase& key = testing::kKeyCases[static_cast<std::size_t>(row)];
  StartActive();
  // The starting state is built in a fixed order: emptied list, then the current number, then the
  // drag, then the focus. A failure in any stage ends the test before the key is sent.
  if (key.start == KeyStart::Emptied) EmptyTheNumbers();
  if (QTest::currentTestFailed()) return;
  if (key.current != testing::kNoCurrent) {
    // As in ChooseByKeys, Home and then Down until the table's current row is reached.
    Press(Qt::Key_Home);
    for (int down = 0; down < key.current; ++down) Press(Qt::Key_Down);
    QCOMPARE(TheGame().State().currentNumber, key.current);
  }
  if (key.start == KeyStart::Dragging) BeginDrag();
  if (QTest::currentTestFailed()) return;
  QWidget* focus = Control(QString::fromLatin1(FocusName(key.focus)));
  // Only the buttons need focus set by hand; the list already has it after StartActive.
  if (key.focus != KeyFocus::Numbers) focus->setFocus(Qt::TabFocusReason);
  QCOMPARE(QApplication::focusWidget(), focus);
  rig_->log.clear();
  // The state is copied before the key, because the key may change the game.
  const GameState before = TheGame().State();
  // The judged number's text is read before the key, since a right move removes it from the list.
  const QString judged =
      key.current == testing::kNoCurrent ? QString() : Numbers()->item(key.current)->text();

  const auto modifiers = Qt::KeyboardModifiers::fromInt(keys::ToQtModifiers(key.modifiers));
  // Alt+F4 belongs to the window manager: what reaches the window is its close request.
  if (key.key == keys::Key::F4 && (key.modifiers & keys::kAlt) != 0) {
    // Alt+F4 is the window manager's: what reaches the window is its close request.
    QCloseEvent request;
    QCoreApplication::sendEvent(Window().windowHandle(), &request);
  } else {
    // Qt delivers Shift+Tab as Backtab, so the press is sent that way.
    const bool backtab = key.key == keys::Key::Tab && (key.modifiers & keys::kShift) != 0;
    const auto qtKey = backtab ? Qt::Key_Backtab : static_cast<Qt::Key>(keys::RowOf(key.key).qt);
    QWindow* window = Window().windowHandle();
    QTest::keyPress(window, qtKey, modifiers);
    // A held key sends kHeldRepeats extra auto-repeat presses, each carrying the key's character
    // when it has one.
    if (key.held) {
      const char ascii = QTest::keyToAscii(qtKey);
      const QString text = ascii == 0 ? QString() : QString(QChar::fromLatin1(ascii));
      for (int repeat = 0; repeat < testing::kHeldRepeats; ++repeat) {
        QTest::simulateEvent(window, true, qtKey, modifiers, text, true);
      }
    }
    // No release is sent once the game has ended.
    if (!TheGame().State().ended) QTest::keyRelease(window, qtKey, modifiers);
  }
  const QStringList log = Entries(rig_->log);
  if (key.happens == Happens::Exit) {
    // Polls until exactly one farewell box is logged. The game must then be exiting, with "end" as
    // the last entry.
    QTRY_COMPARE(CountStartingWith(Entries(rig_->log), QString::fromLatin1(kFarewell)), 1);
    QVERIFY(TheGame().State().exiting);
    QCOMPARE(Entries(rig_->log).last(), QStringLiteral("end"));
    return;
  }
  // An access key clicks its button a moment after the key, so the test waits for that click.
  if (key.key == keys::Key::X) QTest::qWait(300);  // an access key clicks its button a moment after the key
  // Only a case that starts with a drag may still show the hand here.
  QVERIFY(QGuiApplication::overrideCursor() == nullptr || key.start == KeyStart::Dragging);
  if (key.happens == Happens::Closed) {
    // A closed window logs only "end".
    QCOMPARE(Entries(rig_->log), QStringList{"end"});
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    return;
  }

  const GameState& after = TheGame().State();
  QVERIFY(!after.exiting);
  int score = before.score;
  QStringList journal;
  int count = static_cast<int>(before.numbers.size());
  // Expected current row: the table's chosen row plus one page for each Page key, where a page is
  // the whole rows shown minus one, and at least 1. With chosen 0, pages 1 and 10 whole rows, the
  // result is 9.
  int current = key.chosen + key.pages * std::max(1, WholeRowsShown(*Numbers()) - 1);
  switch (key.happens) {
    case Happens::RightMove:
      score += 1;
      count -= 1;
      journal << SoundOf(true);
      // The judged number must have reached the list its divisibility by 3 calls for.
      QVERIFY(Items(*Control<QListWidget>(judged.toInt() % 3 == 0 ? QStringLiteral("lstpari")
                                                                  : QStringLiteral("lstdispari")))
                  .contains(judged));
      break;
    case Happens::WrongMove:
      score -= 3;
      // The order of box and explosion differs between the two lists, so the expected journal is
      // taken from the log once exactly one wrong box is confirmed.
      QCOMPARE(CountStartingWith(log, kWrongBox), 1);
      journal = log;
      break;
    case Happens::NewNumbers:
      // A new batch always holds 55 numbers.
      count = kBatchSize;
      QVERIFY(Control(QStringLiteral("Command2"))->isHidden());
      break;
    default:
      break;
  }
  // The expected row is kept within -1 and the last row of the final count. For example, 7 pages
  // from row 0 give 63, which becomes 54 with 55 numbers.
  current = std::clamp(current, -1, count - 1);
  QCOMPARE(Entries(rig_->log), journal);
  QCOMPARE(after.score, score);
  QCOMPARE(Numbers()->count(), count);
  QCOMPARE(after.currentNumber, current);
  QCOMPARE(Numbers()->currentRow(), current);
  QCOMPARE(QApplication::focusWidget(), Control(QString::fromLatin1(FocusName(key.focusAfter))));
  // The drag survives the key, and releasing it over the background changes no score.
  if (key.start == KeyStart::Dragging) {
    // The drag goes on, and ends where it is let go, on no list.
    QTest::mouseRelease(Window().windowHandle(), Qt::LeftButton, {}, Background());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(TheGame().State().score, score);
  }
}

// However "Nuovi numeri" is pressed, the keys are on the new numbers: here a click while Exit has the focus.
void FrmMainTest::newNumbersClickedPutsTheKeysOnTheNumbers() {
  StartActive();
  EmptyTheNumbers();
  // The focus is moved to Exit first, so the click must take the keys back to the numbers.
  Control(QStringLiteral("cmdExit"))->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(Window().windowHandle(), Qt::LeftButton, {}, CentreOf(QStringLiteral("Command2")));
  QCOMPARE(Numbers()->count(), kBatchSize);
  QCOMPARE(QApplication::focusWidget(), Numbers());
  // The first Down after a new batch makes row 0 current.
  Press(Qt::Key_Down);
  QCOMPARE(TheGame().State().currentNumber, 0);
}

// Time runs out with a number held by the mouse: the farewell box takes the keys and closes with Enter, and
// no hand is left on the pointer.
void FrmMainTest::dragEndsWhenTheClockRunsOut() {
  StartActive();
  // Makes a number current so that BeginDrag has one to press on.
  Press(Qt::Key_Down);
  BeginDrag();
  if (QTest::currentTestFailed()) return;
  QStringList closedByEnter;
  // Runs each prompt as a real modal box. Inside the box's event loop it records whether the hand
  // is already gone, then closes the box with Return. Only prompts closed by Return with no hand
  // left are recorded.
  rig_->dialogs.whileOpen = [&closedByEnter](const std::string& prompt) {
    QMessageBox box;
    box.setText(QString::fromStdString(prompt));
    box.setStandardButtons(QMessageBox::Ok);
    bool handGone = false;
    QTimer::singleShot(0, &box, [&box, &handGone] {
      handGone = QGuiApplication::overrideCursor() == nullptr;
      if (QTest::qWaitForWindowActive(&box)) QTest::keyClick(box.windowHandle(), Qt::Key_Return);
      // Not closed by the key: closed here, so that the test goes on and fails.
      QTimer::singleShot(2000, &box, [&box] { box.done(-1); });
    });
    if (box.exec() == QMessageBox::Ok && handGone) closedByEnter << QString::fromStdString(prompt);
  };
  // Ticks until the game starts exiting, at most kGameSeconds + 2 times.
  for (int tick = 0; tick <= kGameSeconds + 1 && !TheGame().State().exiting; ++tick) TheGame().Tick();
  QVERIFY(TheGame().State().exiting);
  QVERIFY(!closedByEnter.isEmpty());
  QVERIFY(closedByEnter.first().startsWith(QStringLiteral("Ciao a presto.")));
  // Every box the program logged must have been closed by Enter with the hand already gone.
  QCOMPARE(closedByEnter.size(), CountStartingWith(Entries(rig_->log), QStringLiteral("box:")));
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  QTest::mouseRelease(Window().windowHandle(), Qt::LeftButton, {}, CentreOf(QStringLiteral("lstpari")));
  // Releasing the mouse over "lstpari" afterwards judges nothing, so the drag really ended and the
  // score stays 0.
  QCOMPARE(TheGame().State().score, 0);
}

// A wrong move's box left open while the clock passes one minute and thirty seconds left: once it closes the
// child hears the score, then only the latest time left.
void FrmMainTest::aBoxHoldsTheAnnouncementsAndKeepsTheLatest() {
  StartActive();
  // This leaves 75 seconds on the clock, as the 45 further ticks to 00:00:30 confirm.
  for (int tick = 0; tick < kGameSeconds - 75; ++tick) TheGame().Tick();
  // Ticks faster than the window can speak: only the latest is said.
  QTRY_COMPARE(Announced(), QStringList{"Mancano 2 minuti"});
  // Removes the notices already announced, so the later checks see only what follows.
  for (QWidget* notice : Window().statusBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (Announced().contains(notice->accessibleName())) delete notice;
  }
  QVERIFY(Announced().isEmpty());
  ChooseByKeys(QStringLiteral("302"));
  // Inside the wrong move's box, 45 ticks take the clock past the minute and a half to 30 seconds
  // while the box holds the keys. The short wait lets any announcement that should be held try to
  // appear before the box closes.
  rig_->dialogs.whileOpen = [this](const std::string&) {
    QMessageBox box;
    box.setText(QStringLiteral("Hai sbagliato"));
    QTimer::singleShot(0, &box, [this, &box] {
      if (!QTest::qWaitForWindowActive(&box)) return;
      for (int tick = 0; tick < 45; ++tick) TheGame().Tick();
      QCOMPARE(Control<QLabel>(QStringLiteral("tempo"))->text(), QStringLiteral("00:00:30"));
      QTest::qWait(100);
      box.accept();
    });
    box.exec();
  };
  Press(Qt::Key_Right);
  QVERIFY(QTest::qWaitForWindowActive(&Window()));
  // After the box closes, the score is said first, then only the latest time left, not each minute
  // passed while the box was open.
  QTRY_COMPARE(Announced(), (QStringList{"Ora hai -3 punti", "Mancano 30 secondi"}));
  // A further wait proves that no held announcement arrives late.
  QTest::qWait(200);
  QCOMPARE(Announced(), (QStringList{"Ora hai -3 punti", "Mancano 30 secondi"}));
}

}  // namespace vellatro

// Creates the QApplication and runs every test function of FrmMainTest.
QTEST_MAIN(vellatro::FrmMainTest)
