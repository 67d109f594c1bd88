// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include "tests/reliability/whole_game.h"
#include "tests/support/case_name.h"

namespace vellatro::testing {
namespace {

struct LeftCase {
  const char* name;
  std::string pending;  // the pending file's bytes; none when empty
  const char* score;    // the record files as the kill left them
  const char* holder;
  const char* shownScore;  // what start-up shows, and what the files then hold
  const char* shownHolder;
};

// A failing case is named by its row, not dumped as bytes.
void PrintTo(const LeftCase& row, std::ostream* out) { *out << row.name; }

class InterruptedWriteTest : public WholeGameFixture, public ::testing::WithParamInterface<LeftCase> {};

// The program was killed while storing a game (the old record 4 by Luca, the new 5 by Ada): the next
// start-up shows one whole game, never Ada's score beside Luca's name, and says nothing of it.
TEST_P(InterruptedWriteTest, TheNextStartShowsOneWholeGame) {
  StoreRecord(GetParam().score, GetParam().holder);
  if (!GetParam().pending.empty()) WriteBytes(RecordFile("record-in-scrittura.txt"), GetParam().pending);
  const std::string scrap = RecordFile(".aparidrop.txt.Xy12Zw");
  WriteBytes(scrap, "5\r");
  Start("Bea");
  EXPECT_EQ(BoxStartingWith("Non riesco"), "");
  EXPECT_EQ(view.Text(TextId::RecordScore), GetParam().shownScore);
  EXPECT_EQ(view.Text(TextId::RecordHolder), GetParam().shownHolder);
  EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), GetParam().shownScore);
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), GetParam().shownHolder);
  EXPECT_FALSE(fs::exists(RecordFile("record-in-scrittura.txt")));
  // A kill inside a file's write leaves its temporary file; another copy of the game may be writing that
  // very file, so start-up leaves such scraps alone, and they are never read as a record.
  EXPECT_EQ(Bytes(scrap), "5\r");
}

INSTANTIATE_TEST_SUITE_P(
    Left, InterruptedWriteTest,
    ::testing::Values(
        LeftCase{"inside_a_temporary_file", "", "4\r\n", "Luca\r\n", "4\r\n", "Luca\r\n"},
        LeftCase{"after_the_pending_file", "5\r\nAda\r\n", "4\r\n", "Luca\r\n", "5\r\n", "Ada\r\n"},
        LeftCase{"between_the_two_files", "5\r\nAda\r\n", "5\r\n", "Luca\r\n", "5\r\n", "Ada\r\n"},
        LeftCase{"before_removing_the_pending_file", "5\r\nAda\r\n", "5\r\n", "Ada\r\n", "5\r\n", "Ada\r\n"},
        LeftCase{"pending_file_cut_short", "5\r\nAd", "4\r\n", "Luca\r\n", "4\r\n", "Luca\r\n"},
        LeftCase{"pending_file_of_three_lines", "5\r\nAda\r\nBea\r\n", "4\r\n", "Luca\r\n", "4\r\n",
                 "Luca\r\n"},
        LeftCase{"pending_file_with_a_lone_line_feed", "5\r\nA\nda\r\n", "4\r\n", "Luca\r\n", "4\r\n",
                 "Luca\r\n"}),
    CaseName());

}  // namespace
}  // namespace vellatro::testing
