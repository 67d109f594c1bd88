#include "window/frm_main.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QWindow>

#include "window/number_drag.h"
#include "window/pictures.h"
#include "window/task_bar.h"
#include "window/time_format.h"
#include "window/twips.h"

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

// Record texts keep the line ending they were stored with; the label shows the line alone.
QString WithoutLineEnd(const std::string& text) {
  QString shown = QString::fromStdString(text);
  while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r'))) shown.chop(1);
  return shown;
}

void SetAccessibleText(QLabel& label, const QString& text) {
  const QString role = label.property("role").toString();
  if (role.isEmpty()) {
    label.setAccessibleName(text.simplified());
  } else {
    label.setAccessibleName(text.isEmpty() ? role : role + QStringLiteral(": ") + text);
  }
}

}  // namespace

FrmMain::FrmMain(const Services& services, QWidget* parent)
    : QMainWindow(parent),
      game_(services, *this),
      dpiX_(QGuiApplication::primaryScreen()->logicalDotsPerInchX()),
      dpiY_(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Text(layout::kTitle));
  setWindowIcon(WindowIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  // The controls cost most of the start-up: they are built once the first box is in front of the child.
  buildOnFocus_ = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
    if (focused != nullptr) QTimer::singleShot(0, this, &FrmMain::BuildControls);
  });
}

FrmMain::~FrmMain() = default;

void FrmMain::BuildControls() {
  if (client_ != nullptr) return;
  disconnect(buildOnFocus_);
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
  BuildButtons();
  BuildIcons();
  BuildStatusBar();
  BuildMenu();

  setFixedSize(TwipsX(kClientWidth), menuBar()->sizeHint().height() + TwipsY(kClientHeight));

  drag_ = std::make_unique<NumberDrag>(
      *numeri_, NumberDrag::Hooks{[this](int row) { return game_.BeginNumberDrag(row); },
                                  [this] { return DragImage(); }, [this](QWidget* over) { DropOver(over); }});
  // Painted once onto a single pixel: styles, layouts, fonts and the glyphs of every text are made ready
  // now, while the child reads the box, rather than when the window first shows. The lists are empty yet,
  // so their fonts are loaded by hand.
  QImage rehearsal(1, 1, QImage::Format_ARGB32_Premultiplied);
  render(&rehearsal);
  for (const QListWidget* list : {numeri_, lstdispari_, lstpari_}) list->fontMetrics().height();
}

int FrmMain::TwipsX(int twips) const { return layout::TwipsToPixels(twips, dpiX_); }
int FrmMain::TwipsY(int twips) const { return layout::TwipsToPixels(twips, dpiY_); }

QRect FrmMain::Twips(const layout::Place& place) const { return TwipsToPixels(place, dpiX_, dpiY_); }

void FrmMain::BuildLists() {
  for (const layout::List& spec : layout::kLists) {
    auto* list = new QListWidget(client_);
    list->setObjectName(Text(spec.name));
    list->setGeometry(Twips(spec.place));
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
    switch (spec.id) {
      case ListId::Numbers:
        numeri_ = list;
        // The game alone moves the current number: keys must not move it behind its back.
        list->setFocusPolicy(Qt::NoFocus);
        break;
      case ListId::NotDivisible:
        lstdispari_ = list;
        break;
      case ListId::Divisible:
        lstpari_ = list;
        break;
    }
  }
}

void FrmMain::BuildLabels() {
  for (const layout::Label& spec : layout::kLabels) {
    auto* label = new QLabel(client_);
    label->setObjectName(Text(spec.name));
    label->setGeometry(Twips(spec.place));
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
    label->setProperty("autoSize", spec.Has(layout::kSizedToText));
    if (spec.role != nullptr) label->setProperty("role", Text(spec.role));
    ShowText(label, Text(spec.text));

    const QString name = label->objectName();
    if (name == QLatin1String("tempo")) {
      tempo_ = label;
      // Redrawn every second: filled with the window's own colour, so the window beneath is not redrawn too.
      label->setAutoFillBackground(true);
    }
    if (name == QLatin1String("Lblpunteggio")) lblpunteggio_ = label;
    if (name == QLatin1String("lblnome1")) lblnome1_ = label;
    if (name == QLatin1String("lblnome")) lblnome_ = label;
    if (name == QLatin1String("lblpunti")) lblpunti_ = label;
  }
}

