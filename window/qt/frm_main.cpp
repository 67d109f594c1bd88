// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QWindow>
#include <optional>

#include "core/texts.h"
#include "platform/qt/qt_services.h"
#include "window/keys.h"
#include "window/qt/announcer.h"
#include "window/qt/key_repeats.h"
#include "window/qt/number_drag.h"
#include "window/qt/number_list.h"
#include "window/qt/pictures.h"
#include "window/qt/task_bar.h"
#include "window/qt/time_format.h"
#include "window/qt/twips.h"

namespace vellatro {

namespace {

// The outer size includes Windows' classic fixed-dialog frame, caption and menu bar. The window manager
// draws its own frame here, so the client area keeps the size it has on Windows: 9390 x 9000 twips.
constexpr int kDialogFrame = 45;
constexpr int kCaption = 285;
constexpr int kMenuBar = 285;
constexpr int kClientWidth = layout::kWindowWidth - 2 * kDialogFrame;
constexpr int kClientHeight = layout::kWindowHeight - 2 * kDialogFrame - kCaption - kMenuBar;

// Windows' classic button text, which the labels without a colour of their own have.
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;
// Windows' classic highlight: the current number stands out the same on every style.
constexpr QRgb kHighlight = 0x000080;

QColor Rgb(layout::Rgb rgb) { return QColor::fromRgb(rgb == layout::kSystemText ? kBlack : rgb); }

// MS Sans Serif is not on Linux; Liberation Sans has the same widths as Windows' Arial and is close to
// Microsoft Sans Serif, DejaVu Sans is there when it is missing.
QFont UiFont(const layout::Font& look) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(look.points);
  font.setBold(look.bold);
  font.setItalic(look.italic);
  return font;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The key table's Qt codes are Qt's own.
static_assert(
    keys::RowOf(keys::Key::Up).qt == Qt::Key_Up && keys::RowOf(keys::Key::Down).qt == Qt::Key_Down &&
    keys::RowOf(keys::Key::Home).qt == Qt::Key_Home && keys::RowOf(keys::Key::End).qt == Qt::Key_End &&
    keys::RowOf(keys::Key::PageUp).qt == Qt::Key_PageUp &&
    keys::RowOf(keys::Key::PageDown).qt == Qt::Key_PageDown &&
    keys::RowOf(keys::Key::Right).qt == Qt::Key_Right && keys::RowOf(keys::Key::Left).qt == Qt::Key_Left &&
    keys::RowOf(keys::Key::Enter).qt == Qt::Key_Return && keys::FromQt(Qt::Key_Enter) == keys::Key::Enter &&
    keys::RowOf(keys::Key::Space).qt == Qt::Key_Space && keys::RowOf(keys::Key::Tab).qt == Qt::Key_Tab &&
    keys::FromQt(Qt::Key_Backtab) == keys::Key::Tab && keys::RowOf(keys::Key::X).qt == Qt::Key_X &&
    keys::RowOf(keys::Key::F4).qt == Qt::Key_F4);
static_assert(keys::ToQtModifiers(keys::kShift | keys::kCtrl | keys::kAlt | keys::kMeta | keys::kKeypad) ==
              static_cast<int>((Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier |
                                Qt::KeypadModifier)
                                   .toInt()));

// The keys the game takes on the number list.
std::optional<NumberKey> NumberKeyOf(const QKeyEvent& event) {
  const std::optional<keys::Key> key = keys::FromQt(event.key());
  return key ? keys::NumberKeyOf(*key) : std::nullopt;
}

// Held with Shift, Ctrl, Alt or the Windows key; the keypad is none.
bool Modified(const QKeyEvent& event) {
  return keys::Modified(keys::FromQtModifiers(static_cast<int>(event.modifiers().toInt())));
}

// Record texts keep the line ending they were stored with; the label shows the line alone.
QString WithoutLineEnd(const std::string& text) {
  QString shown = QString::fromStdString(text);
  while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r'))) shown.chop(1);
  return shown;
}

// What the label is, then what it shows, for labels that show a text of the game.
void SetAccessibleText(QLabel& label, const char* role, const QString& text) {
  if (role == nullptr) {
    label.setAccessibleName(text.simplified());
  } else {
    const QString what = Text(role);
    label.setAccessibleName(text.isEmpty() ? what : what + QStringLiteral(": ") + text);
  }
}

}  // namespace

FrmMain::FrmMain(QWidget* parent)
    : QMainWindow(parent),
      dpiX_(QGuiApplication::primaryScreen()->logicalDotsPerInchX()),
      dpiY_(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Text(layout::kTitle));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  // The controls cost most of the start-up: they are built once the first box is in front of the child.
  buildOnFocus_ = OnceAWindowHasTheFocus(this, [this] { BuildControls(); });
}

