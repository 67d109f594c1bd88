// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window keeps to say later, while a box is open or the window is not active: a child who closes a
// box hears where the game stands now, not every line that came and went behind it. Standard C++ only, so
// that every front end holds announcements by one rule.

#include <optional>
#include <string>
#include <vector>

#include "core/game_view.h"

namespace vellatro {

class HeldAnnouncements {
 public:
  // Keeps text, replacing an older one of the same kind.
  void Keep(AnnouncementKind kind, const std::string& text);
  // What is kept, in the order it is said (the score line, then the time left), and forgets it.
  std::vector<std::string> TakeAll();
  bool Empty() const { return !score_ && !timeLeft_; }

 private:
  std::optional<std::string> score_;
  std::optional<std::string> timeLeft_;
};

}  // namespace vellatro
