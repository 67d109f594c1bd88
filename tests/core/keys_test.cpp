// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "tests/support/case_name.h"
#include "tests/support/game_fixture.h"

namespace vellatro::testing {
namespace {

using vellatro::testing::PrintTo;

// The log line a wrong-move box leaves. MoveTest counts it: one such line means a wrong move was
// judged, and none means a right one.
const std::string kWrongBox = "box:Hai sbagliato|16|Hai perso 3 punti";
// Page keys move by kRows - 1 rows. From index 20, PageDown lands on 27 and PageUp on 13.
constexpr int kRows = 8;  // rows the list shows at once

// The first batch with step 7 and bound 30, sorted as text: 14, 200, 205, 21, ... 493, 500, 7 (55 numbers).
class KeysTest : public GameFixture {
 protected:
  // Every test sets the same two draws before Start, so each gets the same 55-number batch and
  // cases can name numbers by text and by index. Start leaves no number current.
  void SetUp() override {
    random.draws = {0.0F, 0.99F};
    Start();
  }
  // Gives 54 for the full batch and resolves the -2 placeholder in the cases. On an empty list it
  // gives -1.
  int Last() const { return static_cast<int>(game.State().numbers.size()) - 1; }
};

// One row of ChoiceTest. A from of -1 skips BeginNumberDrag, so the key meets a list with no
// current number.
struct ChoiceCase {
  const char* name;
  int from;  // the current number before the key, -1 for none, -2 for the last
  NumberKey key;
  int to;  // -2 for the last
  // As the cases use it, the first flag marks a held modifier and the second a held key that
  // repeats. {} is a plain press.
  KeyStroke stroke = {};
};

class ChoiceTest : public KeysTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Keys choose the number the game judges: the window only shows the game's choice.
TEST_P(ChoiceTest, AKeyChoosesTheCurrentNumber) {
  const ChoiceCase& row = GetParam();
  if (row.from != -1) {
    // BeginNumberDrag is how a case makes its starting number current. The assert stops the case
    // if the game refuses that start.
    ASSERT_TRUE(game.BeginNumberDrag(row.from == -2 ? Last() : row.from));
  }
  // kRows is passed so that PageUp and PageDown know how far a page reaches.
  game.PressKey(row.key, kRows, row.stroke);
  // -2 is resolved after the key, against the list as it then stands. Choosing keys leave that
  // list at 55 numbers.
  const int expected = row.to == -2 ? Last() : row.to;
  EXPECT_EQ(game.State().currentNumber, expected);
  // The view must follow the game's choice, not make one of its own.
  EXPECT_EQ(view.current, expected);
  EXPECT_EQ(game.State().numbers.size(), 55U) << "choosing moves nothing";
  EXPECT_TRUE(log.empty()) << "choosing plays nothing and opens no box";
}

// From 20, PageDown gives 20 + 8 - 1 = 27. From 50 it would give 57, which is cut to the last
// index, 54. PageUp from 3 would give -4 and is cut to 0. A modifier blocks a choosing key, while
// a held key still repeats, unlike the arrows in IgnoredStrokeTest.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"first_down_chooses_the_first", -1, NumberKey::Down, 0},
        ChoiceCase{"first_up_chooses_the_first", -1, NumberKey::Up, 0},
        ChoiceCase{"first_home_chooses_the_first", -1, NumberKey::Home, 0},
        ChoiceCase{"first_page_up_chooses_the_first", -1, NumberKey::PageUp, 0},
        // As a list box with no caret does.
        ChoiceCase{"first_page_down_chooses_a_page_below_the_first", -1, NumberKey::PageDown, kRows - 1},
        ChoiceCase{"first_end_chooses_the_last", -1, NumberKey::End, -2},
        ChoiceCase{"shift_down_does_nothing", 20, NumberKey::Down, 20, {true, false}},
        ChoiceCase{"ctrl_end_does_nothing", 20, NumberKey::End, 20, {true, false}},
        ChoiceCase{"modified_first_key_chooses_nothing", -1, NumberKey::Home, -1, {true, false}},
        ChoiceCase{"a_held_down_repeats", 20, NumberKey::Down, 21, {false, true}},
        ChoiceCase{"a_held_page_down_repeats", 20, NumberKey::PageDown, 27, {false, true}},
        ChoiceCase{"down_in_the_middle", 20, NumberKey::Down, 21},
        ChoiceCase{"up_in_the_middle", 20, NumberKey::Up, 19},
        ChoiceCase{"up_at_the_top_stays", 0, NumberKey::Up, 0},
        ChoiceCase{"down_at_the_end_stays", -2, NumberKey::Down, -2},
        ChoiceCase{"home", 20, NumberKey::Home, 0}, ChoiceCase{"end", 20, NumberKey::End, -2},
        ChoiceCase{"page_down_by_a_page_less_a_row", 20, NumberKey::PageDown, 27},
        ChoiceCase{"page_up_by_a_page_less_a_row", 20, NumberKey::PageUp, 13},
        ChoiceCase{"page_up_near_the_top_stops_there", 3, NumberKey::PageUp, 0},
        ChoiceCase{"page_down_near_the_end_stops_there", 50, NumberKey::PageDown, -2},
        ChoiceCase{"enter_on_a_full_list_does_nothing", 20, NumberKey::Enter, 20},
        ChoiceCase{"space_on_a_full_list_does_nothing", 20, NumberKey::Space, 20}),
    CaseName());

