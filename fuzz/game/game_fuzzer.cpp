// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games in any order of events, for libFuzzer. An input is a script (fuzz/game/script.h): how the
// record folder looks at start-up and what the player types, then the events of one game until the program
// ends. It is played on the test fakes (fuzz/game/one_game.cpp) with the record files on a real folder
// (fuzz/game/record_model.h), and after every event the game is checked against the rules
// (fuzz/game/invariants.cpp); a broken rule aborts with its number and how.
// fuzz/game_seeds.py writes the seeds from a readable description of the same script.

#include <cstddef>
#include <cstdint>

#include "fuzz/game/one_game.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellatro::fuzzing::ScratchFolder folder("vellatro-game-fuzz");
  vellatro::fuzzing::OneGame(data, size, folder.Path()).Play();
  return 0;
}
