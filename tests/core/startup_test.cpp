// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

// No test here calls Start. Each one sets what the name box returns and then runs StartGame
// itself.
class StartupTest : public GameFixture {};

TEST_F(StartupTest, AsksGreetsAndStartsTheClockInThatOrderWithTheTimerOffDuringTheBoxes) {
  dialogs.typedName = "Ada";
  game.StartGame();
  // The timer goes off before the name box and comes back on only after the greeting, so no tick
  // can land while a box is open.
  const Log expected = {"reseed:clock", "timer:off", "input:Come ti chiami?",
                        "box: Ada vediamo se sei un vero campione  |0|Vellatro", "timer:on"};
  EXPECT_EQ(log, expected);
}

TEST_F(StartupTest, LeavesTheWindowReadyToPlay) {
  dialogs.typedName = "Ada";
  game.StartGame();
  EXPECT_EQ(view.Text(TextId::PlayerName), "Ada");
  EXPECT_EQ(view.Text(TextId::Score), "0");
  // This clock text matches the 300 remaining seconds checked two lines below.
  EXPECT_EQ(view.Text(TextId::Clock), "00:05:00");
  EXPECT_EQ(view.Text(TextId::StatusTitle), "VELLATRO");
  EXPECT_EQ(game.State().remainingSeconds, 300);
  EXPECT_GE(game.State().numbers.size(), 55U);
  // The list box must show exactly the game's numbers, in the game's order.
  EXPECT_EQ(view.Items(ListId::Numbers), game.State().numbers);
  EXPECT_FALSE(view.newNumbersShown);
  for (int icon = 0; icon < kIconCount; ++icon)
    EXPECT_FALSE(view.icons[static_cast<std::size_t>(icon)]) << icon;
  EXPECT_TRUE(view.centred);
  EXPECT_TRUE(view.iconsTookBackground);
}

TEST_F(StartupTest, AFirstRunCreatesBothRecordFilesEmptyAndShowsAnEmptyRecord) {
  game.StartGame();
  // A first run leaves both record files present and empty, and the window shows an empty record.
  EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), "");
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "");
  EXPECT_TRUE(std::filesystem::exists(RecordFile("aparidrop.txt")));
  EXPECT_TRUE(std::filesystem::exists(RecordFile("paridrop.txt")));
  EXPECT_EQ(view.Text(TextId::RecordScore), "");
  EXPECT_EQ(view.Text(TextId::RecordHolder), "");
}

TEST_F(StartupTest, ReadsTheStoredRecordWithItsLineEnding) {
  std::filesystem::create_directories(folders.recordFolder);
  WriteBytes(RecordFile("aparidrop.txt"), "-3\r\n");
  WriteBytes(RecordFile("paridrop.txt"), "Luca\r\n");
  game.StartGame();
  // The stored text reaches the window as it is, line ending included.
  EXPECT_EQ(view.Text(TextId::RecordScore), "-3\r\n");
  EXPECT_EQ(view.Text(TextId::RecordHolder), "Luca\r\n");
}

TEST_F(StartupTest, ACancelledNameGivesTwoSpacesBeforeTheGreetingAndAnEmptyName) {
  dialogs.typedName = "";
  game.StartGame();
  // log[3] is the greeting box. The empty name leaves the spaces before and after its slot side by
  // side.
  EXPECT_EQ(log[3], "box:  vediamo se sei un vero campione  |0|Vellatro");
  EXPECT_EQ(game.State().playerName, "");
}

TEST_F(StartupTest, ANameWithLineBreaksIsGreetedAndKeptAsOneLine) {
  dialogs.typedName = "Ada\r\nLovelace\t";
  game.StartGame();
  // CR, LF and tab are dropped, so the two lines join with no space between them.
  EXPECT_EQ(log[3], "box: AdaLovelace vediamo se sei un vero campione  |0|Vellatro");
  EXPECT_EQ(view.Text(TextId::PlayerName), "AdaLovelace");
}

struct BadRecordCase {
  const char* name;
  // damage prepares the record folder before StartGame. reasonPart is a piece of the Italian
  // reason the box must contain.
  std::function<void(const std::filesystem::path& folder)> damage;
  const char* reasonPart;
};

class BadRecordTest : public GameFixture, public ::testing::WithParamInterface<BadRecordCase> {};

TEST_P(BadRecordTest, ExplainsInItalianAndPlaysOnWithoutARecord) {
  const std::filesystem::path folder = folders.recordFolder;
  GetParam().damage(folder);
  dialogs.typedName = "Ada";
  game.StartGame();
  // Entries 0 to 4 are the usual start-up. The record box follows as entries 5 to 7, with its own
  // timer off and on around it.
  ASSERT_GE(log.size(), 8U);
  EXPECT_EQ(log[5], "timer:off") << "the clock stands still while the box is open";
  EXPECT_EQ(log[7], "timer:on");
  const std::string& box = log[6];
  // rfind at position 0 can only match at the start, so this checks that the box text begins with
  // the prefix.
  EXPECT_EQ(box.rfind("box:Non riesco a leggere il record:", 0), 0U) << box;
  EXPECT_NE(box.find(GetParam().reasonPart), std::string::npos) << box;
  EXPECT_NE(box.find("Si gioca lo stesso, partendo senza record."), std::string::npos) << box;
  EXPECT_EQ(view.Text(TextId::RecordScore), "");
  EXPECT_EQ(view.Text(TextId::RecordHolder), "");
  EXPECT_EQ(view.Text(TextId::Clock), "00:05:00") << "the game goes on";
  EXPECT_FALSE(game.State().numbers.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, BadRecordTest,
    ::testing::Values(BadRecordCase{"folder_is_a_file",
                                    [](const std::filesystem::path& folder) {
                                      // A regular file takes the folder's path, so nothing can be
                                      // created inside it.
                                      std::ofstream(folder.string()) << "x";
                                    },
                                    "un file occupa il posto di una cartella"},
                      BadRecordCase{"score_file_is_a_folder",
                                    [](const std::filesystem::path& folder) {
                                      // A folder with the score file's name stands where the file
                                      // should be.
                                      std::filesystem::create_directories(folder / "aparidrop.txt");
                                    },
                                    "aparidrop.txt: al suo posto c'è una cartella"},
                      BadRecordCase{"name_file_too_large",
                                    [](const std::filesystem::path& folder) {
                                      std::filesystem::create_directories(folder);
                                      std::ofstream(folder / "aparidrop.txt") << "12\r\n";
                                      // 70 KiB is more than the 64 KiB a record may be, while the
                                      // score file beside it is valid.
                                      std::ofstream(folder / "paridrop.txt")
                                          << std::string(std::size_t{70} * 1024, 'a');
                                    },
                                    "paridrop.txt: è troppo grande per essere un record (più di 64 KiB)"}),
    CaseName());

}  // namespace
}  // namespace vellatro::testing
