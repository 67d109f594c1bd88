// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include "tests/reliability/whole_game.h"
#include "tests/support/case_name.h"

namespace vellatro::testing {
namespace {

std::string Times(int count, const std::string& text) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

struct NameCase {
  const char* name;
  std::string typed;
  std::string kept;  // greeted, shown, stored and read back
};

// A failing case is named by its row, not dumped as bytes.
void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

class NameRoundTripTest : public WholeGameFixture, public ::testing::WithParamInterface<NameCase> {};

// Whatever is typed or pasted, the name file stays one line that the next start-up reads back as it was
// stored, and so does the record: nothing the player types can spoil it.
TEST_P(NameRoundTripTest, TheNameIsGreetedStoredOnOneLineAndReadBack) {
  const std::string& kept = GetParam().kept;
  dialogs.typedName = GetParam().typed;
  game.StartGame();
  EXPECT_EQ(BoxStartingWith(" "), "box: " + kept + " vediamo se sei un vero campione  |0|Vellatro");
  EXPECT_EQ(game.State().playerName, kept);
  EXPECT_EQ(view.Text(TextId::PlayerName), kept);
  game.ExitGame();
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), kept + "\r\n");

  StartNextRun("Bea");
  RecordingView& next = NextView();
  EXPECT_EQ(BoxStartingWith("Non riesco"), "");
  EXPECT_EQ(next.Text(TextId::RecordHolder), kept + "\r\n");
  EXPECT_EQ(next.Text(TextId::RecordScore), "0\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Typed, NameRoundTripTest,
    ::testing::Values(
        NameCase{"empty", "", ""}, NameCase{"only_spaces", "   ", "   "},
        NameCase{"ten_thousand_characters", Times(10000, "è"), Times(10000, "è")},
        NameCase{"more_than_a_record_file_holds_cut_at_a_whole_character", Times(30000, "€"),
                 Times(21844, "€")},
        NameCase{"emoji_with_skin_tone", "Ada \xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                 "Ada \xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        NameCase{"right_to_left", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
                 "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
        NameCase{"tabs", "\tAda\tBob\t", "AdaBob"},
        NameCase{"line_breaks", "Ada\r\nBob\nCarla\rDe", "AdaBobCarlaDe"},
        NameCase{"other_control_characters",
                 std::string("A\0B\x1b[1mC\x7f\xC2\x85", 11) + "D\xE2\x80\xA8" + "E\xE2\x80\xA9", "AB[1mCDE"},
        NameCase{"invalid_utf8",
                 "Ad\xFF"
                 "a\xC3",
                 "Ada"}),
    CaseName());

}  // namespace
}  // namespace vellatro::testing
