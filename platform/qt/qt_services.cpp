// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/qt_services.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QWindow>
#include <memory>

namespace vellatro {

namespace {

constexpr int kTickMilliseconds = 999;

// A box sizes itself to its prompt, and the window manager cuts a longer title ("Data... 2/26"). The box
// is widened, never its prompt padded, to hold the title in a bold font beside a title bar's icon and
// buttons, about a line's height each.
void WidenForTitle(QMessageBox& box) {
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  constexpr int kTitleBarPieces = 6;
  const int width = metrics.horizontalAdvance(box.windowTitle()) + kTitleBarPieces * metrics.height();
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

QWidget* QtDialogs::Parent() const { return owner_ && owner_->isVisible() ? owner_.data() : nullptr; }

void QtDialogs::MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) {
  QMessageBox box(Parent());
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(title.empty() ? AppTitle() : QString::fromStdString(title));
  // The player's name is part of some prompts: it must never be read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(prompt));
  box.setIcon(style == BoxStyle::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  WidenForTitle(box);
  box.exec();
}

std::string QtDialogs::InputBox(const std::string& prompt) {
  QInputDialog box(Parent());
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(AppTitle());
  box.setInputMode(QInputDialog::TextInput);
  box.setLabelText(QString::fromStdString(prompt));
  // Every text the player sees is Italian, the buttons included, whatever translations are installed.
  box.setOkButtonText(QStringLiteral("OK"));
  box.setCancelButtonText(QStringLiteral("Annulla"));
  if (box.exec() != QDialog::Accepted) return {};
  return box.textValue().toStdString();
}

QtTickTimer::QtTickTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kTickMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &QtTickTimer::Fired);
}

void QtTickTimer::Enable() {
  sinceEnabled_.start();
  timer_.start();
}

void QtTickTimer::Disable() { timer_.stop(); }

double QtTickTimer::Value() {
  return sinceEnabled_.isValid() ? static_cast<double>(sinceEnabled_.elapsed()) : 0.0;
}

std::string QtCalendar::ShortDate() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

std::string QtFolders::AppFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

std::string QtFolders::RecordFolder() {
  // Relative values are invalid by the XDG rules and must be ignored.
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  const QString base = !dataHome.isEmpty() && QDir::isAbsolutePath(dataHome)
                           ? dataHome
                           : QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(base + QStringLiteral("/Vellatro")).toStdString();
}

void QtTerminator::EndProgram() {
  ended_ = true;
  // Hiding a dialog ends its exec(); exit() ends every event loop already running, nested ones included.
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) window->hide();
  QCoreApplication::exit(0);
}

QMetaObject::Connection OnceAWindowHasTheFocus(QObject* context, std::function<void()> work) {
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, context,
                                 [context, connection, work = std::move(work)](QWindow* focused) {
                                   if (focused == nullptr) return;
                                   QObject::disconnect(*connection);
                                   QTimer::singleShot(0, context, work);
                                 });
  return *connection;
}

}  // namespace vellatro
