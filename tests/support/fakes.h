// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fakes of the system services. Every call lands, in order, in one shared log, so that a test can check
// which came first: a sound or a box, the timer or a dialog.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/services.h"

namespace vellatro::testing {

using Log = std::vector<std::string>;

class FakeDialogs final : public Dialogs {
 public:
  explicit FakeDialogs(Log& log) : log_(log) {}
  void MessageBox(const std::string& prompt, BoxStyle style, const std::string& title) override {
    log_.push_back("box:" + prompt + "|" + std::to_string(static_cast<int>(style)) + "|" + title);
    // Whatever runs while the box is open: the tick timer keeps firing inside a modal box.
    if (whileOpen) whileOpen(prompt);
  }
  std::string InputBox(const std::string& prompt) override {
    log_.push_back("input:" + prompt);
    if (whileOpen) whileOpen(prompt);
    return typedName;
  }
  std::string typedName;
  std::function<void(const std::string& prompt)> whileOpen;

 private:
  Log& log_;
};

class FakeSound final : public Sound {
 public:
  explicit FakeSound(Log& log) : log_(log) {}
  void PlayWave(const std::string& path) override { log_.push_back("sound:" + path); }

 private:
  Log& log_;
};

// Hands out the queued draws, then `fallback`; records every re-seed.
class FakeRandom final : public Random {
 public:
  explicit FakeRandom(Log& log) : log_(log) {}
  float Draw() override {
    if (draws.empty()) return fallback;
    const float r = draws.front();
    draws.pop_front();
    return r;
  }
  void Reseed() override { log_.push_back("reseed:clock"); }
  void Reseed(double seed) override {
    log_.push_back("reseed:" + std::to_string(static_cast<long long>(seed)));
  }
  std::deque<float> draws;
  float fallback = 0.5F;

 private:
  Log& log_;
};

class FakeTimer final : public TickTimer {
 public:
  explicit FakeTimer(Log& log) : log_(log) {}
  void Enable() override {
    enabled = true;
    log_.push_back("timer:on");
  }
  void Disable() override {
    enabled = false;
    log_.push_back("timer:off");
  }
  double Value() override { return 1234.0; }
  bool enabled = false;

 private:
  Log& log_;
};

class FakeCalendar final : public Calendar {
 public:
  std::string ShortDate() override { return "12/12/2026"; }
};

class FakeFolders final : public Folders {
 public:
  std::string AppFolder() override { return appFolder; }
  std::string RecordFolder() override { return recordFolder; }
  std::string appFolder = "/opt/vellatro";
  std::string recordFolder;
};

class FakeTerminator final : public Terminator {
 public:
  explicit FakeTerminator(Log& log) : log_(log) {}
  void EndProgram() override {
    ++ends;
    log_.push_back("end");
  }
  int ends = 0;

 private:
  Log& log_;
};

// Keeps what the game told it, as a window would show it.
class RecordingView final : public GameView {
 public:
  // Starts as a window does: showing a game that has not begun.
  RecordingView() {
    Replay(GameState{}, *this);
    iconChanges = 0;
  }
  void ItemInserted(ListId list, int index, const std::string& text) override {
    auto& items = Items(list);
    items.insert(items.begin() + index, text);
  }
  void ItemRemoved(ListId list, int index) override {
    auto& items = Items(list);
    items.erase(items.begin() + index);
  }
  void CurrentNumberChanged(int index) override { current = index; }
  void TextChanged(TextId id, const std::string& text) override { texts[static_cast<int>(id)] = text; }
  void NewNumbersOfferChanged(bool shown) override { newNumbersShown = shown; }
  void IconVisibilityChanged(int icon, bool visible) override {
    icons[static_cast<std::size_t>(icon)] = visible;
    ++iconChanges;
  }
  void IconsTakeWindowBackground() override { iconsTookBackground = true; }
  void CenterWindow() override { centred = true; }
  void Announce(AnnouncementKind /*kind*/, const std::string& text) override { announced.push_back(text); }

  std::vector<std::string>& Items(ListId list) { return lists[static_cast<int>(list)]; }
  const std::string& Text(TextId id) { return texts[static_cast<int>(id)]; }

  std::vector<std::string> lists[3];
  std::string texts[kTextCount];
  int current = -1;
  bool newNumbersShown = false;
  std::vector<bool> icons = std::vector<bool>(kIconCount);
  int iconChanges = 0;
  bool iconsTookBackground = false;
  bool centred = false;
  std::vector<std::string> announced;
};

}  // namespace vellatro::testing
