// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The services of the page: boxes as modal <dialog>s waited for by the event loop, Web Audio, the tick
// timer, the browser's date, and the end of the program.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "core/services.h"

namespace vellatro::web {

class WebDialogs final : public Dialogs {
 public:
  // appTitle: the title of the input box, and of a message box given none.
  explicit WebDialogs(std::string appTitle) : appTitle_(std::move(appTitle)) {}

  // Told as a box is about to open, and after one has closed (with how many are still open).
  void OnOpening(std::function<void()> opening) { opening_ = std::move(opening); }
  void OnClosed(std::function<void(int stillOpen)> closed) { closed_ = std::move(closed); }

  void MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) override;
  std::string InputBox(const std::string& prompt) override;

  // The event loop's news that box closed.
  void Closed(int box, bool accepted) { answers_[box] = accepted; }
  int OpenCount() const { return open_; }

 private:
  std::string appTitle_;
  // Runs the loop until box closes; true when it was accepted.
  bool WaitFor(int box);

  std::function<void()> opening_;
  std::function<void(int)> closed_;
  std::map<int, bool> answers_;
  int open_ = 0;
};

class WebSound final : public Sound {
 public:
  void PlayWave(const std::string& path) override;
};

class WebTickTimer final : public TickTimer {
 public:
  void Enable() override;
  void Disable() override;
  double Value() override;
};

class WebCalendar final : public Calendar {
 public:
  std::string ShortDate() override;
};

class WebFolders final : public Folders {
 public:
  // The sounds sit beside the page; the record's folder is the one the page mirrors to localStorage.
  std::string AppFolder() override { return "."; }
  std::string RecordFolder() override;
};

class WebTerminator final : public Terminator {
 public:
  void OnEnd(std::function<void()> end) { end_ = std::move(end); }
  void EndProgram() override;

 private:
  std::function<void()> end_;
};

}  // namespace vellatro::web
