// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game_view.h"

namespace vellatro {

// Brings a newly built view up to the state of a game already running: lists from index 0 in
// order, then current item, texts, offer and all icons; the two one-off start-up steps are
// replayed only if they were done.
void Replay(const GameState& state, GameView& view) {
  const auto replayList = [&view](ListId list, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) view.ItemInserted(list, static_cast<int>(i), items[i]);
  };
  replayList(ListId::Numbers, state.numbers);
  replayList(ListId::Divisible, state.divisible);
  replayList(ListId::NotDivisible, state.notDivisible);
  // Sent after the lists so the index names an item already inserted; -1 means none.
  view.CurrentNumberChanged(state.currentNumber);
  view.TextChanged(TextId::PlayerName, state.playerName);
  view.TextChanged(TextId::RecordScore, state.recordScoreText);
  view.TextChanged(TextId::RecordHolder, state.recordHolderText);
  view.TextChanged(TextId::Score, state.scoreText);
  view.TextChanged(TextId::Clock, state.clockText);
  view.TextChanged(TextId::StatusTitle, state.statusTitle);
  view.NewNumbersOfferChanged(state.newNumbersOffered);
  // Every icon is sent, hand included, since a new view's defaults may differ from state.
  for (int icon = 0; icon < kIconCount; ++icon) {
    view.IconVisibilityChanged(icon, state.iconVisible[static_cast<std::size_t>(icon)]);
  }
  if (state.iconsOnWindowBackground) view.IconsTakeWindowBackground();
  if (state.windowCentred) view.CenterWindow();
}

}  // namespace vellatro
