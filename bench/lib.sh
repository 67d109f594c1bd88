# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by bench/run.sh: the player's hand (xdotool) with its key watcher, CPU counters and figures. The
# desktop (Xvfb, openbox, PulseAudio, the window watcher) is the tests' own, tests/desktop/desktop.sh.
# Sourced, not run. Every wait has a deadline so that a broken build never hangs the benchmark.

# shellcheck source=tests/desktop/desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/desktop/desktop.sh"

note() { printf '[bench %s] %s\n' "$(date +%T)" "$*" >&2; }

# The key watcher: the X server's raw key and button events, stamped as they arrive, tell when a key or a
# click really reached the program, whatever starting xdotool cost before it.
KEYS_LOG=""
keys_start() {
  KEYS_LOG=$1/keys.log
  : >"$KEYS_LOG"
  stdbuf -oL xinput test-xi2 --root 2>/dev/null > >(
    event="" at=""
    while IFS= read -r line; do
      case $line in
        "EVENT type"*"(RawKeyRelease)"*) event=release at=$EPOCHREALTIME ;;
        "EVENT type"*"(RawButtonRelease)"*) event=button at=$EPOCHREALTIME ;;
        "EVENT type"*) event="" ;;
        *"detail: "*) [ -n "$event" ] && printf '%s %s %s\n' "$at" "$event" "${line##* }" && event="" ;;
      esac
    done >>"$KEYS_LOG"
  ) &
  desktop_track "$!"
  sleep 0.3
}

# stamped EVENT DETAIL COMMAND...: runs the xdotool command and sets KEY_AT to when the server took the first
# EVENT (release, button) with DETAIL (key code, button number) after it.
stamped() {
  local event=$1 detail=$2 before i last
  shift 2
  before=$(wc -l <"$KEYS_LOG")
  "$@"
  KEY_AT=""
  for i in $(seq 200); do
    last=$(tail -n +$((before + 1)) "$KEYS_LOG" |
      awk -v e="$event" -v d="$detail" '$2 == e && $3 == d { print $1; exit }')
    [ -n "$last" ] && { KEY_AT=$last; return 0; }
    nap 0.005
  done
  return 1
}

# Presses and releases the space bar, which clicks the focused button on release.
press_space_stamped() { stamped release 65 xdotool key space; }

# click_stamped X Y: a left click there.
click_stamped() { stamped button 1 xdotool mousemove "$1" "$2" click 1; }

# press_return WINDOW: answers a box once it has the focus and the toolkit has taken it in: a key sent
# earlier may be lost. This wait is never inside a measured span.
settle_focus() {
  wait_focus "$1" 2 || true
  sleep 0.25
}
press_return() {
  settle_focus "$1"
  xdotool key Return
}

# Milliseconds between two epoch stamps.
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }

# A real drag with the left button, without --window, in small steps so that the toolkit sees a drag.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i steps=8
  xdotool mousemove "$x1" "$y1"
  sleep 0.1
  xdotool mousedown 1
  for i in $(seq 1 $steps); do
    xdotool mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
    sleep 0.03
  done
  sleep 0.1
  xdotool mouseup 1
}

# The client area's top-left corner on the screen: "X Y".
window_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}

# utime + stime of a process, all its threads, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Time on the CPU of the threads alive now, in nanoseconds: finer than clock ticks for tiny figures.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }

# The CPU watcher: at every change of the window list, the moment a window comes on screen, it reads the CPU
# time of the program named in its pid file, without starting a process, so what the program does once its
# window is there is not counted. One line per change: "stamp pid nanoseconds".
CPU_WATCH_LOG="" CPU_WATCH_PID=""
cpu_watch_start() {
  CPU_WATCH_LOG=$1/cpu-watch.log CPU_WATCH_PID=$1/cpu-watch.pid
  : >"$CPU_WATCH_LOG"
  : >"$CPU_WATCH_PID"
  stdbuf -oL xprop -root -spy _NET_CLIENT_LIST 2>/dev/null > >(
    # (a subshell: its variables are its own)
    while IFS= read -r _; do
      at=$EPOCHREALTIME pid="" sum=0
      read -r pid <"$CPU_WATCH_PID" || true
      [ -n "$pid" ] || continue
      for f in /proc/"$pid"/task/*/schedstat; do read -r n _ 2>/dev/null <"$f" && sum=$((sum + n)); done
      printf '%s %s %s\n' "$at" "$pid" "$sum"
    done >>"$CPU_WATCH_LOG"
  ) &
  desktop_track "$!"
  sleep 0.3
}

cpu_watch() { echo "$1" >"$CPU_WATCH_PID"; }

# cpu_ms_at PID STAMP: the program's CPU time (ms) the watcher read at the window change nearest to STAMP,
# within 250 ms (a busy machine delays either reader); nothing when there is none.
cpu_ms_at() {
  local i found
  for i in $(seq 100); do
    found=$(awk -v p="$1" -v t="$2" '$2 == p { d = $1 - t; if (d < 0) d = -d
      if (d <= 0.25 && (best == "" || d < bd)) { best = $3; bd = d } } END { if (best != "") printf "%.1f", best / 1e6 }' \
      "$CPU_WATCH_LOG")
    [ -n "$found" ] && { echo "$found"; return 0; }
    nap 0.01
  done
  return 1
}

# Median, lowest and highest of the numbers on standard input: "median min max", each with the printf
# format given (one decimal by default).
summary() {
  sort -g | awk -v f="${1:-%.1f}" '{ v[NR] = $1 } END {
    if (NR == 0) { print "- - -"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf f " " f " " f "\n", m, v[1], v[NR] }'
}
