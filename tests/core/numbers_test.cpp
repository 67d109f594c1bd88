// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include <gtest/gtest.h>

#include "records/record_store.h"
#include "tests/support/case_name.h"

namespace vellatro {
using testing::CaseName;
namespace {

// TwoDigits pads to at least two digits and keeps wider values whole, as 120 shows.
TEST(NumberTextTest, WritesDecimalWithMinusForNegatives) {
  EXPECT_EQ(NumberText(-3), "-3");
  EXPECT_EQ(NumberText(15), "15");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(TwoDigits(5), "05");
  EXPECT_EQ(TwoDigits(59), "59");
  EXPECT_EQ(TwoDigits(120), "120");
}

// LeadingNumber skips leading spaces, reads an optional sign and stops at the first character that
// cannot continue a number. It rounds any fraction and gives 0 when the text does not start with a
// number.
TEST(LeadingNumberTest, ReadsTheNumberAtTheStartOfAText) {
  EXPECT_EQ(LeadingNumber("300"), 300);
  EXPECT_EQ(LeadingNumber("  -42abc"), -42);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("x12"), 0);
  EXPECT_EQ(LeadingNumber("2.5"), 2);  // half to even
  EXPECT_EQ(LeadingNumber("3.5"), 4);
  // A value too large for int is clamped to its maximum instead of wrapping.
  EXPECT_EQ(LeadingNumber("99999999999"), 2147483647);
}

// holdsNumber says whether StoredScore must find a score. value is checked only when it does.
struct StoredCase {
  const char* name;
  std::string fileText;
  bool holdsNumber;
  long long value;
};

class StoredScoreTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredScoreTest, OnlyAWholeNumberIsAStoredScore) {
  const auto score = StoredScore(GetParam().fileText);
  // Asserted first, so the dereference below never touches an empty optional.
  ASSERT_EQ(score.has_value(), GetParam().holdsNumber);
  if (score) {
    EXPECT_EQ(*score, GetParam().value);
  }
}

// A score file holds one whole number, with or without a trailing line ending. A bare line ending,
// anything after the digits, non-text bytes or a value beyond the 64-bit range gives no score.
INSTANTIATE_TEST_SUITE_P(Record, StoredScoreTest,
                         ::testing::Values(StoredCase{"empty_file", "", false, 0},
                                           StoredCase{"line_ending_only", "\r\n", false, 0},
                                           StoredCase{"twelve_with_crlf", "12\r\n", true, 12},
                                           StoredCase{"negative", "-3\r\n", true, -3},
                                           StoredCase{"no_line_ending", "7", true, 7},
                                           StoredCase{"text", "ciao\r\n", false, 0},
                                           StoredCase{"number_then_text", "12abc", false, 0},
                                           StoredCase{"beyond_64_bits", "99999999999999999999999", false, 0},
                                           StoredCase{"binary", std::string("\x01\xff\x00", 3), false, 0}),
                         CaseName());

struct NameCase {
  const char* name;
  std::string typed;
  std::string stored;
};

class CleanNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CleanNameTest, ControlCharactersAreRemovedAndTheRestKept) {
  EXPECT_EQ(CleanName(GetParam().typed), GetParam().stored);
}

// Control characters and invalid or overlong byte sequences are dropped, and everything else is
// kept. The length is capped at kMaxNameBytes and cut only between characters: kMaxNameBytes - 1
// letters plus a three-byte character would need kMaxNameBytes + 2 bytes, so the whole character
// goes.
INSTANTIATE_TEST_SUITE_P(
    Names, CleanNameTest,
    ::testing::Values(NameCase{"plain", "Ada", "Ada"}, NameCase{"empty", "", ""},
                      NameCase{"spaces_kept", "  ", "  "}, NameCase{"line_breaks", "Ada\r\nBob\n", "AdaBob"},
                      NameCase{"tab_and_bell", "A\tb\x07", "Ab"}, NameCase{"delete", "A\x7f", "A"},
                      NameCase{"accents_kept", "Nicolò", "Nicolò"},
                      NameCase{"emoji_kept", "Ada \xF0\x9F\x98\x80", "Ada \xF0\x9F\x98\x80"},
                      NameCase{"right_to_left_kept", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                               "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
                      NameCase{"c1_next_line",
                               "A\xC2\x85"
                               "B",
                               "AB"},
                      NameCase{"line_separator",
                               "A\xE2\x80\xA8"
                               "B",
                               "AB"},
                      NameCase{"invalid_utf8_dropped",
                               "A\xFF\xC3"
                               "B",
                               "AB"},
                      NameCase{"overlong_nul_dropped",
                               "A\xC0\x80"
                               "B",
                               "AB"},
                      NameCase{"nul_dropped", std::string("A\0B", 3), "AB"},
                      NameCase{"as_long_as_a_record_file_allows", std::string(kMaxNameBytes, 'a'),
                               std::string(kMaxNameBytes, 'a')},
                      NameCase{"cut_before_a_character_that_would_not_fit",
                               std::string(kMaxNameBytes - 1, 'a') + "\xE2\x82\xAC",
                               std::string(kMaxNameBytes - 1, 'a')}),
    CaseName());

// The bounds are those of a signed 16-bit value: 32767 + 1 stays 32767, and -32767 - 3 = -32770
// becomes -32768.
TEST(AddClampedTest, StaysInsideSixteenBits) {
  EXPECT_EQ(AddClamped(0, -3), -3);
  EXPECT_EQ(AddClamped(32767, 1), 32767);
  EXPECT_EQ(AddClamped(-32767, -3), -32768);
}

}  // namespace
}  // namespace vellatro