// One judged move. number and nextCurrent are texts from the batch, and right says whether the key
// suits the number: Right files under divisible, Left under notDivisible.
struct MoveCase {
  const char* name;
  const char* number;
  NumberKey key;
  bool right;
  const char* nextCurrent;  // the current number afterwards
};

class MoveTest : public KeysTest, public ::testing::WithParamInterface<MoveCase> {};

// The arrows run the very routines a drop runs, and after a right move the next number is ready.
TEST_P(MoveTest, ArrowsJudgeTheCurrentNumberAsADrop) {
  const MoveCase& row = GetParam();
  // Press makes the named number current. Clearing the log afterwards leaves only the key's own
  // effects to check.
  Press(row.number);
  log.clear();
  game.PressKey(row.key, kRows);
  const auto& state = game.State();
  // From a score of 0, a right move gives 1 and opens no box. A wrong move gives -3 and opens
  // exactly one box.
  EXPECT_EQ(Count(kWrongBox), row.right ? 0 : 1);
  EXPECT_EQ(state.scoreText, row.right ? "1" : "-3");
  // The list the key aims at. A right move puts the number there once; a wrong move leaves it out.
  const auto& target = row.key == NumberKey::Right ? state.divisible : state.notDivisible;
  EXPECT_EQ(std::count(target.begin(), target.end(), row.number), row.right ? 1 : 0);
  // Guards the index below: while numbers remain, a move must leave one of them current.
  ASSERT_GE(state.currentNumber, 0);
  // After a right move, the number that took the removed one's place becomes current, or the new
  // last if the last was removed. After a wrong move the same number stays current.
  EXPECT_EQ(state.numbers[static_cast<std::size_t>(state.currentNumber)], row.nextCurrent);
  EXPECT_EQ(view.current, state.currentNumber);
}

// 14 and 7 are not divisible by 3, so Left is right for them; 330 is divisible, so Right is right
// for it. 316 is not divisible, so Right is wrong, and 330 with Left is wrong.
INSTANTIATE_TEST_SUITE_P(
    Keys, MoveTest,
    ::testing::Values(
        MoveCase{"right_at_the_top", "14", NumberKey::Left, true, "200"},
        MoveCase{"right_in_the_middle", "330", NumberKey::Right, true, "337"},
        MoveCase{"right_at_the_end_takes_the_new_last", "7", NumberKey::Left, true, "500"},
        MoveCase{"wrong_onto_divisible_keeps_the_number", "316", NumberKey::Right, false, "316"},
        MoveCase{"wrong_onto_not_divisible_keeps_the_number", "330", NumberKey::Left, false, "330"}),
    CaseName());

struct StrokeCase {
  const char* name;
  NumberKey key;
  KeyStroke stroke;
};