FrmMain::~FrmMain() = default;

void FrmMain::Attach(Game& game) { game_ = &game; }

void FrmMain::BuildControls() {
  if (client_ != nullptr) return;
  disconnect(buildOnFocus_);
  // Drawn from its SVG at three sizes: the boxes take it too, once it is there, so it waits for the name box.
  const QIcon icon = WindowIcon();
  setWindowIcon(icon);
  QApplication::setWindowIcon(icon);
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  QPalette background = client_->palette();
  background.setColor(QPalette::Window, Rgb(layout::kWindowBackground));
  client_->setPalette(background);
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);

  // Creation order is stacking order: the icons come last so that they lie over the labels.
  BuildLabels();
  BuildLists();
  cmdExit_ = BuildButton(layout::kExit);
  connect(cmdExit_, &QToolButton::clicked, this, [this] {
    if (game_ != nullptr) RunAndRefocus([this] { game_->ExitGame(); });
  });
  command2_ = BuildButton(layout::kNewNumbers);
  command2_->hide();
  // However it is pressed, the keys are on the new numbers afterwards: a click leaves the focus where it was.
  connect(command2_, &QToolButton::clicked, this, [this] {
    if (game_ != nullptr) RunAndRefocus([this] { game_->NewNumbers(); });
  });
  repeats_ = new KeyRepeats(this);
  cmdExit_->installEventFilter(this);
  command2_->installEventFilter(this);
  setTabOrder(numeri_, command2_);
  setTabOrder(command2_, cmdExit_);
  BuildIcons();
  BuildStatusBar();
  BuildMenu();
  announcer_ = new Announcer(*this, *statusBar());

  setFixedSize(PixelsX(kClientWidth), menuBar()->sizeHint().height() + PixelsY(kClientHeight));

  numeri_->SetKeyHandler([this](const QKeyEvent& event) { NumberKeyPressed(event); });
  drag_ = std::make_unique<NumberDrag>(
      *numeri_, NumberDrag::Hooks{[this](int row) { return game_ != nullptr && game_->BeginNumberDrag(row); },
                                  [this] { return DragImage(); }, [this](QWidget* over) { DropOver(over); }});
  if (game_ != nullptr) Replay(game_->State(), *this);
  // Painted once onto a single pixel: styles, layouts, fonts and the glyphs of every text are made ready
  // now, while the child reads the box, rather than when the window first shows. The lists are empty yet,
  // so their fonts are loaded by hand.
  QImage rehearsal(1, 1, QImage::Format_ARGB32_Premultiplied);
  render(&rehearsal);
  for (const QListWidget* list : lists_) list->fontMetrics().height();
}

int FrmMain::PixelsX(int twips) const { return layout::TwipsToPixels(twips, dpiX_); }
int FrmMain::PixelsY(int twips) const { return layout::TwipsToPixels(twips, dpiY_); }

QRect FrmMain::PixelsOf(const layout::Place& place) const { return TwipsToPixels(place, dpiX_, dpiY_); }

QSize FrmMain::PictureSize(const layout::ButtonPicture& picture) const {
  // A picture of fixed pixels is still sharp on a dense screen: Picture() draws it at the pixel ratio.
  if (picture.inPixels) return {picture.width, picture.height};
  return {PixelsX(picture.width), PixelsY(picture.height)};
}

