// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The services the game takes from the system, owned here by the game that uses them: each platform room
// implements them, and tests use fakes that record every call. Texts are UTF-8 throughout.

#include <memory>
#include <string>

#include "core/suoni.h"
#include "records/file_store.h"

namespace vellatro {

// Message box styles in use.
enum class BoxStyle { Plain = 0, Critical = 16 };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal: returns once the player has closed the box. Ticks may run while it is open.
  virtual void MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) = 0;
  // Modal, titled with the application title: the typed text, or an empty text when cancelled.
  virtual std::string InputBox(const std::string& prompt) = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  // A value uniform in [0, 1).
  virtual float Draw() = 0;
  // Re-seeds from the system clock.
  virtual void Reseed() = 0;
  // Mixes seed into the generator's state: the draws that follow depend on it and on what came before.
  virtual void Reseed(double seed) = 0;
};

class TickTimer {
 public:
  virtual ~TickTimer() = default;
  // While enabled, the front end calls Game::Tick every 999 ms.
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  // The timer's own running number (milliseconds since it was enabled), fed to the random generator.
  virtual double Value() = 0;
};

class Calendar {
 public:
  virtual ~Calendar() = default;
  // Today's date in the system's short date format.
  virtual std::string ShortDate() = 0;
};

class Folders {
 public:
  virtual ~Folders() = default;
  // The folder that holds the program file, without a trailing separator.
  virtual std::string AppFolder() = 0;
  // The per-user folder where the record lives (it may not exist yet), without a trailing separator.
  virtual std::string RecordFolder() = 0;
};

class Terminator {
 public:
  virtual ~Terminator() = default;
  // Ends the program: no further event of the window may run. It may return to its caller (a modal box
  // unwinding, for instance); the game itself then does nothing more.
  virtual void EndProgram() = 0;
};

// Everything the game needs from the system, handed in by the front end.
struct Services {
  Dialogs& dialogs;
  Sound& sound;
  Random& random;
  TickTimer& timer;
  Calendar& calendar;
  Folders& folders;
  Terminator& terminator;
  FileStore& files;
};

}  // namespace vellatro
