# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A game's moves made by the arrow keys alone, shared by the keyboard tests of both windows. Sourced after
# desktop.sh; the caller provides find_window REGEX SECONDS, answer ID, has_focus ID, say and fail, and sets
# window (the main window's id) and out (where pictures go).
#
#   play_by_keys PREFIX   moves until there has been a right move each way and a wrong one; pictures are
#                         PREFIX2-wrong-box.png and PREFIX3-after-moves.png. Sets heard (the sounds due, in
#                         order) and score.

# Sends the current number with an arrow key; sets outcome to right or wrong and adds its sound to heard.
keys_send() {
  local key=$1 prefix=$2
  xdotool key "$key"
  if find_window '^Hai perso 3 punti$' 3; then
    if [ ! -s "$out/${prefix}2-wrong-box.png" ]; then
      sleep 0.3
      screenshot "$out/${prefix}2-wrong-box.png"
    fi
    answer "$WIN_ID"
    heard+=(explosion)
    outcome=wrong
    # The window has the keys again, without a click: the next arrow must reach the list.
    desktop_until 10 has_focus "$window" || fail "the window did not get the keys back after the box"
    sleep 1.2 # the explosion lasts 0.8 s
  else
    heard+=(laser)
    outcome=right
  fi
}

# A wrong move sends the same number the other way; after a right move the next number is current already,
# so the arrows alone go on.
play_by_keys() {
  local prefix=$1 right_divisible=0 right_not_divisible=0 wrong=0 moves=0 key other
  heard=()
  outcome=""
  while [ $right_divisible -eq 0 ] || [ $right_not_divisible -eq 0 ] || [ $wrong -eq 0 ]; do
    moves=$((moves + 1))
    [ $moves -le 20 ] || fail "no wrong move after 20 numbers"
    if [ $right_divisible -eq 0 ]; then key=Right other=Left; else key=Left other=Right; fi
    keys_send $key "$prefix"
    say "$key: $outcome"
    if [ "$outcome" = right ]; then
      if [ $key = Right ]; then right_divisible=$((right_divisible + 1)); else right_not_divisible=$((right_not_divisible + 1)); fi
      continue
    fi
    wrong=$((wrong + 1))
    keys_send $other "$prefix"
    say "the same number, $other: $outcome"
    [ "$outcome" = right ] || fail "a number was wrong both ways"
    if [ $other = Right ]; then right_divisible=$((right_divisible + 1)); else right_not_divisible=$((right_not_divisible + 1)); fi
  done
  score=$((right_divisible + right_not_divisible - 3 * wrong))
  say "right: $right_divisible divisible, $right_not_divisible not divisible; wrong: $wrong; score $score"
  screenshot "$out/${prefix}3-after-moves.png"
}
