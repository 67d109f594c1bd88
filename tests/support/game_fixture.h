#pragma once
// A game wired to fakes of every service but the record files, which live in a real temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/game.h"
#include "tests/support/fakes.h"
#include "tests/support/system_file_store.h"
#include "tests/support/temp_dir.h"

namespace vellatro::testing {

class GameFixture : public ::testing::Test {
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

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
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
