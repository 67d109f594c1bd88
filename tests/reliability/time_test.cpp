// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "tests/reliability/whole_game.h"
#include "tests/support/case_name.h"

namespace vellatro::testing {
namespace {

struct StartBoxCase {
  const char* name;
  const char* prompt;  // the start of the box's prompt
  std::function<void(const fs::path& folder)> beforeStart;
};

// A failing case is named by its row, not dumped as bytes.
void PrintTo(const StartBoxCase& row, std::ostream* out) { *out << row.name; }

class StartBoxTest : public WholeGameFixture, public ::testing::WithParamInterface<StartBoxCase> {};

// A child may leave a start-up box open for longer than a game lasts. The front end ticks only while the
// timer is on, so the clock must be off in every one of them: the game starts whole, five minutes to go.
TEST_P(StartBoxTest, ThePlayerCanTakeAsLongAsTheyLike) {
  GetParam().beforeStart(Folder());
  int ticks = 0;
  dialogs.whileOpen = [&](const std::string& prompt) {
    if (prompt.rfind(GetParam().prompt, 0) != 0) return;
    for (int second = 0; second < 400; ++second) {
      if (!timer.enabled) continue;
      ++ticks;
      game.Tick();
    }
  };
  Start("Ada");
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(BoxStartingWith("Ciao a presto"), "");
  EXPECT_EQ(game.State().remainingSeconds, 300);
  ExpectUnderWay(game);
}

INSTANTIATE_TEST_SUITE_P(Boxes, StartBoxTest,
                         ::testing::Values(StartBoxCase{"asking_the_name", "Come ti chiami?",
                                                        [](const fs::path&) {}},
                                           StartBoxCase{"greeting", " Ada vediamo", [](const fs::path&) {}},
                                           StartBoxCase{"record_unreadable", "Non riesco a leggere il record",
                                                        [](const fs::path& folder) {
                                                          fs::create_directories(folder.parent_path());
                                                          GameFixture::WriteBytes(folder.string(), "x");
                                                        }}),
                         CaseName());

// Sees each insertion the game announces, without keeping the items: a list of a hundred thousand is
// mirrored in a window by the toolkit, not by a test.
class ListLengthView final : public GameView {
 public:
  void ItemInserted(ListId list, int index, const std::string&) override {
    if (list != ListId::Numbers) return;
    inStep = inStep && index >= 0 && index <= length;
    ++length;
  }
  void ItemRemoved(ListId list, int index) override {
    if (list != ListId::Numbers) return;
    inStep = inStep && index >= 0 && index < length;
    --length;
  }
  void CurrentNumberChanged(int) override {}
  void TextChanged(TextId, const std::string&) override {}
  void NewNumbersOfferChanged(bool) override {}
  void IconVisibilityChanged(int, bool) override {}
  void IconsTakeWindowBackground() override {}
  void CenterWindow() override {}
  void Announce(AnnouncementKind, const std::string&) override {}

  int length = 0;
  bool inStep = true;  // every index named a place that existed
};

class PressTest : public WholeGameFixture {
 protected:
  void EmptyTheList(Game& run) {
    while (!run.State().numbers.empty()) {
      ASSERT_TRUE(run.BeginNumberDrag(0));
      if (std::stoi(run.State().numbers.front()) % 3 == 0) {
        run.DropOnDivisible();
      } else {
        run.DropOnNotDivisible();
      }
    }
  }
};

// A bored child keeps clicking on the empty number list: every press deals a batch and the list only grows.
TEST_F(PressTest, ThousandsOfPressesOnTheEmptyListKeepItSortedAndInStep) {
  ListLengthView lengths;
  Game run(Services{dialogs, sound, random, timer, calendar, folders, terminator, files}, lengths);
  dialogs.typedName = "Ada";
  run.StartGame();
  ASSERT_NO_FATAL_FAILURE(EmptyTheList(run));
  run.Tick();
  ASSERT_TRUE(run.State().newNumbersOffered);
  constexpr int kPresses = 2000;
  for (int press = 0; press < kPresses; ++press) {
    random.draws = {0.0F, 0.99999994F};  // the smallest batch: 55 numbers, multiples of 7 up to 30
    const std::size_t before = run.State().numbers.size();
    ASSERT_FALSE(run.BeginNumberDrag(-1)) << "press " << press << " started a drag";
    ASSERT_EQ(run.State().numbers.size(), before + 55) << "press " << press;
  }
  const auto& numbers = run.State().numbers;
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(lengths.length, static_cast<int>(numbers.size()));
  EXPECT_TRUE(lengths.inStep);
  EXPECT_FALSE(run.State().newNumbersOffered);
  EXPECT_EQ(run.State().currentNumber, -1);
  EXPECT_EQ(terminator.ends, 0);
}

// "Nuovi numeri" pressed with a number picked: the window's copy of the list and the picked number both
// survive a batch dealt into a list already long.
TEST_F(PressTest, ABatchDealtIntoALongListKeepsTheWindowInStepAndThePickedNumber) {
  Start("Ada");
  for (const float draw : {0.0F, 0.5F, 0.99999994F}) {
    Press("300");
    random.draws = {draw, 0.99999994F - draw};
    game.NewNumbers();
    ASSERT_GE(game.State().currentNumber, 0);
    EXPECT_EQ(game.State().numbers[static_cast<std::size_t>(game.State().currentNumber)], "300") << draw;
    EXPECT_EQ(view.Items(ListId::Numbers), game.State().numbers) << draw;
  }
}

}  // namespace
}  // namespace vellatro::testing
