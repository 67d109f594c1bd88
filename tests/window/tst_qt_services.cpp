/*
 * Tests the Qt services against real Qt objects. Message and input boxes are opened for real and
 * answered from inside their own modal loop. Ending the program is tried with a box open, both
 * inside the application's event loop and before it runs. The record folder, the program folder,
 * the wave lookup and the tick timer are checked against the environment, a temporary folder tree
 * and the clock.
 */
#include "tests/window/tst_qt_services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/qt/qt_services.h"
#include "platform/qt/suoni_qt.h"

namespace vellatro {
namespace {

// Runs inspect on the modal box as soon as it is open, inside its own event loop.
void WhenModalOpens(std::function<void(QWidget* box)> inspect) {
  // A zero timer fires only once an event loop runs, here the loop of the box the caller opens
  // next, so inspect sees that box already shown. A failing QVERIFY leaves this lambda early,
  // without calling inspect.
  QTimer::singleShot(0, [inspect = std::move(inspect)] {
    QWidget* box = QApplication::activeModalWidget();
    QVERIFY(box != nullptr);
    inspect(box);
  });
}

// Opening for writing creates an empty file once its folders exist; the file closes when it goes
// out of scope.
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

}  // namespace

void QtServicesTest::messageBoxHasTheStyleAndTitleAsked_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("shownTitle");
  // With no title the box takes the application title. The second row has a style number shown
  // with the critical icon, and a title shown as given.
  QTest::newRow("plain, no title: the application title")
      << 0 << "" << static_cast<int>(QMessageBox::NoIcon) << "Vellatro";
  QTest::newRow("style 16: critical icon")
      << 16 << "Hai perso 3 punti" << static_cast<int>(QMessageBox::Critical) << "Hai perso 3 punti";
}

void QtServicesTest::messageBoxHasTheStyleAndTitleAsked() {
  QFETCH(int, style);
  QFETCH(QString, title);
  QFETCH(int, icon);
  QFETCH(QString, shownTitle);
  QtDialogs dialogs;
  QString seenTitle;
  QString seenText;
  int seenIcon = -1;
  WhenModalOpens([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    QVERIFY(box != nullptr);
    seenTitle = box->windowTitle();
    seenText = box->text();
    seenIcon = static_cast<int>(box->icon());
    // Clicking OK closes the box, so MessageBox below returns and the values seen can be compared.
    box->button(QMessageBox::Ok)->click();
  });
  // A name that looks like markup must show as typed.
  dialogs.MessageBox(" <b>Anna</b> vediamo se sei un vero campione  ", static_cast<BoxStyle>(style),
                     title.toStdString());
  QCOMPARE(seenTitle, shownTitle);
  QCOMPARE(seenIcon, icon);
  QCOMPARE(seenText, QStringLiteral(" <b>Anna</b> vediamo se sei un vero campione  "));
}

void QtServicesTest::inputBoxReturnsWhatWasTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accept");
  QTest::addColumn<QString>("answer");
  // A name outside ASCII must survive the round trip through std::string. Cancelling returns empty
  // text even after something was typed.
  QTest::newRow("typed and OK") << QString::fromUtf8("Nicolò") << true << QString::fromUtf8("Nicolò");
  QTest::newRow("nothing typed and OK") << "" << true << "";
  QTest::newRow("typed and cancelled") << "Anna" << false << "";
}

void QtServicesTest::inputBoxReturnsWhatWasTyped() {
  QFETCH(QString, typed);
  QFETCH(bool, accept);
  QFETCH(QString, answer);
  QtDialogs dialogs;
  QString seenTitle;
  QString seenLabel;
  WhenModalOpens([&](QWidget* widget) {
    auto* box = qobject_cast<QInputDialog*>(widget);
    QVERIFY(box != nullptr);
    seenTitle = box->windowTitle();
    seenLabel = box->labelText();
    // findChild gives the first QLineEdit child, the text field; insert puts the text at its
    // cursor as typing would.
    box->findChild<QLineEdit*>()->insert(typed);
    if (accept) {
      box->accept();
    } else {
      box->reject();
    }
  });
  QCOMPARE(QString::fromStdString(dialogs.InputBox("Come ti chiami?")), answer);
  QCOMPARE(seenTitle, QStringLiteral("Vellatro"));
  QCOMPARE(seenLabel, QStringLiteral("Come ti chiami?"));
}

