# SPDX-License-Identifier: GPL-3.0-or-later
# The game fuzzer's parts, built into its libFuzzer target (fuzz/) and into the seeds' replay (tests/).
set(vellatro_game_fuzzer_sources
  ${CMAKE_CURRENT_LIST_DIR}/game_fuzzer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/one_game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/invariants.cpp)