void FrmMain::BuildButtons() {
  cmdExit_ = new QToolButton(client_);
  cmdExit_->setObjectName(Text(layout::kExit.name));
  cmdExit_->setGeometry(Twips(layout::kExit.place));
  cmdExit_->setText(Text(layout::kExit.caption));
  cmdExit_->setToolTip(Text(layout::kExit.tooltip));
  cmdExit_->setAccessibleName(Text(layout::kExit.accessible));
  cmdExit_->setFont(UiFont(layout::kExit.font));
  const QSize sign(TwipsX(layout::kIconSide), TwipsY(layout::kIconSide));
  cmdExit_->setIcon(Picture(QStringLiteral("divieto"), sign, devicePixelRatioF()));
  cmdExit_->setIconSize(sign);
  cmdExit_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QPalette exitColours = cmdExit_->palette();
  exitColours.setColor(QPalette::Button, Rgb(layout::kExit.background));
  cmdExit_->setPalette(exitColours);
  connect(cmdExit_, &QToolButton::clicked, this, [this] { game_.ExitGame(); });

  command2_ = new QToolButton(client_);
  command2_->setObjectName(Text(layout::kNewNumbers.name));
  command2_->setGeometry(Twips(layout::kNewNumbers.place));
  command2_->setText(Text(layout::kNewNumbers.caption));
  command2_->setAccessibleName(Text(layout::kNewNumbers.accessible));
  command2_->setFont(UiFont(layout::kNewNumbers.font));
  // The bar is wider than the button, which shows its middle, as a picture button does.
  const QSize bar(230, 40);
  command2_->setIcon(Picture(QStringLiteral("nuovi"), bar, devicePixelRatioF()));
  command2_->setIconSize(bar);
  command2_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QPalette newColours = command2_->palette();
  newColours.setColor(QPalette::Button, Rgb(layout::kNewNumbers.background));
  command2_->setPalette(newColours);
  command2_->setVisible(State().newNumbersOffered);
  connect(command2_, &QToolButton::clicked, this, [this] { game_.NewNumbers(); });
}

void FrmMain::BuildIcons() {
  const QSize side(TwipsX(layout::kIconSide), TwipsY(layout::kIconSide));
  const QPixmap butterfly = Picture(QStringLiteral("farfalla"), side, devicePixelRatioF());
  for (int i = 0; i < kIconCount; ++i) {
    QWidget* parent = i == layout::kIconInsideAnother ? picIcon_[layout::kIconHoldingAnother] : client_;
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("picIcon%1").arg(i));
    const layout::Point& spec = layout::kIconPlaces[static_cast<std::size_t>(i)];
    icon->setGeometry(QRect(QPoint(TwipsX(spec.left), TwipsY(spec.top)), side));
    icon->setPixmap(i == layout::kHandIcon ? Picture(QStringLiteral("mano"), side, devicePixelRatioF())
                                           : butterfly);
    icon->setAccessibleName(i == layout::kHandIcon ? QStringLiteral("Mano") : QStringLiteral("Farfalla"));
    QPalette colours = icon->palette();
    colours.setColor(QPalette::Window, Rgb(layout::kIconDesignBackground));
    icon->setPalette(colours);
    icon->setAutoFillBackground(true);
    icon->setVisible(State().iconVisible[static_cast<std::size_t>(i)]);
    picIcon_[static_cast<std::size_t>(i)] = icon;
  }
}

void FrmMain::BuildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("stbMain"));
  bar->setSizeGripEnabled(false);
  bar->setFixedHeight(TwipsY(layout::kStatusBarHeight));
  bar->setFont(UiFont(layout::kSystemFont));
  setStatusBar(bar);

  timePanel_ = new QLabel(bar);
  timePanel_->setObjectName(QStringLiteral("timePanel"));
  timePanel_->setFixedWidth(TwipsX(layout::kStatusClockWidth));
  timePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  timePanel_->setAccessibleName(QStringLiteral("Ora"));
  // The panel shows the time of day; the text the game gives it stays unseen, as on Windows.
  timePanel_->setProperty("panelText", QString::fromStdString(State().statusTitle));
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
  const int side = TwipsY(layout::kStatusBarHeight) - 4;
  italy->setPixmap(Picture(QStringLiteral("italia"), {side, side}, devicePixelRatioF()));
  italy->setAccessibleName(QStringLiteral("Italia"));
  auto* helpText = new QLabel(help, helpPanel);
  helpText->setObjectName(QStringLiteral("helpText"));
  helpText->setTextFormat(Qt::PlainText);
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

