// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game tells its window. The window presents; it never feeds texts back to the game.

#include <string>

#include "core/game_state.h"

namespace vellatro {

enum class ListId { Numbers, Divisible, NotDivisible };
// What an announcement tells: a window that holds announcements keeps only the latest of each kind.
enum class AnnouncementKind { Score, TimeLeft };
enum class TextId { PlayerName, RecordScore, RecordHolder, Score, Clock, StatusTitle };
inline constexpr int kTextCount = static_cast<int>(TextId::StatusTitle) + 1;

class GameView {
 public:
  virtual ~GameView() = default;
  virtual void ItemInserted(ListId list, int index, const std::string& text) = 0;
  virtual void ItemRemoved(ListId list, int index) = 0;
  // index -1: the number list has no current item.
  virtual void CurrentNumberChanged(int index) = 0;
  virtual void TextChanged(TextId id, const std::string& text) = 0;
  virtual void NewNumbersOfferChanged(bool shown) = 0;
  virtual void IconVisibilityChanged(int icon, bool visible) = 0;
  // Icons 1..10 take the window's background colour as their own.
  virtual void IconsTakeWindowBackground() = 0;
  virtual void CenterWindow() = 0;
  // Something a screen reader should say now, that nothing on screen shows as it is said: the outcome of a
  // move, the time left. Not part of the state: a replay says nothing.
  virtual void Announce(AnnouncementKind kind, const std::string& text) = 0;
};

// Tells a view with empty lists the whole of state, as if it had followed the game from the start: a
// window that builds its controls late ignores the game's changes until then and catches up with this.
void Replay(const GameState& state, GameView& view);

}  // namespace vellatro
