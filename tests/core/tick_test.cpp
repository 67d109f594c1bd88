// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>

#include "platform/standard/standard_random.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

class TickTest : public GameFixture {
 protected:
  // Drags the first number and drops it on the list matching its divisibility by 3. Each drop is
  // right and removes that number, so the loop ends with an empty list.
  void EmptyTheNumberList() {
    while (!game.State().numbers.empty()) {
      ASSERT_TRUE(game.BeginNumberDrag(0));
      const bool divisible = std::stoi(game.State().numbers.front()) % 3 == 0;
      if (divisible) {
        game.DropOnDivisible();
      } else {
        game.DropOnNotDivisible();
      }
    }
  }
};

TEST_F(TickTest, OffersNewNumbersOnlyWhenTheListIsEmptyAndNeverWithdrawsTheOffer) {
  Start();
  game.Tick();
  EXPECT_FALSE(view.newNumbersShown);
  EmptyTheNumberList();
  EXPECT_FALSE(view.newNumbersShown) << "only a tick offers new numbers";
  game.Tick();
  EXPECT_TRUE(view.newNumbersShown);
  // Draws for the batch that the next call deals.
  random.draws = {0.0F, 0.0F};
  // With the list empty, starting a drag returns false and deals a new batch instead, which takes
  // the offer down.
  ASSERT_FALSE(game.BeginNumberDrag(0)) << "no current item: a new batch";
  EXPECT_FALSE(view.newNumbersShown);
}

TEST_F(TickTest, AnIconShowsForOneTickWhenTheDrawIsZeroOrOne) {
  Start();
  random.draws = {1.0F / 30.0F, 0.5F};  // iconDraw 1, then icon floor(9 * 0.5) + 1 = 5
  game.Tick();
  EXPECT_EQ(log.front(), "reseed:1234") << "re-seeded from the timer's own value first";
  EXPECT_EQ(log[1], "reseed:11") << "then from shownIcon after the hiding loop";
  EXPECT_EQ(game.State().shownIcon, 5);
  EXPECT_TRUE(view.icons[5]);
  // 2/30 gives iconDraw 2, which shows no icon.
  random.draws = {2.0F / 30.0F};
  game.Tick();
  EXPECT_FALSE(view.icons[5]) << "hidden again at the next tick";
  EXPECT_EQ(game.State().shownIcon, 11);
}

TEST_F(TickTest, OverManyTicksAboutOneInFifteenShowsAnIconOneToNine) {
  StandardRandom real;
  Game realGame(Services{dialogs, sound, real, timer, calendar, folders, terminator, files}, view);
  dialogs.typedName = "Ada";
  realGame.StartGame();
  std::array<int, kIconCount> shown{};
  constexpr int kTicks = 30000;
  int withIcon = 0;
  for (int i = 0; i < kTicks; ++i) {
    // Keep the clock away from zero: only the icons matter here.
    if (realGame.State().remainingSeconds < 5) realGame.StartCountdown();
    realGame.Tick();
    // Index 0 is left out of the count. The assert below then allows at most one icon at a time.
    const int visible = static_cast<int>(std::count(view.icons.begin() + 1, view.icons.end(), true));
    ASSERT_LE(visible, 1);
    if (visible == 1) {
      ++withIcon;
      ++shown[static_cast<std::size_t>(realGame.State().shownIcon)];
    }
  }
  // 2 in 30 expected: 2000 of 30000, with a margin of about five standard deviations.
  EXPECT_NEAR(withIcon, kTicks / 15.0, 220);
  EXPECT_EQ(shown[0] + shown[10], 0) << "the hand and icon 10 are never chosen";
  // About 2000 icons spread over 9 choices is some 222 each. Requiring more than 100 for each of 1
  // to 9 catches an icon that is never picked.
  for (int icon = 1; icon <= 9; ++icon) EXPECT_GT(shown[static_cast<std::size_t>(icon)], 100) << icon;
}

TEST_F(TickTest, AQuietTickRedrawsOnlyTheClock) {
  Start();
  // 0.5 shows no icon, so the tick only hides icons that were already hidden.
  random.draws = {0.5F};
  const int changesBefore = view.iconChanges;
  game.Tick();
  EXPECT_EQ(view.iconChanges, changesBefore) << "hiding hidden icons is no change";
}

}  // namespace
}  // namespace vellatro::testing