void FrmMain::BuildLists() {
  for (const layout::List& spec : layout::kLists) {
    QListWidget* list = nullptr;
    if (spec.id == ListId::Numbers) {
      numeri_ = new NumberList(client_);
      numeri_->setToolTip(Text(texts::kNumbersKeys));
      numeri_->setAccessibleDescription(Text(texts::kNumbersKeys));
      list = numeri_;
    } else {
      list = new QListWidget(client_);
      // Only drops land there: Tab goes from the number list to the buttons.
      list->setFocusPolicy(Qt::NoFocus);
    }
    list->setObjectName(Text(spec.name));
    list->setGeometry(PixelsOf(spec.place));
    list->setFont(UiFont(spec.font));
    list->setAccessibleName(Text(spec.accessible));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = list->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      colours.setColor(group, QPalette::Base, Rgb(spec.background));
      colours.setColor(group, QPalette::Text, Rgb(spec.text));
      colours.setColor(group, QPalette::Highlight, Rgb(kHighlight));
      colours.setColor(group, QPalette::HighlightedText, Rgb(kWhite));
    }
    list->setPalette(colours);
    lists_[static_cast<std::size_t>(spec.id)] = list;
  }
}

void FrmMain::BuildLabels() {
  for (const layout::Label& spec : layout::kLabels) {
    auto* label = new QLabel(client_);
    label->setObjectName(Text(spec.name));
    label->setGeometry(PixelsOf(spec.place));
    label->setFont(UiFont(spec.font));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment((spec.Has(layout::kCentred) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    label->setWordWrap(spec.Has(layout::kWrap));
    if (spec.Has(layout::kBorder)) {
      label->setFrameStyle(QFrame::Box | QFrame::Plain);
      label->setLineWidth(1);
    }
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Rgb(spec.colour));
    label->setPalette(colours);
    const GameTextLabel shown{label, &spec};
    ShowText(shown, Text(spec.text));
    if (!spec.showsGameText) continue;
    gameTexts_[static_cast<std::size_t>(spec.gameText)] = shown;
    // Redrawn every second: filled with the window's own colour, so the window beneath is not redrawn too.
    if (spec.gameText == TextId::Clock) label->setAutoFillBackground(true);
  }
}

QToolButton* FrmMain::BuildButton(const layout::Button& row) {
  auto* button = new QToolButton(client_);
  button->setObjectName(Text(row.name));
  button->setGeometry(PixelsOf(row.place));
  button->setText(Text(row.caption));
  if (row.tooltip != nullptr) button->setToolTip(Text(row.tooltip));
  button->setAccessibleName(Text(row.accessible));
  button->setFont(UiFont(row.font));
  const QSize pictureSize = PictureSize(row.picture);
  button->setIcon(Picture(row.picture.picture, pictureSize, devicePixelRatioF()));
  button->setIconSize(pictureSize);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The face in its own colour, raised and pressed as on Windows: the desktop's style would shade it paler.
  button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 2px outset %1; } "
                                       "QToolButton:pressed { border-style: inset; }")
                            .arg(Rgb(row.background).name()));
  return button;
}

void FrmMain::BuildIcons() {
  const QSize side(PixelsX(layout::kIconSide), PixelsY(layout::kIconSide));
  const QPixmap butterfly = Picture(layout::Picture::Butterfly, side, devicePixelRatioF());
  for (int i = 0; i < kIconCount; ++i) {
    QWidget* parent = i == layout::kIconInsideAnother ? picIcon_[layout::kIconHoldingAnother] : client_;
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("picIcon%1").arg(i));
    const layout::Point& spec = layout::kIconPlaces[static_cast<std::size_t>(i)];
    icon->setGeometry(QRect(QPoint(PixelsX(spec.left), PixelsY(spec.top)), side));
    icon->setPixmap(i == layout::kHandIcon ? Picture(layout::Picture::Hand, side, devicePixelRatioF())
                                           : butterfly);
    icon->setAccessibleName(i == layout::kHandIcon ? QStringLiteral("Mano") : QStringLiteral("Farfalla"));
    QPalette colours = icon->palette();
    colours.setColor(QPalette::Window, Rgb(layout::kIconDesignBackground));
    icon->setPalette(colours);
    icon->setAutoFillBackground(true);
    picIcon_[static_cast<std::size_t>(i)] = icon;
  }
}

