// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/held_announcements.h"

#include <gtest/gtest.h>

namespace vellatro::testing {
namespace {

// A box left open across 01:00 and 00:30 over a wrong move: the child hears the score, then only the
// latest time left, whatever order they came in.
TEST(HeldAnnouncementsTest, KeepsTheLatestOfEachKindAndSaysTheScoreFirst) {
  HeldAnnouncements held;
  held.Keep(AnnouncementKind::TimeLeft, "Manca 1 minuto");
  held.Keep(AnnouncementKind::TimeLeft, "Mancano 30 secondi");
  held.Keep(AnnouncementKind::Score, "Ora hai -3 punti");
  EXPECT_EQ(held.TakeAll(), (std::vector<std::string>{"Ora hai -3 punti", "Mancano 30 secondi"}));
  EXPECT_TRUE(held.Empty());
  EXPECT_TRUE(held.TakeAll().empty()) << "what was said is not said again";
}

TEST(HeldAnnouncementsTest, ANewerScoreLineReplacesTheOlder) {
  HeldAnnouncements held;
  held.Keep(AnnouncementKind::Score, "Giusto, ora hai 1 punto");
  held.Keep(AnnouncementKind::Score, "Ora hai -2 punti");
  EXPECT_FALSE(held.Empty());
  EXPECT_EQ(held.TakeAll(), std::vector<std::string>{"Ora hai -2 punti"});
}

}  // namespace
}  // namespace vellatro::testing
