// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

using vellatro::testing::PrintTo;

const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));
const std::string kChampionBox = "box:Ok ho registrato il tuo record, C A M P I O N E\"|0|Vellatro";

class ExitTest : public GameFixture {};

struct RecordCase {
  const char* name;
  std::string storedScore;  // file content before the game; nothing stored when empty
  int score;
  bool champion;
};

class BestGameTest : public ExitTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(BestGameTest, StoresAndCongratulatesOnlyABetterGame) {
  if (!GetParam().storedScore.empty()) StoreRecord(GetParam().storedScore, "Luca\r\n");
  Start("Ada");
  PlayTo(GetParam().score);
  game.ExitGame();
  const std::string scoreText = std::to_string(GetParam().score);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "box:Ciao a presto. Ore 300|0|Data 12/12/2026");
  EXPECT_EQ(Count(kChampionBox), GetParam().champion ? 1 : 0);
  EXPECT_EQ(log.back(), "end");
  EXPECT_EQ(terminator.ends, 1);
  if (GetParam().champion) {
    EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), scoreText + "\r\n");
    EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "Ada\r\n");
  } else {
    EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), GetParam().storedScore) << "a worse game keeps the record";
    EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "Luca\r\n");
  }
}

// Scores compare as numbers: "12" beats "9", and a record that is empty or holds no number is beaten by
// anything.
INSTANTIATE_TEST_SUITE_P(
    Records, BestGameTest,
    ::testing::Values(RecordCase{"first_run_zero", "", 0, true},
                      RecordCase{"first_run_negative", "", -3, true},
                      RecordCase{"stored_12_score_15", "12\r\n", 15, true},
                      RecordCase{"stored_12_score_12", "12\r\n", 12, false},
                      RecordCase{"stored_12_score_9", "12\r\n", 9, false},
                      RecordCase{"stored_9_score_12", "9\r\n", 12, true},
                      RecordCase{"stored_minus3_score_5", "-3\r\n", 5, true},
                      RecordCase{"stored_text_not_a_number", "ciao\r\n", 0, true},
                      RecordCase{"stored_line_ending_only", "\r\n", -6, true},
                      RecordCase{"stored_12_without_line_ending", "12", 9, false},
                      RecordCase{"stored_binary_bytes", std::string("\x01\xff\x00\r\n", 5), 1, true},
                      RecordCase{"stored_invalid_utf8", "\xC3\x28\xFF\r\n", 1, true},
                      RecordCase{"stored_line_of_10000_digits", std::string(10000, '9') + "\r\n", 2, true}),
    CaseName());

// Another copy of the game, started before this one ended, stored its game meanwhile.
struct ChangedRecordCase {
  const char* name;
  std::string atStart;  // the score file at start-up
  std::string onDisk;   // what the other copy left: kGone removes both files, kFolder puts a folder there
  int score;
  bool stored;  // this game replaces the record and is congratulated
};

const std::string kGone = "(gone)";
const std::string kFolder = "(folder)";

class ChangedRecordTest : public ExitTest, public ::testing::WithParamInterface<ChangedRecordCase> {};

TEST_P(ChangedRecordTest, TheExitComparesWithTheRecordAsItIsNow) {
  const ChangedRecordCase& row = GetParam();
  StoreRecord(row.atStart, "Luca\r\n");
  Start("Ada");
  const std::string labelBefore = view.Text(TextId::RecordScore);
  PlayTo(row.score);
  std::filesystem::remove(RecordFile("aparidrop.txt"));
  std::filesystem::remove(RecordFile("paridrop.txt"));
  if (row.onDisk == kFolder) {
    std::filesystem::create_directory(RecordFile("aparidrop.txt"));
  } else if (row.onDisk != kGone) {
    StoreRecord(row.onDisk, "Bea\r\n");
  }
  game.ExitGame();

  EXPECT_EQ(Count(kChampionBox), row.stored ? 1 : 0);
  EXPECT_EQ(log.back(), "end");
  EXPECT_EQ(view.Text(TextId::RecordScore), labelBefore) << "the labels show what start-up read";
  if (row.stored) {
    EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), std::to_string(row.score) + "\r\n");
    EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "Ada\r\n");
  } else if (row.onDisk == kFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(RecordFile("aparidrop.txt")));
    // The file is named as the game names it, with the system's separator.
    const std::string box =
        "box:Non riesco a salvare il tuo record nel file " + folders.recordFolder + kSeparator +
        "aparidrop.txt: al suo posto c'\u00e8 una cartella.\nIl record di prima resta com'era.|16|Vellatro";
    EXPECT_EQ(Count(box), 1) << ::testing::PrintToString(log);
  } else {
    EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), row.onDisk) << "the better game on disk stays";
    EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "Bea\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(OtherCopy, ChangedRecordTest,
                         ::testing::Values(ChangedRecordCase{"better_than_this_game", "", "4\r\n", 1, false},
                                           ChangedRecordCase{"equal_to_this_game", "", "1\r\n", 1, false},
                                           ChangedRecordCase{"worse_than_this_game", "7\r\n", "0\r\n", 1,
                                                             true},
                                           ChangedRecordCase{"gone", "7\r\n", kGone, 1, true},
                                           ChangedRecordCase{"not_a_number", "7\r\n", "ciao\r\n", 1, true},
                                           ChangedRecordCase{"unreadable", "", kFolder, 1, false}),
                         CaseName());