void FrmMain::Load() {
  game_.StartGame();
  BuildControls();
}

void FrmMain::Timer1Timer() { game_.Tick(); }

QListWidget* FrmMain::List(ListId list) const {
  switch (list) {
    case ListId::Numbers:
      return numeri_;
    case ListId::Divisible:
      return lstpari_;
    case ListId::NotDivisible:
      return lstdispari_;
  }
  return numeri_;
}

void FrmMain::ShowText(QLabel* label, const QString& text) {
  label->setText(text);
  if (label->property("autoSize").toBool()) label->adjustSize();
  SetAccessibleText(*label, text);
}

void FrmMain::ItemInserted(ListId list, int index, const std::string& text) {
  BuildControls();
  List(list)->insertItem(index, QString::fromStdString(text));
}

void FrmMain::ItemRemoved(ListId list, int index) {
  BuildControls();
  delete List(list)->takeItem(index);
}

void FrmMain::CurrentNumberChanged(int index) {
  BuildControls();
  numeri_->setCurrentRow(index);
}

void FrmMain::TextChanged(TextId id, const std::string& text) {
  BuildControls();
  switch (id) {
    case TextId::PlayerName:
      ShowText(lblnome1_, QString::fromStdString(text));
      break;
    case TextId::RecordScore:
      ShowText(lblpunti_, WithoutLineEnd(text));
      break;
    case TextId::RecordHolder:
      ShowText(lblnome_, WithoutLineEnd(text));
      break;
    case TextId::Score:
      ShowText(lblpunteggio_, QString::fromStdString(text));
      break;
    case TextId::Clock:
      ShowText(tempo_, QString::fromStdString(text));
      break;
    case TextId::StatusTitle:
      timePanel_->setProperty("panelText", QString::fromStdString(text));
      break;
  }
}

void FrmMain::NewNumbersOfferChanged(bool shown) {
  BuildControls();
  command2_->setVisible(shown);
}

void FrmMain::IconVisibilityChanged(int icon, bool visible) {
  // Before the controls exist there is nothing to hide: they are built from the game's state.
  if (client_ == nullptr || icon < 0 || icon >= kIconCount) return;
  picIcon_[static_cast<std::size_t>(icon)]->setVisible(visible);
}

void FrmMain::IconsTakeWindowBackground() {
  BuildControls();
  const QColor window = client_->palette().color(QPalette::Window);
  for (std::size_t i = 1; i < picIcon_.size(); ++i) {
    QPalette colours = picIcon_[i]->palette();
    colours.setColor(QPalette::Window, window);
    picIcon_[i]->setPalette(colours);
  }
}

void FrmMain::CenterWindow() {
  BuildControls();
  // As on Windows: the outer size centred on the whole screen, the fraction dropped.
  const QRect screen = this->screen()->geometry();
  move(screen.x() + (screen.width() - TwipsX(layout::kWindowWidth)) / 2,
       screen.y() + (screen.height() - TwipsY(layout::kWindowHeight)) / 2);
}

QCursor FrmMain::DragImage() const {
  const auto index = static_cast<std::size_t>(State().dragIconIndex);
  const QLabel* icon = picIcon_[index < picIcon_.size() ? index : layout::kHandIcon];
  const QPixmap image = icon->pixmap();
  const QPoint hotSpot = HandHotSpot(image.deviceIndependentSize().toSize());
  return QCursor(image, hotSpot.x(), hotSpot.y());
}

void FrmMain::DropOver(QWidget* over) {
  for (QWidget* widget = over; widget != nullptr; widget = widget->parentWidget()) {
    if (widget == lstpari_) {
      game_.DropOnDivisible();
      return;
    }
    if (widget == lstdispari_) {
      game_.DropOnNotDivisible();
      return;
    }
  }
}

void FrmMain::closeEvent(QCloseEvent* event) {
  event->accept();
  game_.EndNow();
}

void FrmMain::showEvent(QShowEvent* event) {
  KeepOffTaskBar(*this);
  QMainWindow::showEvent(event);
}

}  // namespace vellatro
