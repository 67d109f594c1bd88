#include "window/frm_main.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>

#include "window/number_drag.h"
#include "window/pictures.h"
#include "window/task_bar.h"
#include "window/twips.h"

namespace vellatro {

namespace {

// The outer size includes Windows' classic fixed-dialog frame, caption and menu bar. The window manager
// draws its own frame here, so the client area keeps the size it has on Windows: 9390 x 9000 twips.
constexpr int kOuterWidth = 9480;
constexpr int kOuterHeight = 9660;
constexpr int kDialogFrame = 45;
constexpr int kCaption = 285;
constexpr int kMenuBar = 285;
constexpr int kClientWidth = kOuterWidth - 2 * kDialogFrame;
constexpr int kClientHeight = kOuterHeight - 2 * kDialogFrame - kCaption - kMenuBar;
constexpr int kStatusBarHeight = 300;
constexpr int kInch = 1440;
constexpr int kIconSide = 480;

constexpr QRgb kWindowBackground = 0xFFC0FF;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kGreen = 0x008000;
constexpr QRgb kPurple = 0xC000C0;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kDesignIconBackground = 0x00FFFF;
// Windows' classic highlight: the current number stands out the same on every style.
constexpr QRgb kHighlight = 0x000080;

constexpr qreal kSystemFontPoints = 8.25;

QColor Rgb(QRgb rgb) { return QColor::fromRgb(rgb); }

// MS Sans Serif is not on Linux; Liberation Sans has the same widths as Windows' Arial and is close to
// Microsoft Sans Serif, DejaVu Sans is there when it is missing.
QFont UiFont(qreal points, bool bold = false, bool italic = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Record texts keep the line ending they were stored with; the label shows the line alone.
QString WithoutLineEnd(const std::string& text) {
  QString shown = QString::fromStdString(text);
  while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r'))) shown.chop(1);
  return shown;
}

struct ListSpec {
  const char* name;
  ListId id;
  int left, top, width, height;
  QRgb background;
  QRgb text;
  bool bold;
  const char* accessible;
};

constexpr std::array kLists{
    ListSpec{"numeri", ListId::Numbers, 2880, 1200, 3615, 5580, 0x80FFFF, kBlack, false,
             "Numeri da smistare"},
    ListSpec{"lstdispari", ListId::NotDivisible, 120, 1320, 2715, 1440, 0xC000C0, kWhite, true,
             "Numeri non divisibili per 3"},
    ListSpec{"lstpari", ListId::Divisible, 6600, 1320, 2715, 1440, 0x8080FF, kWhite, true,
             "Numeri divisibili per 3"},
};

enum LabelLook : unsigned {
  kPlain = 0,
  kBorder = 1U << 0U,
  kCentred = 1U << 1U,
  kAutoSize = 1U << 2U,  // sized to its text whenever the text changes
  kWrap = 1U << 3U,
  kBold = 1U << 4U,
  kItalic = 1U << 5U,
};

struct LabelSpec {
  const char* name;
  int left, top, width, height;
  const char* text;
  qreal points;
  QRgb colour;
  unsigned look;
  // For labels whose text the game changes: what the text is, so a screen reader can say it before it.
  const char* role;
};

constexpr std::array kLabels{
    LabelSpec{"Label3", 120, 360, 2535, 855, "Qui i numeri NON divisibili per 3", 12, kBlack,
              kBorder | kCentred | kWrap | kBold, nullptr},
    LabelSpec{"Label2", 6600, 3000, 2895, 735, "Qui SOLO i numeri divisibili per 3", 12, kBlack,
              kBorder | kCentred | kWrap | kBold, nullptr},
    LabelSpec{"Label5", 3120, 0, 3015, 495, "Tempo restante", 18, kBlue, kBorder | kCentred, nullptr},
    LabelSpec{"tempo", 3600, 480, 1815, 615, "Label1", 13.5, kRed, kBorder | kCentred, "Tempo restante"},
    LabelSpec{"Label4", 0, 4560, 2865, 495, "Punti realizzati", 18, kBlack,
              kBorder | kCentred | kAutoSize | kBold | kItalic, nullptr},
    LabelSpec{"Lblpunteggio", 960, 5280, 1050, 435, "Label1", 15, kBlue, kBorder | kAutoSize | kBold,
              "Punti realizzati"},
    LabelSpec{"Label6", 6720, 4920, 2415, 615, "Sfidante attuale", 13.5, kBlue, kCentred | kBold, nullptr},
    LabelSpec{"lblnome1", 7560, 5640, 585, 360, "", 13.5, kGreen, kAutoSize | kBold, "Sfidante attuale"},
    LabelSpec{"Label12", 120, 7560, 2295, 375, "Il record  \u00e8 di ", 18, kPurple, kPlain, nullptr},
    LabelSpec{"lblnome", 2400, 7560, 990, 435, "nome", 18, kBlue, kAutoSize | kBold, "Chi ha il record"},
    LabelSpec{"Label13", 7440, 7560, 1455, 435, "con punti", 18, kPurple, kAutoSize, nullptr},
    LabelSpec{"lblpunti", 9000, 7560, 195, 435, "0", 18, kPurple, kAutoSize, "Punti del record"},
};

struct IconSpec {
  int left, top;
};

constexpr std::array<IconSpec, kIconCount> kIcons{{
    {2160, 5880},
    {2520, 360},
    {1200, 5760},
    {480, 240},  // inside icon 2, beyond its 480 x 480 area: it never shows
    {1680, 3600},
    {720, 7440},
    {5760, 6960},
    {6840, 5640},
    {7320, 4320},
    {5280, 7680},
    {3240, 7080},
}};
constexpr int kHandIcon = 0;
constexpr int kIconInsideAnother = 3;
constexpr int kIconHoldingAnother = 2;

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
  setWindowTitle(QStringLiteral("Drag&Drop- Vellatro"));
  setWindowIcon(WindowIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  QPalette background = client_->palette();
  background.setColor(QPalette::Window, Rgb(kWindowBackground));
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
}

FrmMain::~FrmMain() = default;

int FrmMain::TwipsX(int twips) const { return TwipsToPixels(twips, dpiX_); }
int FrmMain::TwipsY(int twips) const { return TwipsToPixels(twips, dpiY_); }

QRect FrmMain::Twips(int left, int top, int width, int height) const {
  return TwipsToPixels(left, top, width, height, dpiX_, dpiY_);
}

void FrmMain::BuildLists() {
  for (const ListSpec& spec : kLists) {
    auto* list = new QListWidget(client_);
    list->setObjectName(Text(spec.name));
    list->setGeometry(Twips(spec.left, spec.top, spec.width, spec.height));
    list->setFont(UiFont(30, spec.bold));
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
  for (const LabelSpec& spec : kLabels) {
    auto* label = new QLabel(client_);
    label->setObjectName(Text(spec.name));
    label->setGeometry(Twips(spec.left, spec.top, spec.width, spec.height));
    label->setFont(UiFont(spec.points, (spec.look & kBold) != 0U, (spec.look & kItalic) != 0U));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(((spec.look & kCentred) != 0U ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    label->setWordWrap((spec.look & kWrap) != 0U);
    if ((spec.look & kBorder) != 0U) {
      label->setFrameStyle(QFrame::Box | QFrame::Plain);
      label->setLineWidth(1);
    }
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Rgb(spec.colour));
    label->setPalette(colours);
    label->setProperty("autoSize", (spec.look & kAutoSize) != 0U);
    if (spec.role != nullptr) label->setProperty("role", Text(spec.role));
    ShowText(label, Text(spec.text));

    const QString name = label->objectName();
    if (name == QLatin1String("tempo")) tempo_ = label;
    if (name == QLatin1String("Lblpunteggio")) lblpunteggio_ = label;
    if (name == QLatin1String("lblnome1")) lblnome1_ = label;
    if (name == QLatin1String("lblnome")) lblnome_ = label;
    if (name == QLatin1String("lblpunti")) lblpunti_ = label;
  }
}

void FrmMain::BuildButtons() {
  cmdExit_ = new QToolButton(client_);
  cmdExit_->setObjectName(QStringLiteral("cmdExit"));
  cmdExit_->setGeometry(Twips(7560, 120, 1815, 975));
  cmdExit_->setText(QStringLiteral("E&xit"));
  cmdExit_->setToolTip(QStringLiteral("Ti prego resta ancora, forse riuscirai a farmi uscire "));
  cmdExit_->setAccessibleName(QStringLiteral("Esci dal gioco"));
  cmdExit_->setFont(UiFont(kSystemFontPoints, true));
  const QSize sign(TwipsX(kIconSide), TwipsY(kIconSide));
  cmdExit_->setIcon(Picture(QStringLiteral("divieto"), sign, devicePixelRatioF()));
  cmdExit_->setIconSize(sign);
  cmdExit_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QPalette exitColours = cmdExit_->palette();
  exitColours.setColor(QPalette::Button, Rgb(0xFFC080));
  cmdExit_->setPalette(exitColours);
  connect(cmdExit_, &QToolButton::clicked, this, [this] { game_.ExitGame(); });

  command2_ = new QToolButton(client_);
  command2_->setObjectName(QStringLiteral("Command2"));
  command2_->setGeometry(Twips(6960, 6360, 1935, 975));
  command2_->setText(QStringLiteral("Nuovi numeri"));
  command2_->setAccessibleName(QStringLiteral("Nuovi numeri"));
  command2_->setFont(UiFont(kSystemFontPoints));
  // The bar is wider than the button, which shows its middle, as a picture button does.
  const QSize bar(230, 40);
  command2_->setIcon(Picture(QStringLiteral("nuovi"), bar, devicePixelRatioF()));
  command2_->setIconSize(bar);
  command2_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QPalette newColours = command2_->palette();
  newColours.setColor(QPalette::Button, Rgb(0x00FF00));
  command2_->setPalette(newColours);
  command2_->hide();
  connect(command2_, &QToolButton::clicked, this, [this] { game_.NewNumbers(); });
}

void FrmMain::BuildIcons() {
  const QSize side(TwipsX(kIconSide), TwipsY(kIconSide));
  const QPixmap butterfly = Picture(QStringLiteral("farfalla"), side, devicePixelRatioF());
  for (int i = 0; i < kIconCount; ++i) {
    QWidget* parent = i == kIconInsideAnother ? picIcon_[kIconHoldingAnother] : client_;
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("picIcon%1").arg(i));
    const IconSpec& spec = kIcons[static_cast<std::size_t>(i)];
    icon->setGeometry(QRect(QPoint(TwipsX(spec.left), TwipsY(spec.top)), side));
    icon->setPixmap(i == kHandIcon ? Picture(QStringLiteral("mano"), side, devicePixelRatioF()) : butterfly);
    icon->setAccessibleName(i == kHandIcon ? QStringLiteral("Mano") : QStringLiteral("Farfalla"));
    QPalette colours = icon->palette();
    colours.setColor(QPalette::Window, Rgb(kDesignIconBackground));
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
  bar->setFixedHeight(TwipsY(kStatusBarHeight));
  bar->setFont(UiFont(kSystemFontPoints));
  setStatusBar(bar);

  timePanel_ = new QLabel(bar);
  timePanel_->setObjectName(QStringLiteral("timePanel"));
  timePanel_->setFixedWidth(TwipsX(kInch));
  timePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  timePanel_->setAccessibleName(QStringLiteral("Ora"));
  // The panel shows the time of day; the text the game gives it stays unseen, as on Windows.
  timePanel_->setProperty("panelText", QString::fromStdString(State().statusTitle));
  bar->addWidget(timePanel_);
  ShowTimeOfDay();
  connect(&timeOfDay_, &QTimer::timeout, this, &FrmMain::ShowTimeOfDay);
  timeOfDay_.start(1000);

  const QString help = QStringLiteral(
      "Usa il mouse (Drag & drop -Clicca sui numeri tieni premuto e sposta il mouse su uno dei due pannelli "
      "a "
      "fianco)");
  auto* helpPanel = new QFrame(bar);
  helpPanel->setObjectName(QStringLiteral("helpPanel"));
  helpPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  helpPanel->setToolTip(help);
  auto* layout = new QHBoxLayout(helpPanel);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(4);
  auto* italy = new QLabel(helpPanel);
  italy->setObjectName(QStringLiteral("italia"));
  const int side = TwipsY(kStatusBarHeight) - 4;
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
  QMenu* credits = menuBar()->addMenu(QStringLiteral("Autori: la squadra Vellatro"));
  credits->addAction(QStringLiteral("Disegni e suoni fatti da noi, numero per numero"));
}

void FrmMain::ShowTimeOfDay() {
  timePanel_->setText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
}

void FrmMain::Load() { game_.StartGame(); }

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
  List(list)->insertItem(index, QString::fromStdString(text));
}

void FrmMain::ItemRemoved(ListId list, int index) { delete List(list)->takeItem(index); }

void FrmMain::CurrentNumberChanged(int index) { numeri_->setCurrentRow(index); }

void FrmMain::TextChanged(TextId id, const std::string& text) {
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

void FrmMain::NewNumbersOfferChanged(bool shown) { command2_->setVisible(shown); }

void FrmMain::IconVisibilityChanged(int icon, bool visible) {
  if (icon < 0 || icon >= kIconCount) return;
  picIcon_[static_cast<std::size_t>(icon)]->setVisible(visible);
}

void FrmMain::IconsTakeWindowBackground() {
  const QColor window = client_->palette().color(QPalette::Window);
  for (std::size_t i = 1; i < picIcon_.size(); ++i) {
    QPalette colours = picIcon_[i]->palette();
    colours.setColor(QPalette::Window, window);
    picIcon_[i]->setPalette(colours);
  }
}

void FrmMain::CenterWindow() {
  // As on Windows: the outer size centred on the whole screen, the fraction dropped.
  const QRect screen = this->screen()->geometry();
  move(screen.x() + (screen.width() - TwipsX(kOuterWidth)) / 2,
       screen.y() + (screen.height() - TwipsY(kOuterHeight)) / 2);
}

QCursor FrmMain::DragImage() const {
  const auto index = static_cast<std::size_t>(State().dragIconIndex);
  const QLabel* icon = picIcon_[index < picIcon_.size() ? index : kHandIcon];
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