// A tick may end the game while the player looks at a box: the box and the event loop must both let go.
void QtServicesTest::endProgramFromInsideABoxEndsTheEventLoop() {
  QtDialogs dialogs;
  QtTerminator terminator;
  QWidget window;
  window.show();
  bool boxReturned = false;
  // Queued, so the box opens inside exec below. WhenModalOpens is called from here so that its own
  // zero timer fires inside MessageBox's loop, ending the program while the box is open.
  QTimer::singleShot(0, [&] {
    WhenModalOpens([&](QWidget*) { terminator.EndProgram(); });
    dialogs.MessageBox("Hai sbagliato", BoxStyle::Critical, "Hai perso 3 punti");
    boxReturned = true;
  });
  // Should the exit not come, the test fails on the guard instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  // Expects exit code 0 from the ending rather than the guard's 1. After that the box must have
  // returned, the window must be hidden and no modal box may remain.
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(boxReturned);
  QVERIFY(terminator.Ended());
  QVERIFY(!window.isVisible());
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Before the event loop runs (the start-up boxes), ending the program still closes the open box.
void QtServicesTest::endProgramBeforeTheEventLoopClosesTheBox() {
  QtDialogs dialogs;
  QtTerminator terminator;
  WhenModalOpens([&](QWidget*) { terminator.EndProgram(); });
  QElapsedTimer clock;
  clock.start();
  // Only the box's own loop runs here. EndProgram must close the box, so that InputBox returns an
  // empty name within five seconds instead of waiting for a person.
  QCOMPARE(dialogs.InputBox("Come ti chiami?"), std::string());
  QVERIFY(terminator.Ended());
  QVERIFY(clock.elapsed() < 5000);
  // Outside exec() the request to leave stays pending for the next loop; the program would end here, the
  // test goes on, so a loop takes it.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void QtServicesTest::recordFolderFollowsXdgDataHome_data() {
  QTest::addColumn<bool>("set");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("folder");
  // Where the folder falls back to when XDG_DATA_HOME gives no usable absolute path.
  const QString fallback = QDir::homePath() + QStringLiteral("/.local/share/Vellatro");
  QTest::newRow("set") << true << "/tmp/dati"
                       << "/tmp/dati/Vellatro";
  QTest::newRow("set with a trailing slash") << true << "/tmp/dati/"
                                             << "/tmp/dati/Vellatro";
  QTest::newRow("unset") << false << "" << fallback;
  QTest::newRow("empty") << true << "" << fallback;
  QTest::newRow("relative, which the rules say to ignore") << true << "dati" << fallback;
}

void QtServicesTest::recordFolderFollowsXdgDataHome() {
  QFETCH(bool, set);
  QFETCH(QString, value);
  QFETCH(QString, folder);
  // The variable is put back before the comparison, because a failing QCOMPARE returns at once and
  // would leave the changed value to later tests. wasSet tells an unset variable from one set
  // empty, which qgetenv returns alike.
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  if (set) {
    qputenv("XDG_DATA_HOME", value.toUtf8());
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
  const QString got = QString::fromStdString(QtFolders().RecordFolder());
  if (wasSet) {
    qputenv("XDG_DATA_HOME", saved);
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
  QCOMPARE(got, folder);
}

void QtServicesTest::appFolderIsWhereTheProgramIs() {
  // The folder must also hold this test's own executable, so the path is a real one and not just
  // an equal string.
  QCOMPARE(QString::fromStdString(QtFolders().AppFolder()), QCoreApplication::applicationDirPath());
  QVERIFY(QFileInfo::exists(QString::fromStdString(QtFolders().AppFolder()) +
                            QStringLiteral("/tst_qt_services")));
}

// Built, the waves lie beside the program; installed, in ../share/vellatro beside bin/.
void QtServicesTest::waveIsFoundBesideTheProgramOrWhereItIsInstalled_data() {
  QTest::addColumn<QStringList>("present");  // files made under the prefix
  QTest::addColumn<QString>("found");        // under the prefix, "" for none
  QTest::newRow("beside the program") << QStringList{"bin/laser.wav"} << "bin/laser.wav";
  QTest::newRow("installed layout") << QStringList{"share/vellatro/laser.wav"} << "share/vellatro/laser.wav";
  QTest::newRow("both: the one asked for wins")
      << QStringList{"bin/laser.wav", "share/vellatro/laser.wav"} << "bin/laser.wav";
  QTest::newRow("missing: nothing to play") << QStringList{} << "";
  QTest::newRow("another file of the same folder is no substitute")
      << QStringList{"bin/esplosi.wav", "share/vellatro/esplosi.wav"} << "";
}

void QtServicesTest::waveIsFoundBesideTheProgramOrWhereItIsInstalled() {
  QFETCH(QStringList, present);
  QFETCH(QString, found);
  QTemporaryDir prefix;
  QVERIFY(prefix.isValid());
  QDir(prefix.path()).mkpath(QStringLiteral("bin"));
  // bin is made in every row, even those with no files, because it is passed as the program's
  // folder.
  for (const QString& file : present) Touch(prefix.filePath(file));
  const QString bin = prefix.filePath(QStringLiteral("bin"));
  // Asks for laser.wav beside the program. The expected result is the full path under the prefix,
  // or an empty string when neither place has laser.wav.
  const QString resolved = ResolveWavePath(bin + QStringLiteral("/laser.wav"), bin);
  QCOMPARE(resolved, found.isEmpty() ? QString() : QDir(prefix.path()).filePath(found));
}

void QtServicesTest::tickTimerFiresEvery999MillisecondsOnlyWhileEnabled() {
  QtTickTimer timer;
  QSignalSpy fired(&timer, &QtTickTimer::Fired);
  // Before Enable the value is zero, and no tick comes within 1.3 seconds.
  QCOMPARE(timer.Value(), 0.0);
  QVERIFY(!fired.wait(1300));  // never enabled

  QElapsedTimer clock;
  timer.Enable();
  clock.start();
  QVERIFY(fired.wait(3000));
  // A busy machine may deliver it late, never early.
  QVERIFY2(clock.elapsed() >= 990 && clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
  QVERIFY(timer.Value() >= 990.0);

  // Once the timer is disabled no tick may come within 1.3 seconds; the spy is emptied first, so
  // only new ticks count.
  timer.Disable();
  fired.clear();
  QVERIFY(!fired.wait(1300));
}

}  // namespace vellatro

// Generates main, which creates the application object and runs each private slot of
// QtServicesTest as a test.
QTEST_MAIN(vellatro::QtServicesTest)
