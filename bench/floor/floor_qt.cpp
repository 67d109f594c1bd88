// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt Widgets program going through the same screens as the game: name box, greeting, a window with a
// list of 265 numbers, a clock counting down every 999 ms, and an Exit button with a farewell box. It is what
// the toolkit alone costs.
#include <QApplication>
#include <QDate>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QString title = QStringLiteral("Vellatro");

  QInputDialog ask;
  ask.setWindowTitle(title);
  ask.setLabelText(QStringLiteral("Come ti chiami?"));
  ask.exec();

  QMessageBox greeting;
  greeting.setWindowTitle(title);
  greeting.setText(QLatin1Char(' ') + ask.textValue() + QStringLiteral(" vediamo se sei un vero campione  "));
  greeting.exec();

  // Same size and places as the game's window, so one script drives both.
  QWidget window;
  window.setWindowTitle(QStringLiteral("Drag&Drop- Vellatro"));
  window.setFixedSize(632, 644);
  // The game centres itself; the floor keeps to the left so that neither hides the other's clock.
  window.move(0, 0);
  QListWidget numbers(&window);
  numbers.setGeometry(192, 80, 241, 372);
  for (int n = 1; n <= 265; ++n) numbers.addItem(QString::number(n));
  QPushButton exit(QStringLiteral("Exit"), &window);
  exit.setGeometry(504, 8, 121, 65);
  QObject::connect(&exit, &QPushButton::clicked, &window, [&window] {
    QMessageBox::information(&window, QStringLiteral("Data ") + QDate::currentDate().toString(Qt::ISODate),
                             QStringLiteral("Ciao a presto."));
    QApplication::quit();
  });
  // The least a ticking clock costs: the idle figure has a floor too.
  QLabel clock(QStringLiteral("00:05:00"), &window);
  clock.setGeometry(240, 32, 121, 41);
  clock.setFrameStyle(QFrame::Box);
  int seconds = 300;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, &clock, [&clock, &seconds] {
    seconds = seconds > 0 ? seconds - 1 : 0;
    clock.setText(QStringLiteral("00:%1:%2")
                      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 60, 2, 10, QLatin1Char('0')));
  });
  tick.start(999);
  window.show();
  return QApplication::exec();
}
