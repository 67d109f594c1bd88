// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/single_game.h"

#include <sys/un.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace vellatro {

namespace {

// How long a later launch waits for the running game to answer.
constexpr int kAnswerMs = 2000;
// Qt keeps room for a leading and a trailing zero byte in the socket address.
constexpr qsizetype kLongestSocketPath = static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)) - 2;
// Longer screen names become a digest, so that the socket path stays short.
constexpr qsizetype kLongestScreenName = 32;

const QByteArray kCall = "avanti\n";
const QByteArray kAnswer = "ok\n";
const QByteArray kEnding = "addio\n";

bool AllDigits(QStringView text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

// "host:D.S" without ".S"; anything else as it is.
QString WithoutScreenNumber(const QString& display) {
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) return display;
  const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
  if (dot < 0) return display;
  const QStringView number = QStringView(display).mid(colon + 1, dot - colon - 1);
  const QStringView screen = QStringView(display).mid(dot + 1);
  if (!AllDigits(number) || !AllDigits(screen)) return display;
  return display.left(dot);
}

}  // namespace

QString RuntimeFolder() {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!folder.isEmpty()) return folder;
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString ScreenName(const QString& waylandDisplay, const QString& x11Display) {
  QString kind = QStringLiteral("wayland-");
  QString display = waylandDisplay;
  if (display.isEmpty()) {
    kind = QStringLiteral("x-");
    display = x11Display;
    // ":0.0" is screen 0 of display ":0": one screen, one game. Plain string work: a regular expression
    // would bring in PCRE2 and its compiler before the name box.
    display = WithoutScreenNumber(display);
  }
  if (display.isEmpty()) return QStringLiteral("senza-schermo");
  QString name;
  for (const char byte : display.toUtf8()) {
    const bool safe = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '.' || byte == '-';
    if (safe) {
      name += QLatin1Char(byte);
    } else {
      name += QStringLiteral("_%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
    }
  }
  if (name.size() > kLongestScreenName) {
    name = QString::fromLatin1(
        QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  }
  return kind + name;
}

QString ScreenName() {
  return ScreenName(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"));
}

SingleGame::SingleGame(const QString& runtimeFolder, const QString& screen)
    : lockPath_(runtimeFolder + QStringLiteral("/vellatro-") + screen + QStringLiteral(".lock")),
      socketPath_(runtimeFolder + QStringLiteral("/vellatro-") + screen + QStringLiteral(".socket")) {}

SingleGame::~SingleGame() = default;

bool SingleGame::SocketFits() const { return QFile::encodeName(socketPath_).size() <= kLongestSocketPath; }

SingleGame::Outcome SingleGame::Claim() {
  lock_ = std::make_unique<QLockFile>(lockPath_);
  // A game may run for hours if left open: only a lock whose program is gone is stale, never an old one.
  lock_->setStaleLockTime(0);
  const QDeadlineTimer deadline(kAnswerMs);
  bool lockRead = false;
  for (;;) {
    if (lock_->tryLock()) {
      Listen();
      return Outcome::Holder;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
      lock_.reset();
      return Outcome::Alone;
    }
    // The runtime folder belongs to this computer alone: a lock naming another host is left over (a copied
    // home, a changed host name), and Qt would keep it for ever.
    qint64 pid = 0;
    QString host;
    QString program;
    lockRead = lock_->getLockInfo(&pid, &host, &program);
    if (lockRead && !host.isEmpty() && host != QSysInfo::machineHostName()) {
      if (lock_->removeStaleLockFile()) continue;
      lock_.reset();
      return Outcome::Alone;
    }
    // Out of the socket's reach, no game can answer: waiting would change nothing.
    if (!SocketFits()) break;
    const Ask asked = AskRunningGame(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    if (asked == Ask::Answered) {
      lock_.reset();
      return Outcome::Forwarded;
    }
    // An ending game let the lock go before it answered: take it now.
    if (asked == Ask::Ending && !deadline.hasExpired()) continue;
    // A game still starting may not listen yet: ask again until the two seconds are over.
    if (asked != Ask::NoGame || deadline.hasExpired()) break;
    QThread::msleep(50);
  }
  lock_.reset();
  // A lock that is not one Qt can read names no game: nobody was there to answer.
  return lockRead ? Outcome::Unanswered : Outcome::Alone;
}

SingleGame::Ask SingleGame::AskRunningGame(int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  QLocalSocket other;
  other.connectToServer(socketPath_);
  if (!other.waitForConnected(waitMs)) return Ask::NoGame;
  other.write(kCall);
  // A stopped game's socket still takes the call: only its answer shows that it heard.
  while (!other.canReadLine() && !deadline.hasExpired()) {
    if (!other.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) break;
  }
  const QByteArray answer = other.canReadLine() ? other.readLine() : QByteArray();
  other.abort();
  if (answer == kAnswer) return Ask::Answered;
  if (answer == kEnding) return Ask::Ending;
  return Ask::NoAnswer;
}

void SingleGame::LetGo() {
  // Closed first: the socket's file is removed now, not later over the socket of the game that takes over.
  server_.close();
  if (lock_) lock_->unlock();
}

bool SingleGame::Listen() {
  if (!SocketFits()) return false;
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a game that was killed answers nobody; the lock says it is ours to replace.
  if (!server_.listen(socketPath_)) {
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_)) return false;
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_.nextPendingConnection()) {
      connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
      connect(caller, &QLocalSocket::readyRead, this, [this, caller] {
        if (!caller->canReadLine()) {
          if (caller->bytesAvailable() > kCall.size()) caller->abort();
          return;
        }
        if (caller->readLine() == kCall) {
          if (!playing_ || playing_()) {
            emit CalledForward();
            caller->write(kAnswer);
          } else {
            LetGo();
            caller->write(kEnding);
          }
          caller->flush();
        }
        caller->disconnectFromServer();
      });
    }
  });
  return true;
}

void BringToFront(QWidget& window) {
  QWidget* front = QApplication::activeModalWidget();
  if (front == nullptr) front = &window;
  if (!front->isVisible()) return;
  front->raise();
  front->activateWindow();
}

}  // namespace vellatro