class IgnoredStrokeTest : public KeysTest, public ::testing::WithParamInterface<StrokeCase> {};

// A held arrow makes one move, not one per repeat; an arrow with a modifier is no move at all.
TEST_P(IgnoredStrokeTest, JudgesNothing) {
  // 330 is divisible by 3, so an unblocked Right would score. A score of 0 and 55 numbers show the
  // stroke was dropped before any judging.
  Press("330");
  log.clear();
  game.PressKey(GetParam().key, kRows, GetParam().stroke);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(game.State().scoreText, "0");
  EXPECT_EQ(game.State().numbers.size(), 55U);
}

INSTANTIATE_TEST_SUITE_P(Keys, IgnoredStrokeTest,
                         ::testing::Values(StrokeCase{"repeated_right", NumberKey::Right, {false, true}},
                                           StrokeCase{"repeated_left", NumberKey::Left, {false, true}},
                                           StrokeCase{"shift_right", NumberKey::Right, {true, false}},
                                           StrokeCase{"alt_left", NumberKey::Left, {true, false}}),
                         CaseName());

// Empties the list with right moves only, then sends Enter and Space as held repeats; a repeat
// must not deal a new batch.
TEST_F(KeysTest, ARepeatedEnterDealsNoBatch) {
  while (!game.State().numbers.empty()) {
    game.PressKey(NumberKey::Home, kRows);
    // Home makes index 0 current, then the arrow matching its divisibility by 3 removes it, so
    // each pass shortens the list by one.
    game.PressKey(LeadingNumber(game.State().numbers[0]) % 3 == 0 ? NumberKey::Right : NumberKey::Left,
                  kRows);
  }
  for (const NumberKey key : {NumberKey::Enter, NumberKey::Space}) game.PressKey(key, kRows, {false, true});
  EXPECT_TRUE(game.State().numbers.empty());
}

// SetUp leaves no number current, so both arrows have nothing to judge.
TEST_F(KeysTest, WithNoCurrentNumberTheArrowsJudgeNothing) {
  for (const NumberKey key : {NumberKey::Right, NumberKey::Left}) game.PressKey(key, kRows);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(game.State().scoreText, "0");
  EXPECT_EQ(game.State().numbers.size(), 55U);
}

TEST_F(KeysTest, OnAnEmptyListOnlyEnterAndSpaceDoSomethingAndTheyDealABatch) {
  while (!game.State().numbers.empty()) {
    game.PressKey(NumberKey::Home, kRows);
    game.PressKey(LeadingNumber(game.State().numbers[0]) % 3 == 0 ? NumberKey::Right : NumberKey::Left,
                  kRows);
  }
  // Once the list is empty, no number can be current.
  EXPECT_EQ(game.State().currentNumber, -1);
  // None of these keys may deal a batch or change the score on an empty list.
  for (const NumberKey key : {NumberKey::Up, NumberKey::Down, NumberKey::Home, NumberKey::End,
                              NumberKey::PageUp, NumberKey::PageDown, NumberKey::Right, NumberKey::Left}) {
    game.PressKey(key, kRows);
  }
  EXPECT_TRUE(game.State().numbers.empty());
  // 55 right moves at +1 each, starting from 0.
  EXPECT_EQ(game.State().scoreText, "55");
  // The same draws as SetUp, so Enter deals a full batch of 55 again.
  random.draws = {0.0F, 0.99F};
  game.PressKey(NumberKey::Enter, kRows);
  EXPECT_EQ(game.State().numbers.size(), 55U);
  // Space on the now full list must not add a second batch.
  const std::size_t one = game.State().numbers.size();
  game.PressKey(NumberKey::Space, kRows);
  EXPECT_EQ(game.State().numbers.size(), one) << "a full list takes no batch from Space";
}

