// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything one run of the game knows. One run is one game: nothing is ever reset.
// The controls' names in the comments (lstpari, Command2 ...) are the game's own: docs/layout.md maps them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vellatro {

inline constexpr int kIconCount = 11;  // picIcon 0..10; 0 is the hand, 1..10 the butterflies
inline constexpr std::int16_t kGameMinutes = 5;
inline constexpr int kGameSeconds = kGameMinutes * 60;

struct GameState {
  std::int16_t score = 0;
  std::int16_t hours = 0;
  std::int16_t minutes = 0;
  float seconds = 0.0F;  // always a whole number
  std::int16_t remainingSeconds = 0;
  std::string recordDir;  // ends with exactly one separator
  std::int16_t batchStep = 0;
  std::int16_t batchLimit = 0;
  std::int16_t dragIconIndex = 0;
  std::int16_t iconDraw = 0;
  std::int16_t shownIcon = 0;

  // What the window shows, owned here; the window only mirrors it.
  std::string playerName;                 // lblnome1
  std::string recordScoreText = "0";      // lblpunti: the score file as read, line ending included
  std::string recordHolderText = "nome";  // lblnome: the name file as read, line ending included
  std::string scoreText = "Label1";       // Lblpunteggio
  std::string clockText = "Label1";       // tempo
  std::string statusTitle = "23.01";      // first status bar panel (hidden behind the time of day)
  std::vector<std::string> numbers;       // numeri: sorted as text
  std::vector<std::string> divisible;     // lstpari: arrival order
  std::vector<std::string> notDivisible;  // lstdispari: sorted as text
  int currentNumber = -1;                 // numeri's current item, -1 for none
  bool newNumbersOffered = false;         // Command2 visible
  std::array<bool, kIconCount> iconVisible{false, true, true, true, true, true, true, true, true, true, true};

  // Done once at start-up; kept so that a window built later can catch up on them.
  bool windowCentred = false;
  bool iconsOnWindowBackground = false;

  // A record file that was there at start-up but could not be read; the exit leaves it as it is.
  std::string unreadRecordFile;

  bool exiting = false;  // ExitGame has begun: it must never start again
  bool ended = false;    // the program has been ended: nothing more may happen
};

}  // namespace vellatro
