// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/held_announcements.h"

namespace vellatro {

// Any kind other than Score is kept as the time left; a newer text overwrites the older one.
void HeldAnnouncements::Keep(AnnouncementKind kind, const std::string& text) {
  (kind == AnnouncementKind::Score ? score_ : timeLeft_) = text;
}

std::vector<std::string> HeldAnnouncements::TakeAll() {
  std::vector<std::string> said;
  // The score is said before the time left, and each slot is emptied, so a second call returns
  // nothing.
  for (std::optional<std::string>* kept : {&score_, &timeLeft_}) {
    if (*kept) said.push_back(**kept);
    kept->reset();
  }
  return said;
}

}  // namespace vellatro
