// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

// Which of the two drop methods a case calls.
enum class Target { Divisible, NotDivisible };

struct DropCase {
  const char* name;
  const char* number;
  Target target;
  const char* scoreText;
  Log expected;  // every service call the drop makes, in order
};

const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));
// The sound paths join the appFolder that JudgesTheCurrentNumber sets with the system's separator,
// so the expected log matches on any platform.
const std::string kLaser = "sound:/opt/vellatro" + kSeparator + "laser.wav";
const std::string kExplosion = "sound:/opt/vellatro" + kSeparator + "esplosi.wav";
const std::string kWrongBox = "box:Hai sbagliato|16|Hai perso 3 punti";

class DropTest : public GameFixture, public ::testing::WithParamInterface<DropCase> {
 protected:
  void Drop(Target target) {
    if (target == Target::Divisible) {
      game.DropOnDivisible();
    } else {
      game.DropOnNotDivisible();
    }
  }
};

TEST_P(DropTest, JudgesTheCurrentNumber) {
  folders.appFolder = "/opt/vellatro";
  Start();
  const auto before = game.State().numbers;
  // Press makes the number current; the drop then judges that one.
  Press(GetParam().number);
  Drop(GetParam().target);
  EXPECT_EQ(log, GetParam().expected);
  EXPECT_EQ(view.Text(TextId::Score), GetParam().scoreText);
  // Starting from 0, a right drop shows 1 and a wrong one -3, so the score text alone tells which
  // kind each case is.
  const bool right = std::string(GetParam().scoreText) == "1";
  const auto& target =
      GetParam().target == Target::Divisible ? game.State().divisible : game.State().notDivisible;
  const auto stays = std::find(game.State().numbers.begin(), game.State().numbers.end(), GetParam().number);
  if (right) {
    // A right drop moves the number into the target list, which was empty before, and leaves no
    // current number.
    EXPECT_EQ(target, std::vector<std::string>{GetParam().number});
    EXPECT_EQ(game.State().numbers.size(), before.size() - 1);
    EXPECT_EQ(game.State().currentNumber, -1) << "the moved item was the current one";
  } else {
    EXPECT_TRUE(target.empty());
    // A wrong drop leaves the list exactly as it was, in the same order.
    EXPECT_EQ(game.State().numbers, before) << "a wrong drop leaves the number where it was";
    EXPECT_NE(stays, game.State().numbers.end());
  }
  EXPECT_EQ(view.Items(ListId::Numbers), game.State().numbers);
}

// A wrong drop on the right-hand list starts the explosion before its box; on the left, after it.
INSTANTIATE_TEST_SUITE_P(
    Drops, DropTest,
    ::testing::Values(
        DropCase{"300_onto_divisible", "300", Target::Divisible, "1", {kLaser}},
        DropCase{"302_onto_divisible", "302", Target::Divisible, "-3", {kExplosion, kWrongBox}},
        DropCase{"205_onto_not_divisible", "205", Target::NotDivisible, "1", {kLaser}},
        DropCase{"200_onto_not_divisible", "200", Target::NotDivisible, "1", {kLaser}},
        DropCase{"210_onto_not_divisible", "210", Target::NotDivisible, "-3", {kWrongBox, kExplosion}}),
    CaseName());

TEST_F(DropTest, TheNotDivisibleListKeepsTextOrderAndTheDivisibleListArrivalOrder) {
  Start();
  // None of these four is a multiple of 3, so each drop is right.
  for (const char* n : {"400", "205", "386", "28"}) {
    Press(n);
    game.DropOnNotDivisible();
  }
  // All three are multiples of 3.
  for (const char* n : {"408", "210", "300"}) {
    Press(n);
    game.DropOnDivisible();
  }
  // Text order puts "28" between "205" and "386", while the divisible list stays as the numbers
  // were dropped: 408, 210, 300.
  EXPECT_EQ(game.State().notDivisible, (std::vector<std::string>{"205", "28", "386", "400"}));
  EXPECT_EQ(view.Items(ListId::NotDivisible), game.State().notDivisible);
  EXPECT_EQ(game.State().divisible, (std::vector<std::string>{"408", "210", "300"}));
  EXPECT_EQ(view.Items(ListId::Divisible), game.State().divisible);
  // Seven right drops at one point each.
  EXPECT_EQ(view.Text(TextId::Score), "7");
}

TEST_F(DropTest, ScoreGoesNegativeAndBackWithASign) {
  Start();
  // 302 is not a multiple of 3, so the score goes to -3; then 300 adds one, giving -2, shown with
  // its minus sign.
  Press("302");
  game.DropOnDivisible();
  EXPECT_EQ(view.Text(TextId::Score), "-3");
  Press("300");
  game.DropOnDivisible();
  EXPECT_EQ(view.Text(TextId::Score), "-2");
}

TEST_F(DropTest, ADropWithNoCurrentNumberDoesNothing) {
  Start();
  const auto before = game.State().numbers;
  // No Press came first, so there is no current number: both drops make no service call and leave
  // the score at 0.
  game.DropOnDivisible();
  game.DropOnNotDivisible();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(game.State().numbers, before);
  EXPECT_EQ(view.Text(TextId::Score), "0");
}

TEST_F(DropTest, APressOnNoItemKeepsTheCurrentOneAndAfterAMoveDealsABatch) {
  Start();
  Press("302");
  // A press on index -1, on no item, keeps 302 current, so the drag may start and the drop that
  // follows moves it.
  EXPECT_TRUE(game.BeginNumberDrag(-1)) << "the current item stays current";
  game.DropOnNotDivisible();
  const std::size_t before = game.State().numbers.size();
  // After the move there is no current item: the same press starts no drag and deals a batch
  // instead, so the list grows.
  EXPECT_FALSE(game.BeginNumberDrag(-1)) << "the moved number left no current item";
  EXPECT_GT(game.State().numbers.size(), before);
}

TEST_F(DropTest, APressOnTheEmptyListDealsANewBatch) {
  Start();
  // Empties the list by dropping each first number where it belongs by divisibility by 3, so every
  // drop is right.
  while (!game.State().numbers.empty()) {
    const std::string first = game.State().numbers.front();
    Press(first);
    if (std::stoi(first) % 3 == 0) {
      game.DropOnDivisible();
    } else {
      game.DropOnNotDivisible();
    }
  }
  // The assert that follows needs Nuovi numeri to be shown after this tick.
  game.Tick();
  ASSERT_TRUE(view.newNumbersShown);
  // A press on the empty list starts no drag, but deals a batch and hides Nuovi numeri.
  EXPECT_FALSE(game.BeginNumberDrag(-1));
  EXPECT_FALSE(game.State().numbers.empty());
  EXPECT_FALSE(view.newNumbersShown);
  EXPECT_EQ(view.Items(ListId::Numbers), game.State().numbers);
}

TEST_F(DropTest, TheDragImageIsTheHandWhicheverNumber) {
  Start();
  // Indices 0, 5 and 17 all give drag image 0.
  for (int i : {0, 5, 17}) {
    ASSERT_TRUE(game.BeginNumberDrag(i));
    EXPECT_EQ(game.State().dragIconIndex, 0);
  }
}

}  // namespace
}  // namespace vellatro::testing
