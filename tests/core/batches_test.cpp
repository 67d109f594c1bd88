// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/support/case_name.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

// One pair of draws and what it must yield; the first draw feeds the limit and the second the
// step, as the cases show: {0.0, 0.99999994} gives limit 30 and step 7 (7 × 0.99999994 + 1 is
// 7.99999958, kept as 7).
struct BatchCase {
  const char* name;
  float limitDraw;  // 100 r + 30
  float stepDraw;   // 7 r + 1
  int limit;
  int step;
  std::size_t size;
};

class BatchTest : public GameFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchTest, DealsTheThreeFixedRunsAndTheDrawnMultiples) {
  random.draws = {GetParam().limitDraw, GetParam().stepDraw};
  game.NewNumbers();
  const auto& numbers = game.State().numbers;
  EXPECT_EQ(game.State().batchLimit, GetParam().limit);
  EXPECT_EQ(game.State().batchStep, GetParam().step);
  ASSERT_EQ(numbers.size(), GetParam().size);
  // The numbers are strings, so sorted here means text order, not numeric order.
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "the list keeps text order";
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size()) << "no duplicates";
  std::set<int> values;
  for (const auto& text : numbers) values.insert(std::stoi(text));
  // These values are present whatever the draws, while 301, between 300 and 302, never is.
  for (const int always : {500, 400, 302, 200, 300}) EXPECT_TRUE(values.count(always)) << always;
  EXPECT_FALSE(values.count(301));
  // The smallest value is the step itself: with step 7 the list begins at 7.
  EXPECT_EQ(*values.begin(), GetParam().step);
  EXPECT_EQ(view.Items(ListId::Numbers), numbers) << "the window shows the same list";
}

// The extremes of both draws: the batch's size is fixed by them alone.
INSTANTIATE_TEST_SUITE_P(Extremes, BatchTest,
                         ::testing::Values(BatchCase{"step1_limit129", 0.99999994F, 0.0F, 129, 1, 265},
                                           BatchCase{"step7_limit30", 0.0F, 0.99999994F, 30, 7, 55},
                                           BatchCase{"step1_limit30", 0.0F, 0.0F, 30, 1, 166},
                                           BatchCase{"step7_limit129", 0.99999994F, 0.99999994F, 129, 7, 69}),
                         CaseName());

TEST_F(BatchTest, SortsAsTextSoAPrefixComesFirst) {
  // Limit 129 and step 1 give numbers of one to three digits, so text order shows: "105" precedes
  // "11" because '0' sorts before '1', and "1" comes first of all.
  random.draws = {0.99999994F, 0.0F};
  game.NewNumbers();
  const auto& numbers = game.State().numbers;
  const auto at = [&](const char* text) {
    const auto found = std::find(numbers.begin(), numbers.end(), text);
    EXPECT_NE(found, numbers.end()) << text;
    return found - numbers.begin();
  };
  EXPECT_LT(at("105"), at("11"));
  EXPECT_LT(at("30"), at("300"));
  EXPECT_LT(at("300"), at("31"));
  EXPECT_EQ(numbers.front(), "1");
}

TEST_F(BatchTest, ABatchIsAddedToWhatTheListHoldsAndHidesNuoviNumeri) {
  Start();
  const std::size_t before = game.State().numbers.size();
  // Draws for limit 30 and step 7, the batch of 55 from the Extremes table, added on top of what
  // Start() dealt.
  random.draws = {0.0F, 0.99999994F};
  game.NewNumbers();
  EXPECT_EQ(game.State().numbers.size(), before + 55);
  // Dealing a batch withdraws the Nuovi numeri offer, both in the state and in the window.
  EXPECT_FALSE(game.State().newNumbersOffered);
  EXPECT_FALSE(view.newNumbersShown);
}

}  // namespace
}  // namespace vellatro::testing
