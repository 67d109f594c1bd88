// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/qt/tst_layout.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "tests/support/expected_layout.h"
#include "window/qt/time_format.h"

namespace vellatro {
namespace {

using expected::Kind;

double TestDpi() {
  const QByteArray asked = qgetenv("VELLATRO_TEST_DPI");
  return asked.isEmpty() ? 96.0 : asked.toDouble();
}

QColor ColourOf(expected::Rgb rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The place in the screen's pixels, unrounded, that the design's twips give at dpi.
QRectF DesignPixels(const expected::Twips& place, double dpi) {
  return {expected::Pixels(place.left, dpi), expected::Pixels(place.top, dpi),
          expected::Pixels(place.width, dpi), expected::Pixels(place.height, dpi)};
}

bool Within1(double actual, double wanted) { return std::abs(actual - wanted) <= 1.0; }

QString Describe(const QRectF& rect) {
  return QStringLiteral("(%1, %2) %3 x %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Every pixel colour of an image with how often it occurs.
QHash<QRgb, int> ColourCounts(const QImage& image) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFFU];
  }
  return counts;
}

QRgb MostCommon(const QHash<QRgb, int>& counts) {
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  }
  return best;
}

// The atoms of a window's property of atoms, by name.
QStringList AtomNames(xcb_connection_t* connection, xcb_window_t window, const char* property) {
  const xcb_intern_atom_cookie_t atomCookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(property)), property);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
  if (!atom) return {};
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_ATOM, 0, 1024), nullptr),
      &std::free);
  QStringList names;
  if (!reply) return names;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atoms[i]), nullptr), &std::free);
    if (name) {
      names << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                   xcb_get_atom_name_name_length(name.get()));
    }
  }
  return names;
}

// A window's property of 32-bit values, whatever their type.
QList<quint32> Cardinals(xcb_connection_t* connection, xcb_window_t window, const char* property) {
  const xcb_intern_atom_cookie_t atomCookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(property)), property);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
  if (!atom) return {};
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
          nullptr),
      &std::free);
  QList<quint32> values;
  if (!reply || reply->format != 32) return values;
  const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
  for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) values << data[i];
  return values;
}

}  // namespace

void LayoutTest::initTestCase() {
  dpi_ = TestDpi();
  // Xft.dpi reaches the window only through the X platform, as on a person's desktop.
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  QCOMPARE(screen->logicalDotsPerInchX() * screen->devicePixelRatio(), dpi_);
}

void LayoutTest::init() {
  dataHome_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dataHome_->isValid());
  rig_ = std::make_unique<Rig>(dataHome_->path());
}

void LayoutTest::cleanup() {
  rig_.reset();
  dataHome_.reset();
}

// Start-up, then show, as the program does.
void LayoutTest::Start() {
  rig_->game.StartGame();
  Window().BuildControls();
  Window().show();
  QVERIFY(QTest::qWaitForWindowExposed(&Window()));
  QCOMPARE(Ratio(), dpi_ / 96.0);
}

void LayoutTest::controlsStandWhereTheDesignPutsThem_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<bool>("sizedToText");
  QTest::addColumn<bool>("shown");
  for (const expected::Control& row : expected::kControls) {
    QTest::newRow(row.name) << Text(row.name)
                            << QRect(row.place.left, row.place.top, row.place.width, row.place.height)
                            << row.sizedToText << row.shown;
  }
  for (const expected::Icon& icon : expected::kIcons) {
    const QString name = QStringLiteral("picIcon%1").arg(icon.index);
    QTest::newRow(qPrintable(name)) << name
                                    << QRect(icon.left, icon.top, expected::kIconSide, expected::kIconSide)
                                    << false << false;
  }
}

// Sized labels keep their corner and fit their text; the others stand on their design place to the pixel.
// Icon 3's place is inside icon 2.
void LayoutTest::controlsStandWhereTheDesignPutsThem() {
  QFETCH(QString, name);
  QFETCH(QRect, twips);
  QFETCH(bool, sizedToText);
  QFETCH(bool, shown);
  Start();
  QWidget* control = Control(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  const QRectF actual = ScreenPixels(*control);
  const QRectF wanted = DesignPixels({twips.x(), twips.y(), twips.width(), twips.height()}, dpi_);
  const QString says =
      name + QStringLiteral(" at ") + Describe(actual) + QStringLiteral(", not ") + Describe(wanted);
  QVERIFY2(Within1(actual.left(), wanted.left()) && Within1(actual.top(), wanted.top()), qPrintable(says));
  if (sizedToText) {
    QCOMPARE(control->size(), control->sizeHint());
  } else {
    QVERIFY2(Within1(actual.right(), wanted.right()) && Within1(actual.bottom(), wanted.bottom()),
             qPrintable(says));
  }
  QCOMPARE(control->isVisibleTo(&Window()), shown);
}

void LayoutTest::controlsHaveTheirFontsFramesAndAlignment_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("kind");
  QTest::addColumn<double>("points");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<bool>("border");
  QTest::addColumn<bool>("centred");
  for (const expected::Control& row : expected::kControls) {
    QTest::newRow(row.name) << Text(row.name) << static_cast<int>(row.kind) << row.font.points
                            << row.font.bold << row.font.italic << row.border
                            << (row.align == expected::Align::Centre);
  }
}

