// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole game on a real record folder: start-up, a game, the exit and the next start-up, with a look at
// every file the game may touch.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/game_fixture.h"

namespace vellatro::testing {

namespace fs = std::filesystem;

// Every entry under root with its permissions (octal) and, for a file, its bytes: two equal trees mean
// nothing on disk changed. Entries the owner may not read are opened for the look and closed again.
using Entry = std::pair<std::string, std::string>;
inline std::map<std::string, Entry> Tree(const fs::path& root) {
  std::map<std::string, Entry> tree;
  const auto octal = [](fs::perms perms) {
    std::ostringstream text;
    text << std::oct << (static_cast<unsigned>(perms) & 0777U);
    return text.str();
  };
  const std::function<void(const fs::path&)> visit = [&](const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const fs::path& path = entry.path();
      const fs::file_status status = fs::symlink_status(path);
      const std::string key = fs::relative(path, root).string();
      if (fs::is_symlink(status)) {
        tree[key] = {"link", fs::read_symlink(path).string()};
      } else if (fs::is_directory(status)) {
        tree[key + "/"] = {octal(status.permissions()), ""};
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        visit(path);
        fs::permissions(path, status.permissions());
      } else if (fs::file_size(path) > std::uintmax_t{1} << 20U) {
        // Never read a huge file whole.
        tree[key] = {octal(status.permissions()), std::to_string(fs::file_size(path)) + " bytes"};
      } else {
        fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
        tree[key] = {octal(status.permissions()), GameFixture::Bytes(path.string())};
        fs::permissions(path, status.permissions());
      }
    }
  };
  visit(root);
  return tree;
}

// The record folder lies two levels under the temporary home, so that its parent can be spoiled too.
class WholeGameFixture : public GameFixture {
 protected:
  WholeGameFixture() { folders.recordFolder = (home.Path() / "share" / "Vellatro").string(); }
  ~WholeGameFixture() override {
    // Give the owner everything back, or the temporary home could not be removed.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(home.Path(), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }

  fs::path Folder() const { return folders.recordFolder; }

  // The next run of the program on the same record folder, as the player starts it; NextView() is its window.
  Game& StartNextRun(const std::string& name) {
    nextView_ = std::make_unique<RecordingView>();
    next_ = std::make_unique<Game>(
        Services{dialogs, sound, random, timer, calendar, folders, terminator, files}, *nextView_);
    dialogs.typedName = name;
    log.clear();
    next_->StartGame();
    return *next_;
  }
  RecordingView& NextView() { return *nextView_; }

  // The first box whose prompt starts with prefix, or an empty text.
  std::string BoxStartingWith(const std::string& prefix) const {
    for (const auto& entry : log) {
      if (entry.rfind("box:" + prefix, 0) == 0) return entry;
    }
    return {};
  }

  // The game is under way: the clock set, numbers to sort, the timer running.
  void ExpectUnderWay(const Game& run) const {
    EXPECT_EQ(run.State().clockText, "00:05:00");
    EXPECT_FALSE(run.State().numbers.empty());
    EXPECT_TRUE(timer.enabled);
    EXPECT_EQ(terminator.ends, 0);
  }

 private:
  std::unique_ptr<RecordingView> nextView_;
  std::unique_ptr<Game> next_;
};

}  // namespace vellatro::testing