TEST_F(ExitTest, TheFarewellTellsTheSecondsLeft) {
  Start();
  for (int i = 0; i < 180; ++i) game.Tick();
  log.clear();
  game.ExitGame();
  EXPECT_EQ(log.front(), "box:Ciao a presto. Ore 120|0|Data 12/12/2026");
}

TEST_F(ExitTest, ANameWithControlCharactersIsStoredOnOneLine) {
  Start("Ada\nBob\x1b");
  game.ExitGame();
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "AdaBob\r\n");
}

TEST_F(ExitTest, TicksDuringTheExitBoxesNeverStartItAgain) {
  Start();
  for (int i = 0; i < 300; ++i) game.Tick();
  dialogs.whileOpen = [this](const std::string&) {
    for (int i = 0; i < 5; ++i) game.Tick();
  };
  game.Tick();
  EXPECT_EQ(Count("box:Ciao a presto. Ore 0|0|Data 12/12/2026"), 1);
  EXPECT_EQ(Count(kChampionBox), 1);
  EXPECT_EQ(terminator.ends, 1);
}

TEST_F(ExitTest, TheClockRunningOutDuringAWrongDropBoxEndsTheGameAndTheDropGoesNoFurther) {
  Start();
  PlayTo(4);
  for (int i = 0; i < 300; ++i) game.Tick();
  dialogs.whileOpen = [this](const std::string& prompt) {
    if (prompt == "Hai sbagliato") game.Tick();  // the 301st tick arrives while the box is open
  };
  Press("300");
  game.DropOnNotDivisible();
  EXPECT_EQ(terminator.ends, 1);
  EXPECT_EQ(game.State().score, 4) << "the -3 of the interrupted drop never ran";
  const auto explosion = [](const std::string& call) {
    return call.find("esplosi.wav") != std::string::npos;
  };
  EXPECT_EQ(std::count_if(log.begin(), log.end(), explosion), 0) << "nor its sound";
  EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), "4\r\n");
  game.Tick();
  game.ExitGame();
  EXPECT_EQ(terminator.ends, 1) << "nothing runs once the program has ended";
}

TEST_F(ExitTest, TheCloseButtonEndsAtOnceWithoutStoringAnything) {
  StoreRecord("2\r\n", "Luca\r\n");
  Start();
  PlayTo(5);
  dialogs.whileOpen = [this](const std::string&) { game.EndNow(); };
  Press("302");
  game.DropOnDivisible();
  EXPECT_EQ(game.State().score, 5);
  EXPECT_EQ(terminator.ends, 1);
  EXPECT_EQ(Count("box:Ciao a presto. Ore 300|0|Data 12/12/2026"), 0);
  EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), "2\r\n");
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "Luca\r\n");
}

struct StrayMoveCase {
  const char* name;
  const char* box;          // the start of the prompt of the exit box during which the player acts
  const char* storedScore;  // the record before the game
  bool blockScoreFile;      // the score file is a folder by the exit: the record error box opens
};

class StrayMoveTest : public ExitTest, public ::testing::WithParamInterface<StrayMoveCase> {};

