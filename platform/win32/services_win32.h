// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's services on Windows, apart from sound (suoni_win32.h) and files (file_store_win32.h).

#include <cstdint>
#include <string>
#include <utility>

#include "core/services.h"
#include "platform/win32/win32_api.h"

namespace vellatro {

// Told of every box of Win32Dialogs: as it is about to open, and once it has closed. The owner cannot
// take a box's keys and clicks, so it ends what it was doing with them and waits.
class BoxWatcher {
 public:
  virtual void BoxOpening() = 0;
  virtual void BoxClosed() = 0;

 protected:
  ~BoxWatcher() = default;
};

// MessageBoxW for the boxes and a small modal dialog for the input box, both owned by the window given to
// SetOwner (disabled while they are open), or by no window before that. appTitle: the input box's title,
// and a message box's when it is given none.
class Win32Dialogs final : public Dialogs {
 public:
  explicit Win32Dialogs(std::string appTitle) : appTitle_(std::move(appTitle)) {}
  // watcher, when given, hears of every box from now on.
  void SetOwner(HWND owner, BoxWatcher* watcher = nullptr) {
    owner_ = owner;
    watcher_ = watcher;
  }
  void MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) override;
  std::string InputBox(const std::string& prompt) override;

 private:
  std::string appTitle_;
  HWND owner_ = nullptr;
  BoxWatcher* watcher_ = nullptr;
};

// SetTimer on a window: the window calls Game::Tick on each WM_TIMER whose id is TimerId().
class Win32TickTimer final : public TickTimer {
 public:
  static constexpr UINT_PTR TimerId() { return 1; }
  static constexpr UINT PeriodMs() { return 999; }
  // The timer runs on window; enabling before this takes effect once the window is attached.
  void Attach(HWND window);
  void Enable() override;
  void Disable() override;
  double Value() override;

 private:
  HWND window_ = nullptr;
  bool enabled_ = false;
  std::uint64_t enabledAt_ = 0;
};

class Win32Calendar final : public Calendar {
 public:
  std::string ShortDate() override;
};

class Win32Folders final : public Folders {
 public:
  // The folder of GetModuleFileNameW.
  std::string AppFolder() override;
  // The roaming application data folder (%APPDATA%) followed by \Vellatro.
  std::string RecordFolder() override;
};

// Ends the process at once: called from inside a modal box, nothing of the interrupted routine runs again.
class Win32Terminator final : public Terminator {
 public:
  [[noreturn]] void EndProgram() override;
};

}  // namespace vellatro