void LayoutTest::controlsHaveTheirFontsFramesAndAlignment() {
  QFETCH(QString, name);
  QFETCH(int, kind);
  QFETCH(double, points);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(bool, border);
  QFETCH(bool, centred);
  Start();
  QWidget* control = Control(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  QCOMPARE(control->font().pointSizeF(), points);
  QCOMPARE(control->font().bold(), bold);
  QCOMPARE(control->font().italic(), italic);
  if (static_cast<Kind>(kind) == Kind::Label) {
    const auto* label = qobject_cast<QLabel*>(control);
    QCOMPARE(label->frameShape() == QFrame::Box, border);
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, centred ? Qt::AlignHCenter : Qt::AlignLeft);
  } else if (static_cast<Kind>(kind) == Kind::List) {
    QCOMPARE(qobject_cast<QListWidget*>(control)->frameShape() != QFrame::NoFrame, border);
  }
}

void LayoutTest::controlsCarryTheirDesignTexts_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("text");
  for (const expected::Control& row : expected::kControls) {
    QTest::newRow(row.name) << Text(row.name) << static_cast<int>(row.kind) << Text(row.text);
  }
}

// Before start-up: the texts of the design, "Label1" and "nome" included; the lists are empty.
void LayoutTest::controlsCarryTheirDesignTexts() {
  QFETCH(QString, name);
  QFETCH(int, kind);
  QFETCH(QString, text);
  Window().BuildControls();
  switch (static_cast<Kind>(kind)) {
    case Kind::Label:
      QCOMPARE(Control<QLabel>(name)->text(), text);
      break;
    case Kind::Button:
      QCOMPARE(Control<QToolButton>(name)->text(), text);
      break;
    case Kind::List:
      QCOMPARE(Control<QListWidget>(name)->count(), 0);
      break;
    case Kind::Icon:
      QFAIL("icons have no text");
  }
}

void LayoutTest::controlsShowTheirColours_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QColor>("background");  // invalid: transparent, the window's colour shows through
  QTest::addColumn<QColor>("foreground");
  QTest::addColumn<bool>("border");
  QTest::newRow("window") << "client" << ColourOf(expected::kWindowBackground) << QColor() << false;
  for (const expected::Control& row : expected::kControls) {
    const QColor background = row.background == expected::kTransparent ? QColor() : ColourOf(row.background);
    QTest::newRow(row.name) << Text(row.name) << background << ColourOf(row.foreground) << row.border;
  }
}

// As a person sees them: the background's colour, or the window's through a transparent label, and some
// text in the text's colour. The target lists and the hidden button are given something to show.
void LayoutTest::controlsShowTheirColours() {
  QFETCH(QString, name);
  QFETCH(QColor, background);
  QFETCH(QColor, foreground);
  QFETCH(bool, border);
  Start();
  Window().ItemInserted(ListId::Divisible, 0, "300");
  Window().ItemInserted(ListId::NotDivisible, 0, "302");
  Window().NewNumbersOfferChanged(true);
  Window().TextChanged(TextId::RecordHolder, "Bruno\r\n");
  Window().TextChanged(TextId::RecordScore, "12\r\n");
  QWidget* control = Control(name);
  const QImage shot = Shot(*control);
  const QHash<QRgb, int> colours = ColourCounts(shot);
  if (background.isValid()) {
    QVERIFY2(colours.contains(background.rgb() & 0xFFFFFFU),
             qPrintable(name + QStringLiteral(" shows no pixel of ") + background.name()));
  } else {
    QCOMPARE(QColor(MostCommon(colours)), ColourOf(expected::kWindowBackground));
  }
  if (!foreground.isValid()) return;
  // The frame is left out: it is black too.
  const int frame = border ? static_cast<int>(std::ceil(2 * Ratio())) : 0;
  const QImage inside = shot.copy(shot.rect().adjusted(frame, frame, -frame, -frame));
  QVERIFY2(ColourCounts(inside).contains(foreground.rgb() & 0xFFFFFFU),
           qPrintable(name + QStringLiteral(" shows no text in ") + foreground.name()));
}