void FrmMain::BuildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("stbMain"));
  bar->setSizeGripEnabled(false);
  bar->setFixedHeight(PixelsY(layout::kStatusBarHeight));
  bar->setFont(UiFont(layout::kSystemFont));
  setStatusBar(bar);

  timePanel_ = new QLabel(bar);
  timePanel_->setObjectName(QStringLiteral("timePanel"));
  timePanel_->setFixedWidth(PixelsX(layout::kStatusClockWidth));
  timePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  timePanel_->setAccessibleName(QStringLiteral("Ora"));
  bar->addWidget(timePanel_);
  timeOfDay_.setSingleShot(true);
  connect(&timeOfDay_, &QTimer::timeout, this, &FrmMain::ShowTimeOfDay);
  ShowTimeOfDay();

  const QString help = Text(layout::kHelp);
  auto* helpPanel = new QFrame(bar);
  helpPanel->setObjectName(QStringLiteral("helpPanel"));
  helpPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  helpPanel->setToolTip(help);
  auto* layout = new QHBoxLayout(helpPanel);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(4);
  auto* italy = new QLabel(helpPanel);
  italy->setObjectName(QStringLiteral("italia"));
  // The bar keeps 3 pixels above its panels and 2 below, and the panel's frame takes one on each side: the
  // map fits the rest whole.
  constexpr int kAroundThePanel = 3 + 2 + 2;
  const int side = PixelsY(layout::kStatusBarHeight) - kAroundThePanel;
  italy->setPixmap(Picture(layout::Picture::Italy, {side, side}, devicePixelRatioF()));
  italy->setAccessibleName(QStringLiteral("Italia"));
  auto* helpText = new QLabel(help, helpPanel);
  helpText->setObjectName(QStringLiteral("helpText"));
  helpText->setTextFormat(Qt::PlainText);
  // The help is longer than the bar: the panel ends at the window's edge and cuts it, as Windows does.
  helpText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  helpText->setAccessibleName(help);
  layout->addWidget(italy);
  layout->addWidget(helpText, 1);
  bar->addWidget(helpPanel, 1);
}

void FrmMain::BuildMenu() {
  QMenu* credits = menuBar()->addMenu(Text(layout::kCreditsMenu));
  credits->addAction(Text(layout::kCreditsEntry));
}

void FrmMain::ShowTimeOfDay() {
  // Hours and minutes, whatever the locale's short format holds: a panel changing every second would
  // repaint the status bar every second while the child thinks.
  const QTime now = QTime::currentTime();
  const QString format = WithoutSeconds(QLocale::system().timeFormat(QLocale::ShortFormat));
  timePanel_->setText(QLocale::system().toString(now, format));
  constexpr int kMinuteMs = 60000;
  timeOfDay_.start(kMinuteMs - (now.second() * 1000 + now.msec()) + 20);
}

QListWidget* FrmMain::List(ListId list) const { return lists_[static_cast<std::size_t>(list)]; }

void FrmMain::ShowText(const GameTextLabel& shown, const QString& text) {
  shown.label->setText(text);
  if (shown.row->Has(layout::kSizedToText)) shown.label->adjustSize();
  SetAccessibleText(*shown.label, shown.row->role, text);
}

void FrmMain::ItemInserted(ListId list, int index, const std::string& text) {
  if (client_ == nullptr) return;
  List(list)->insertItem(index, QString::fromStdString(text));
}

void FrmMain::ItemRemoved(ListId list, int index) {
  if (client_ == nullptr) return;
  QListWidget* shown = List(list);
  // A list view makes the next item current when the current one goes: only the game chooses it.
  if (shown->currentRow() == index) shown->setCurrentRow(-1);
  delete shown->takeItem(index);
}

void FrmMain::CurrentNumberChanged(int index) {
  if (client_ == nullptr) return;
  List(ListId::Numbers)->setCurrentRow(index);
}

void FrmMain::TextChanged(TextId id, const std::string& text) {
  if (id == TextId::StatusTitle) {
    // The panel shows the time of day; the text the game gives it stays unseen, as on Windows.
    timePanelText_ = QString::fromStdString(text);
    return;
  }
  if (client_ == nullptr) return;
  const GameTextLabel& shown = gameTexts_[static_cast<std::size_t>(id)];
  // Record texts keep the line ending they were stored with; the label shows the line alone.
  const bool record = id == TextId::RecordScore || id == TextId::RecordHolder;
  ShowText(shown, record ? WithoutLineEnd(text) : QString::fromStdString(text));
}

