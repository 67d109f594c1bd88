// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One game per screen. A child who double-clicks twice must find the first game, not a second one; yet one
// class account may be logged in on many screens at once (several computers on one network home, or every
// desktop of a thin-client server), and each of those children must get a game. So the lock and the socket
// live in the user's runtime folder, which is local to the computer and emptied at logout, and their name
// carries the screen. A later launch on the same screen ends only once the running game has answered that
// it comes forward; a game that does not answer within two seconds (stopped, hung, out of reach) gets a
// second game beside it rather than a child with no window. A game whose exit has begun (its farewell or
// congratulation shows) is about to close: called, it lets the lock and the socket go and says so, and the
// later launch takes them and plays.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace vellatro {

// The user's runtime folder: XDG_RUNTIME_DIR, or Qt's runtime location when it is unset.
QString RuntimeFolder();

// The screen the game shows on, reduced to a name that is safe in a file name: WAYLAND_DISPLAY when set,
// else DISPLAY without its screen number (":0" and ":0.0" are one screen); a long one (a Wayland socket
// given as a full path) becomes a digest. Only letters, digits, "." and "-" stay; any other byte is written
// as "_" and two hexadecimal digits, so that two different screens never get one name.
QString ScreenName(const QString& waylandDisplay, const QString& x11Display);
QString ScreenName();

class SingleGame final : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    Holder,      // this copy holds the screen's lock and answers later launches: it plays
    Alone,       // no lock could be made or read here: it plays, answering nobody
    Unanswered,  // another copy holds the lock but gave no answer within two seconds: this one plays too
    Forwarded,   // the running game on this screen answered and comes forward: this copy must end
  };

  SingleGame(const QString& runtimeFolder, const QString& screen);
  ~SingleGame() override;
  SingleGame(const SingleGame&) = delete;
  SingleGame& operator=(const SingleGame&) = delete;

  Outcome Claim();

  QString LockPath() const { return lockPath_; }
  QString SocketPath() const { return socketPath_; }
  // The socket path fits in a Unix socket address: when it does not, no game can be reached or answer.
  bool SocketFits() const;

  // Later launches are brought forward only while playing() is true; after that the first one to call gets
  // the lock and the socket, so that it plays instead of leaving the child with a game that is closing.
  void AnswerWhile(std::function<bool()> playing) { playing_ = std::move(playing); }

 signals:
  // Another launch on this screen asked for the game: its window, or the box it shows, should come forward.
  void CalledForward();

 private:
  enum class Ask { Answered, Ending, NoAnswer, NoGame };
  Ask AskRunningGame(int waitMs);
  bool Listen();
  void LetGo();

  QString lockPath_;
  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
  std::function<bool()> playing_;
};

// Raises and activates the box the program is showing, or else window.
void BringToFront(QWidget& window);

}  // namespace vellatro