TEST_F(KeysTest, AfterTheProgramHasEndedNoKeyDoesAnything) {
  Press("330");
  // The game ends with 330 current, so without the end an arrow would judge it.
  game.EndNow();
  log.clear();
  // A copy taken after the end, to compare against once every key has been pressed.
  const GameState before = game.State();
  for (const NumberKey key :
       {NumberKey::Up, NumberKey::Down, NumberKey::Home, NumberKey::End, NumberKey::PageUp,
        NumberKey::PageDown, NumberKey::Right, NumberKey::Left, NumberKey::Enter, NumberKey::Space}) {
    game.PressKey(key, kRows);
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(game.State().numbers, before.numbers);
  EXPECT_EQ(game.State().currentNumber, before.currentNumber);
  EXPECT_EQ(game.State().scoreText, before.scoreText);
}

struct SayCase {
  const char* name;
  std::string said;
  std::string expected;
};

// No game fixture is needed here: each text depends only on the arguments given.
class SayTest : public ::testing::TestWithParam<SayCase> {};

TEST_P(SayTest, AnnouncementsAgreeWithTheirNumber) { EXPECT_EQ(GetParam().said, GetParam().expected); }

// Only 1 and -1 take the singular "punto"; 0, 11 and -3 take "punti". The clock is spoken only at
// whole minutes and at 30 and 10 seconds, so 2:30 and 0:00 give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Texts, SayTest,
    ::testing::Values(SayCase{"right_one", RightMoveAnnouncement("1"), "Giusto, ora hai 1 punto"},
                      SayCase{"right_minus_one", RightMoveAnnouncement("-1"), "Giusto, ora hai -1 punto"},
                      SayCase{"right_zero", RightMoveAnnouncement("0"), "Giusto, ora hai 0 punti"},
                      SayCase{"right_eleven", RightMoveAnnouncement("11"), "Giusto, ora hai 11 punti"},
                      SayCase{"wrong_minus_three", WrongMoveAnnouncement("-3"), "Ora hai -3 punti"},
                      SayCase{"wrong_one", WrongMoveAnnouncement("1"), "Ora hai 1 punto"},
                      SayCase{"four_minutes", TimeLeftAnnouncement(0, 4, 0), "Mancano 4 minuti"},
                      SayCase{"one_minute", TimeLeftAnnouncement(0, 1, 0), "Manca 1 minuto"},
                      SayCase{"thirty_seconds", TimeLeftAnnouncement(0, 0, 30), "Mancano 30 secondi"},
                      SayCase{"ten_seconds", TimeLeftAnnouncement(0, 0, 10), "Mancano 10 secondi"},
                      SayCase{"not_a_whole_minute", TimeLeftAnnouncement(0, 2, 30), ""},
                      SayCase{"no_more_time", TimeLeftAnnouncement(0, 0, 0), ""}),
    CaseName());

TEST_F(KeysTest, TheClockIsAnnouncedAtEachMinuteAndAtThirtyAndTenSeconds) {
  // Starting from 300 seconds, 300 ticks reach 0, whose empty text adds no seventh announcement.
  for (int tick = 0; tick < 300; ++tick) game.Tick();
  const std::vector<std::string> expected = {"Mancano 4 minuti", "Mancano 3 minuti",   "Mancano 2 minuti",
                                             "Manca 1 minuto",   "Mancano 30 secondi", "Mancano 10 secondi"};
  EXPECT_EQ(view.announced, expected);
}

TEST_F(KeysTest, AWrongMoveIsAnnouncedOnlyOnceItsBoxIsClosed) {
  // 99 marks a callback that never ran. The callback overwrites it with how many announcements
  // exist while the box is open.
  std::size_t saidWhileOpen = 99;
  dialogs.whileOpen = [this, &saidWhileOpen](const std::string&) { saidWhileOpen = view.announced.size(); };
  Press("316");
  game.PressKey(NumberKey::Right, kRows);
  // Nothing was said while the wrong-move box was up.
  EXPECT_EQ(saidWhileOpen, 0U);
  Press("330");
  game.DropOnDivisible();  // a mouse drop is announced the same
  // The wrong move takes 0 to -3, and the right drop then adds 1 to reach -2.
  EXPECT_EQ(view.announced, (std::vector<std::string>{"Ora hai -3 punti", "Giusto, ora hai -2 punti"}));
}

}  // namespace
}  // namespace vellatro::testing