// A release or a key that reaches the lists while an exit box is open (a drag that kept the capture, a
// key held through the farewell) must change neither the score nor what is stored.
TEST_P(StrayMoveTest, NoMoveIsJudgedOnceTheExitHasBegun) {
  const StrayMoveCase& row = GetParam();
  StoreRecord(row.storedScore, "Luca\r\n");
  Start();
  PlayTo(2);
  if (row.blockScoreFile) {
    std::filesystem::remove(RecordFile("aparidrop.txt"));
    std::filesystem::create_directory(RecordFile("aparidrop.txt"));
  }
  bool reached = false;
  dialogs.whileOpen = [&](const std::string& prompt) {
    if (prompt.rfind(row.box, 0) != 0) return;
    reached = true;
    game.DropOnDivisible();
    game.DropOnNotDivisible();
    for (const NumberKey key : {NumberKey::Right, NumberKey::Left, NumberKey::Down, NumberKey::Enter}) {
      game.PressKey(key, 8);
    }
    game.BeginNumberDrag(0);
    game.DropOnNotDivisible();
  };
  Press("300");  // the drag began before the exit, and its release comes during a box
  game.ExitGame();
  ASSERT_TRUE(reached) << "the box " << row.box << " never opened";
  EXPECT_EQ(game.State().score, 2);
  EXPECT_EQ(game.State().scoreText, "2");
  EXPECT_EQ(game.State().divisible.size() + game.State().notDivisible.size(), 2U);
  const auto played = [](const std::string& call) { return call.rfind("sound:", 0) == 0; };
  EXPECT_EQ(std::count_if(log.begin(), log.end(), played), 0);
  EXPECT_EQ(Count("box:Hai sbagliato|16|Hai perso 3 punti"), 0);
  EXPECT_EQ(terminator.ends, 1);
  if (!row.blockScoreFile) {
    EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")),
              std::string(row.storedScore) == "9\r\n" ? "9\r\n" : "2\r\n");
  }
}

// "Nuovi numeri" shows once the list is empty, and a click can reach it while an exit box is open (a
// release over the button that held the capture): no batch is dealt once the exit has begun.
TEST_P(StrayMoveTest, NuoviNumeriDealsNothingOnceTheExitHasBegun) {
  const StrayMoveCase& row = GetParam();
  StoreRecord(row.storedScore, "Luca\r\n");
  Start();
  while (!game.State().numbers.empty()) {
    const std::string first = game.State().numbers.front();
    Press(first);
    game.PressKey(std::stoi(first) % 3 == 0 ? NumberKey::Right : NumberKey::Left, 8);
  }
  game.Tick();
  ASSERT_TRUE(game.State().newNumbersOffered);
  if (row.blockScoreFile) {
    std::filesystem::remove(RecordFile("aparidrop.txt"));
    std::filesystem::create_directory(RecordFile("aparidrop.txt"));
  }
  bool reached = false;
  dialogs.whileOpen = [&](const std::string& prompt) {
    if (prompt.rfind(row.box, 0) != 0) return;
    reached = true;
    game.NewNumbers();
  };
  game.ExitGame();
  ASSERT_TRUE(reached) << "the box " << row.box << " never opened";
  EXPECT_TRUE(game.State().numbers.empty());
  EXPECT_TRUE(view.Items(ListId::Numbers).empty());
  EXPECT_TRUE(game.State().newNumbersOffered);
  EXPECT_EQ(terminator.ends, 1);
}

INSTANTIATE_TEST_SUITE_P(
    ExitBoxes, StrayMoveTest,
    ::testing::Values(StrayMoveCase{"during_the_farewell", "Ciao a presto", "9\r\n", false},
                      StrayMoveCase{"during_the_congratulation", "Ok ho registrato", "1\r\n", false},
                      StrayMoveCase{"during_the_record_error_box", "Non riesco a salvare", "1\r\n", true}),
    CaseName());

struct WriteFailureCase {
  const char* name;
  const char* blocked;  // the record file that turns into a folder during the game
};

class WriteFailureTest : public ExitTest, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailureTest, SaysSoInItalianKeepsTheOldRecordAndStillEnds) {
  StoreRecord("2\r\n", "Luca\r\n");
  Start();
  PlayTo(5);
  const std::string blocked = RecordFile(GetParam().blocked);
  std::filesystem::remove(blocked);
  std::filesystem::create_directory(blocked);
  game.ExitGame();
  ASSERT_EQ(log.size(), 3U);
  EXPECT_EQ(log[1], "box:Non riesco a salvare il tuo record nel file " + folders.recordFolder +
                        static_cast<char>(std::filesystem::path::preferred_separator) + GetParam().blocked +
                        ": al suo posto c'è una cartella.\nIl record di prima resta com'era.|16|Vellatro");
  EXPECT_EQ(log[2], "end");
  for (const char* file : {"aparidrop.txt", "paridrop.txt"}) {
    if (RecordFile(file) != blocked) {
      EXPECT_EQ(Bytes(RecordFile(file)), std::string(file)[0] == 'a' ? "2\r\n" : "Luca\r\n") << file;
    }
  }
}

// When the name cannot be written the score already written goes back, so the pair never mixes two games.
INSTANTIATE_TEST_SUITE_P(Blocked, WriteFailureTest,
                         ::testing::Values(WriteFailureCase{"score_file", "aparidrop.txt"},
                                           WriteFailureCase{"name_file", "paridrop.txt"}),
                         CaseName());

}  // namespace
}  // namespace vellatro::testing
