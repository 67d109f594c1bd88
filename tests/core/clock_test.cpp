// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

class ClockTest : public GameFixture {};

TEST_F(ClockTest, StartCountdownEnablesTheTimerAndSetsFiveMinutes) {
  game.StartCountdown();
  EXPECT_TRUE(timer.enabled);
  // Five minutes is 300 seconds, shown as hours, minutes and seconds.
  EXPECT_EQ(game.State().clockText, "00:05:00");
  EXPECT_EQ(view.Text(TextId::Clock), "00:05:00");
  EXPECT_EQ(game.State().remainingSeconds, 300);
}

struct TickCase {
  const char* name;
  int ticksBefore;  // ticks from five minutes to the situation of the case
  const char* after;
  int remainingAfter;
};

class ClockTickTest : public GameFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(ClockTickTest, OneTickStepsTheClockBackOneSecond) {
  Start();
  // Walks the clock to the case's moment; the one tick after it is the one checked:
  // from_four_minutes takes 300 down to 240 (00:04:00), and the checked tick shows 00:03:59 with
  // 239 left.
  for (int i = 0; i < GetParam().ticksBefore; ++i) game.Tick();
  game.Tick();
  EXPECT_EQ(view.Text(TextId::Clock), GetParam().after);
  EXPECT_EQ(game.State().remainingSeconds, GetParam().remainingAfter);
  // Not even the tick that reaches 00:00:00 ends the game.
  EXPECT_EQ(terminator.ends, 0);
}

// The minute boundaries are where the clock would show 60 if seconds were not lowered in the same tick.
INSTANTIATE_TEST_SUITE_P(Clock, ClockTickTest,
                         ::testing::Values(TickCase{"from_five_minutes", 0, "00:04:59", 299},
                                           TickCase{"from_four_minutes", 60, "00:03:59", 239},
                                           TickCase{"from_one_minute", 240, "00:00:59", 59},
                                           TickCase{"from_one_second", 299, "00:00:00", 0}),
                         CaseName());

TEST_F(ClockTest, TheClockNeverShowsSixtySeconds) {
  Start();
  // These 300 ticks cover every second from 299 down to 0.
  for (int i = 0; i < 300; ++i) {
    game.Tick();
    EXPECT_EQ(view.Text(TextId::Clock).find(":60"), std::string::npos) << "after tick " << i + 1;
  }
}

TEST_F(ClockTest, The301stTickEndsTheGameAndNotBefore) {
  Start();
  // After 300 ticks the clock reads zero but the game still runs; only the next tick ends it.
  for (int i = 0; i < 300; ++i) game.Tick();
  EXPECT_EQ(terminator.ends, 0);
  EXPECT_EQ(view.Text(TextId::Clock), "00:00:00");
  game.Tick();
  EXPECT_EQ(terminator.ends, 1);
  // The farewell box gives the seconds left after "Ore", 0 here.
  EXPECT_NE(std::find(log.begin(), log.end(), "box:Ciao a presto. Ore 0|0|Data 12/12/2026"), log.end());
}

}  // namespace
}  // namespace vellatro::testing
