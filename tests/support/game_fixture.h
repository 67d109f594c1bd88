// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A game wired to fakes of every service but the record files, which live in a real temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/game.h"
#include "tests/support/fakes.h"
#include "tests/support/system_file_store.h"
#include "tests/support/temp_dir.h"

namespace vellatro::testing {

class GameFixture : public ::testing::Test {
 public:
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

 protected:
  GameFixture() { folders.recordFolder = (home.Path() / "Vellatro").string(); }

  // Start-up with the given name typed; the log then holds only what happens after it.
  void Start(const std::string& name = "Ada") {
    dialogs.typedName = name;
    game.StartGame();
    log.clear();
  }

  // Makes text the number list's current item, as a press on it does. The item must be in the list.
  void Press(const std::string& text) {
    const auto& numbers = game.State().numbers;
    const auto at = std::find(numbers.begin(), numbers.end(), text);
    ASSERT_NE(at, numbers.end()) << text << " is not in the number list";
    ASSERT_TRUE(game.BeginNumberDrag(static_cast<int>(at - numbers.begin())));
  }

  std::string RecordFile(const char* name) const { return folders.recordFolder + "/" + name; }

  void StoreRecord(const std::string& score, const std::string& name) {
    std::filesystem::create_directories(folders.recordFolder);
    WriteBytes(RecordFile("aparidrop.txt"), score);
    WriteBytes(RecordFile("paridrop.txt"), name);
  }

  // Drops numbers until the score reads target: right drops up, one wrong drop for each -3 below zero.
  void PlayTo(int target) { PlayTo(game, target); }
  void PlayTo(Game& run, int target) {
    while (run.State().score != target) {
      const bool up = run.State().score < target;
      const auto& numbers = run.State().numbers;
      const auto pick = std::find_if(numbers.begin(), numbers.end(),
                                     [](const std::string& n) { return std::stoi(n) % 3 == 0; });
      ASSERT_NE(pick, numbers.end());
      ASSERT_TRUE(run.BeginNumberDrag(static_cast<int>(pick - numbers.begin())));
      if (up) {
        run.DropOnDivisible();
      } else {
        run.DropOnNotDivisible();
      }
    }
    log.clear();
  }

  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }

  TempDir home;
  Log log;
  FakeDialogs dialogs{log};
  FakeSound sound{log};
  FakeRandom random{log};
  FakeTimer timer{log};
  FakeCalendar calendar;
  FakeFolders folders;
  FakeTerminator terminator{log};
  SystemFileStore files;
  RecordingView view;
  Game game{Services{dialogs, sound, random, timer, calendar, folders, terminator, files}, view};
};

}  // namespace vellatro::testing