// Our fonts are not MS Sans Serif: every text must still fit inside its control and inside the window.
void LayoutTest::noTextIsCut() {
  Start();
  QWidget* client = Control(QStringLiteral("client"));
  const auto labels = client->findChildren<QLabel*>();
  for (const QLabel* label : labels) {
    if (label->text().isEmpty() || label->pixmap().isNull() == false) continue;
    const QString what = label->objectName() + QStringLiteral(": ") + label->text();
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect laidOut = metrics.boundingRect(room, flags, label->text());
    if (label->wordWrap()) {
      QVERIFY2(laidOut.height() <= room.height(), qPrintable(what));
    } else {
      // Text sits at the top: its ink ends that far below the top of the room.
      const QRect ink = metrics.tightBoundingRect(label->text());
      QVERIFY2(metrics.horizontalAdvance(label->text()) <= room.width(), qPrintable(what));
      QVERIFY2(metrics.ascent() + ink.bottom() < room.height(), qPrintable(what));
    }
    // The window's right edge may cut a control, never the text in it.
    QVERIFY2(label->mapTo(client, laidOut.topRight()).x() < client->width(), qPrintable(what));
  }
}

// The window manager draws its own frame: below the menu bar the window keeps the client area that the
// outer size leaves inside Windows' classic frame, status bar included, and it is centred by that outer
// size, as on Windows.
void LayoutTest::windowHasItsFrameSizeAndPlace() {
  Start();
  FrmMain& window = Window();
  QCOMPARE(window.windowTitle(), Text(expected::kCaption));
  QVERIFY(!window.windowIcon().isNull());
  QCOMPARE(window.minimumSize(), window.maximumSize());
  QVERIFY(Within1(window.width() * Ratio(), expected::Pixels(expected::kClientWidth, dpi_)));
  const QWidget* client = Control(QStringLiteral("client"));
  QCOMPARE(client->y(), window.menuBar()->geometry().bottom() + 1);
  QVERIFY(Within1((client->height() + window.statusBar()->height()) * Ratio(),
                  expected::Pixels(expected::kClientHeight, dpi_)));

  const QRect screen = window.screen()->geometry();
  const double left = (screen.width() * Ratio() - expected::Pixels(expected::kOuterWidth, dpi_)) / 2;
  const double top = (screen.height() * Ratio() - expected::Pixels(expected::kOuterHeight, dpi_)) / 2;
  QVERIFY(QTest::qWaitFor([&] { return window.frameGeometry().topLeft() != QPoint(0, 0); }));
  const QPoint corner = window.frameGeometry().topLeft() - screen.topLeft();
  QVERIFY2(Within1(corner.x() * Ratio(), left) && Within1(corner.y() * Ratio(), top),
           qPrintable(QStringLiteral("frame at %1, %2, not %3, %4")
                          .arg(corner.x() * Ratio())
                          .arg(corner.y() * Ratio())
                          .arg(left)
                          .arg(top)));
}

// What the window manager was told and does: no task bar entry, no minimise, maximise or resize.
void LayoutTest::windowStaysOffTheTaskBarWithACloseButtonAlone() {
  Start();
  FrmMain& window = Window();
  QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
  QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Window);
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  QVERIFY(x11 != nullptr);
  const auto id = static_cast<xcb_window_t>(window.winId());
  QStringList state;
  QStringList actions;
  QVERIFY(QTest::qWaitFor([&] {
    state = AtomNames(x11->connection(), id, "_NET_WM_STATE");
    actions = AtomNames(x11->connection(), id, "_NET_WM_ALLOWED_ACTIONS");
    return state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) && !actions.isEmpty();
  }));
  QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(actions.join(u' ')));
  for (const char* absent :
       {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
    QVERIFY2(!actions.contains(QLatin1String(absent)), qPrintable(actions.join(u' ')));
  }
  // Openbox keeps minimising in its own menu whatever a window asks; the frame's buttons are what the
  // window asks for: no minimise or maximise box.
  const QList<quint32> motif = Cardinals(x11->connection(), id, "_MOTIF_WM_HINTS");
  QCOMPARE(motif.size(), 5);
  constexpr quint32 kDecorationsGiven = 1U << 1U;
  constexpr quint32 kMinimiseBox = 1U << 5U;
  constexpr quint32 kMaximiseBox = 1U << 6U;
  QVERIFY(motif[0] & kDecorationsGiven);
  QCOMPARE(motif[2] & (kMinimiseBox | kMaximiseBox), 0U);
}

