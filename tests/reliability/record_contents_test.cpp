// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include "tests/reliability/whole_game.h"
#include "tests/support/case_name.h"

namespace vellatro::testing {
namespace {

std::string AllByteValues() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

struct HolderCase {
  const char* name;
  std::string nameFile;  // beside a score file holding 4
};

// A failing case is named by its row, not dumped as bytes.
void PrintTo(const HolderCase& row, std::ostream* out) { *out << row.name; }

class HolderFileTest : public WholeGameFixture, public ::testing::WithParamInterface<HolderCase> {};

// Whatever the name file holds, it is shown as it is, a worse game leaves it byte for byte, and a better
// game replaces the pair whole.
TEST_P(HolderFileTest, IsShownKeptByAWorseGameAndReplacedByABetterOne) {
  const std::string& held = GetParam().nameFile;
  StoreRecord("4\r\n", held);
  Start("Ada");
  EXPECT_EQ(BoxStartingWith("Non riesco"), "");
  EXPECT_EQ(view.Text(TextId::RecordHolder), held);
  PlayTo(3);
  game.ExitGame();
  EXPECT_EQ(BoxStartingWith("Ok ho registrato"), "");
  EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), "4\r\n");
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), held);

  Game& next = StartNextRun("Bea");
  EXPECT_EQ(NextView().Text(TextId::RecordHolder), held);
  PlayTo(next, 5);
  next.ExitGame();
  EXPECT_NE(BoxStartingWith("Ok ho registrato"), "");
  EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), "5\r\n");
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "Bea\r\n");
}

INSTANTIATE_TEST_SUITE_P(Held, HolderFileTest,
                         ::testing::Values(HolderCase{"empty", ""}, HolderCase{"without_line_ending", "Luca"},
                                           HolderCase{"only_a_line_ending", "\r\n"},
                                           HolderCase{"every_byte_value", AllByteValues()},
                                           HolderCase{"invalid_utf8",
                                                      "Lu\xC3\x28\xFF\xFE"
                                                      "ca\r\n"},
                                           HolderCase{"line_of_10000_characters",
                                                      std::string(10000, 'L') + "\r\n"},
                                           HolderCase{"two_lines", "Luca\r\nBea\r\n"}),
                         CaseName());

}  // namespace
}  // namespace vellatro::testing
