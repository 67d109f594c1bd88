// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One game per user at a time. Children double-click twice: two copies that each read the record at
// start-up would each think they may replace it. The first copy holds a lock file in the record folder
// and listens on a local socket beside it; a later copy asks it to come forward and ends.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace vellatro {

class SingleGame final : public QObject {
  Q_OBJECT

 public:
  // folder: the user's record folder, created when absent.
  explicit SingleGame(const QString& folder);
  ~SingleGame() override;
  SingleGame(const SingleGame&) = delete;
  SingleGame& operator=(const SingleGame&) = delete;

  // True when this copy is the game: it holds the lock, or no lock can be had at all (a record folder that
  // is a file or read-only), and then it plays as before. False when another game holds the lock: that
  // game has been asked to come forward, and this copy must end.
  bool Claim();

 signals:
  // Another launch asked for the game: its window, or the box it shows, should come to the front.
  void CalledForward();

 private:
  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

// Raises and activates the box the program is showing, or else window.
void BringToFront(QWidget& window);

}  // namespace vellatro