void LayoutTest::statusBarHasTheTimeAndTheHelp() {
  Start();
  FrmMain& window = Window();
  const QStatusBar* bar = window.statusBar();
  QVERIFY(Within1(bar->height() * Ratio(), expected::Pixels(expected::kStatusBarHeight, dpi_)));
  QCOMPARE(bar->geometry().bottom(), window.height() - 1);
  QCOMPARE(bar->width(), window.width());

  const auto* timePanel = Control<QLabel>(QStringLiteral("timePanel"));
  QVERIFY(Within1(timePanel->width() * Ratio(), expected::Pixels(expected::kTimePanelWidth, dpi_)));
  // The time of day, hours and minutes in the locale's short format; a minute may just have turned. The
  // title the game gives the panel stays unseen.
  QCOMPARE(window.TimePanelText(), QStringLiteral("VELLATRO"));
  const QString shown = timePanel->text();
  const QString format = WithoutSeconds(QLocale::system().timeFormat(QLocale::ShortFormat));
  QStringList recent;
  const QTime now = QTime::currentTime();
  for (int secondsAgo : {0, 60}) recent << QLocale::system().toString(now.addSecs(-secondsAgo), format);
  QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("\\d+[:.]\\d+[:.]\\d+"))),
           qPrintable(shown + QStringLiteral(" shows seconds")));
  QVERIFY2(recent.contains(shown), qPrintable(shown + QStringLiteral(" is not the time of day")));

  // The second panel fills the rest of the bar.
  const QWidget* helpPanel = Control(QStringLiteral("helpPanel"));
  QVERIFY(helpPanel->geometry().left() > timePanel->geometry().right());
  QVERIFY(bar->width() - helpPanel->geometry().right() <= 4);
  QCOMPARE(Control<QLabel>(QStringLiteral("helpText"))->text(), Text(expected::kHelp));
  QCOMPARE(helpPanel->toolTip(), Text(expected::kHelp));
  QVERIFY(!Control<QLabel>(QStringLiteral("italia"))->pixmap().isNull());
}

void LayoutTest::exitButtonHasItsTooltipAndAltX() {
  Start();
  auto* exit = Control<QToolButton>(QStringLiteral("cmdExit"));
  QCOMPARE(exit->toolTip(), Text(expected::kExitTooltip));
  QCOMPARE(QKeySequence::mnemonic(exit->text()), QKeySequence(Qt::ALT | Qt::Key(expected::kExitKey)));
  QVERIFY(!exit->icon().isNull());
  // The key presses the button, shown pressed for a moment, which runs the exit (answered by the fakes).
  Window().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&Window()));
  QSignalSpy clicked(exit, &QToolButton::clicked);
  QTest::keyClick(Window().windowHandle(), Qt::Key(expected::kExitKey), Qt::AltModifier);
  QTRY_COMPARE(clicked.size(), 1);
}

void LayoutTest::creditsMenuShowsItsWholeText() {
  Start();
  const QMenuBar* bar = Window().menuBar();
  QCOMPARE(bar->actions().size(), 1);
  QAction* credits = bar->actions().first();
  QCOMPARE(credits->text(), Text(expected::kCreditsMenu));
  QCOMPARE(credits->menu()->actions().size(), 1);
  QVERIFY(bar->actionGeometry(credits).width() >= bar->fontMetrics().horizontalAdvance(credits->text()));
}

// Each picture has as many pixels as it covers on the screen: drawn for it, never a small one stretched.
void LayoutTest::picturesAreDrawnForTheScreen() {
  Start();
  const int iconPixels = static_cast<int>(std::lround(expected::Pixels(expected::kIconSide, dpi_)));
  QCOMPARE(iconPixels, static_cast<int>(std::lround(expected::kPictureDesignPixels * dpi_ / 96)));
  for (const expected::Icon& icon : expected::kIcons) {
    const QPixmap picture = Control<QLabel>(QStringLiteral("picIcon%1").arg(icon.index))->pixmap();
    QCOMPARE(picture.size(), QSize(iconPixels, iconPixels));
    QCOMPARE(picture.devicePixelRatio(), Ratio());
  }
  const auto* exit = Control<QToolButton>(QStringLiteral("cmdExit"));
  const QSize shownSide = exit->iconSize() * Ratio();
  const QList<QSize> exitSizes = exit->icon().availableSizes();
  QVERIFY2(exitSizes.contains(shownSide),
           qPrintable(QStringLiteral("no no-entry sign of %1 pixels").arg(shownSide.width())));
  const auto* italy = Control<QLabel>(QStringLiteral("italia"));
  QCOMPARE(italy->pixmap().devicePixelRatio(), Ratio());
  QCOMPARE(italy->pixmap().size(), italy->size() * Ratio());
}

}  // namespace vellatro

QTEST_MAIN(vellatro::LayoutTest)
