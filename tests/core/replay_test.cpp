// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

// A window that builds its controls late sees nothing until then; the replay must leave it showing exactly
// what a window that followed every change shows.
class ReplayTest : public GameFixture {
 protected:
  static void ExpectSameWindow(RecordingView& late, RecordingView& live) {
    for (const ListId list : {ListId::Numbers, ListId::Divisible, ListId::NotDivisible}) {
      EXPECT_EQ(late.Items(list), live.Items(list)) << static_cast<int>(list);
    }
    for (int id = 0; id < kTextCount; ++id) {
      EXPECT_EQ(late.Text(TextId(id)), live.Text(TextId(id))) << id;
    }
    EXPECT_EQ(late.current, live.current);
    EXPECT_EQ(late.newNumbersShown, live.newNumbersShown);
    EXPECT_EQ(late.icons, live.icons);
    EXPECT_EQ(late.centred, live.centred);
    EXPECT_EQ(late.iconsTookBackground, live.iconsTookBackground);
  }
};

TEST_F(ReplayTest, BeforeStartUpAWindowShowsItsFirstTexts) {
  RecordingView late;
  Replay(game.State(), late);
  ExpectSameWindow(late, view);
  EXPECT_EQ(late.Text(TextId::RecordHolder), "nome");
  EXPECT_EQ(late.Text(TextId::Clock), "Label1");
  EXPECT_FALSE(late.centred);
}

TEST_F(ReplayTest, MidGameAWindowCatchesUpWithMovesClockIconsAndTheOffer) {
  StoreRecord("7\r\n", "Bea\r\n");
  random.draws = {0.0F, 0.99F};  // batch limit 30, step 7
  Start();
  Press("300");
  game.DropOnDivisible();
  Press("302");
  game.DropOnNotDivisible();
  Press("205");  // stays current: the window must show it highlighted
  game.Tick();
  random.draws = {0.0F, 0.5F};  // this tick flashes butterfly 5
  game.Tick();
  ASSERT_TRUE(view.icons[5]);

  RecordingView late;
  Replay(game.State(), late);
  ExpectSameWindow(late, view);
  EXPECT_TRUE(late.centred);
  EXPECT_TRUE(late.iconsTookBackground);
}

TEST_F(ReplayTest, AnEmptiedListReplaysWithNewNumbersOffered) {
  Start();
  while (!game.State().numbers.empty()) {
    ASSERT_TRUE(game.BeginNumberDrag(0));
    if (LeadingNumber(game.State().numbers[0]) % 3 == 0) {
      game.DropOnDivisible();
    } else {
      game.DropOnNotDivisible();
    }
  }
  game.Tick();
  ASSERT_TRUE(view.newNumbersShown);
  RecordingView late;
  Replay(game.State(), late);
  ExpectSameWindow(late, view);
}

}  // namespace
}  // namespace vellatro::testing