void FrmMain::NewNumbersOfferChanged(bool shown) {
  if (client_ == nullptr) return;
  // The button pressed by key goes away: the new numbers have the focus, not the next button.
  if (!shown && command2_->hasFocus()) numeri_->setFocus(Qt::OtherFocusReason);
  command2_->setVisible(shown);
}

void FrmMain::IconVisibilityChanged(int icon, bool visible) {
  if (client_ == nullptr) return;
  picIcon_[static_cast<std::size_t>(icon)]->setVisible(visible);
}

void FrmMain::IconsTakeWindowBackground() {
  if (client_ == nullptr) return;
  const QColor window = client_->palette().color(QPalette::Window);
  for (std::size_t i = 1; i < picIcon_.size(); ++i) {
    QPalette colours = picIcon_[i]->palette();
    colours.setColor(QPalette::Window, window);
    picIcon_[i]->setPalette(colours);
  }
}

void FrmMain::CenterWindow() {
  if (client_ == nullptr) return;
  // As on Windows: the outer size centred on the whole screen, the fraction dropped.
  const QRect screen = this->screen()->geometry();
  move(screen.x() + (screen.width() - PixelsX(layout::kWindowWidth)) / 2,
       screen.y() + (screen.height() - PixelsY(layout::kWindowHeight)) / 2);
}

QCursor FrmMain::DragImage() const {
  const auto index = static_cast<std::size_t>(game_->State().dragIconIndex);
  const QLabel* icon = picIcon_[index < picIcon_.size() ? index : layout::kHandIcon];
  const QPixmap image = icon->pixmap();
  const QPoint hotSpot = HandHotSpot(image.deviceIndependentSize().toSize());
  return QCursor(image, hotSpot.x(), hotSpot.y());
}

void FrmMain::Announce(AnnouncementKind kind, const std::string& text) {
  if (client_ == nullptr) return;
  announcer_->Say(kind, text);
}

void FrmMain::DropOver(QWidget* over) {
  for (QWidget* widget = over; widget != nullptr; widget = widget->parentWidget()) {
    if (widget == List(ListId::Divisible)) {
      RunAndRefocus([this] { game_->DropOnDivisible(); });
      return;
    }
    if (widget == List(ListId::NotDivisible)) {
      RunAndRefocus([this] { game_->DropOnNotDivisible(); });
      return;
    }
  }
}

void FrmMain::NumberKeyPressed(const QKeyEvent& event) {
  const std::optional<NumberKey> key = NumberKeyOf(event);
  if (!key || game_ == nullptr || drag_->Armed()) return;
  const KeyStroke stroke{Modified(event), repeats_->Repeated(event)};
  RunAndRefocus([this, key, stroke] { game_->PressKey(*key, numeri_->RowsShown(), stroke); });
}

void FrmMain::RunAndRefocus(const std::function<void()>& routine) {
  const bool wasActive = isActiveWindow();
  // What the routine says waits until it is over: after its box, and after the focus has come back.
  announcer_->Hold();
  routine();
  if (!game_->State().ended) {
    numeri_->setFocus(Qt::OtherFocusReason);
    // The window manager may leave the focus nowhere once the box has gone.
    if (wasActive && !isActiveWindow()) activateWindow();
  }
  announcer_->Release();
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) ||
      (watched != cmdExit_ && watched != command2_)) {
    return false;
  }
  const auto& key = static_cast<const QKeyEvent&>(*event);
  const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  if ((!enter && key.key() != Qt::Key_Space) || Modified(key)) return false;
  // Pressed once per press: a repeat, even one that the system sent as a release and a press, does nothing.
  if (type == QEvent::KeyPress && !repeats_->Repeated(key)) static_cast<QToolButton*>(watched)->click();
  return true;
}

void FrmMain::closeEvent(QCloseEvent* event) {
  // A close request during a drag (Alt+F4, the system menu) ends the drag as well as the program.
  if (drag_) drag_->Cancel();
  event->accept();
  if (game_ != nullptr) game_->EndNow();
}

void FrmMain::showEvent(QShowEvent* event) {
  KeepOffTaskBar(*this);
  QMainWindow::showEvent(event);
  // The closed greeting leaves the focus nowhere: the window asks for it, and keys go to the numbers.
  if (numeri_ != nullptr) numeri_->setFocus(Qt::ActiveWindowFocusReason);
  activateWindow();
}

}  // namespace vellatro
