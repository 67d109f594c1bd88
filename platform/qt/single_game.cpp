// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/single_game.h"

#include <QApplication>
#include <QDir>
#include <QLocalSocket>
#include <QWidget>

namespace vellatro {

namespace {

constexpr int kAnswerMs = 2000;

}  // namespace

SingleGame::SingleGame(const QString& folder) : folder_(folder) {}

SingleGame::~SingleGame() = default;

bool SingleGame::Claim() {
  if (!QDir().mkpath(folder_)) return true;
  // A full path: a bare server name would live in the shared temporary folder, where another user's game
  // could answer.
  const QString socketPath = folder_ + QStringLiteral("/vellatro.socket");
  lock_ = std::make_unique<QLockFile>(folder_ + QStringLiteral("/vellatro.lock"));
  // A game may run for hours if left open: only a lock whose program is gone is stale, never an old one.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock()) {
    if (lock_->error() != QLockFile::LockFailedError) return true;  // no lock can be had: play anyway
    QLocalSocket other;
    other.connectToServer(socketPath);
    if (other.waitForConnected(kAnswerMs)) {
      other.write("avanti\n");
      other.waitForBytesWritten(kAnswerMs);
      other.disconnectFromServer();
    }
    return false;
  }
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a game that was killed answers nobody; the lock says it is ours to replace.
  if (!server_.listen(socketPath)) {
    QLocalServer::removeServer(socketPath);
    server_.listen(socketPath);
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_.nextPendingConnection()) {
      connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
    }
    emit CalledForward();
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
