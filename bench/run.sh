#!/usr/bin/env bash
# Measures the game beside the floor, a bare program showing the same screens, in one run on a private
# desktop (Xvfb, openbox, PulseAudio with a null sink), and prints a table of figures and targets.
# Usage: bench/run.sh [--full-game] [--runs N] [--game PATH] [--no-wine]
#   --full-game  also times a whole game, from the greeting's answer to the farewell (about 5 minutes more)
#   --runs N     start-up runs per program (default 10)
#   --game PATH  measures that executable instead of building build/release/vellatro (to compare builds)
#   --no-wine    leaves out the Windows executable under Wine
# Raw figures go to bench/results/<date-time>/. Not part of the test suite: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

full_game=0
runs=10
game=""
no_wine=0
while [ $# -gt 0 ]; do
  case $1 in
    --full-game) full_game=1 ;;
    --runs) runs=$2; shift ;;
    --game) game=$(realpath "$2"); shift ;;
    --no-wine) no_wine=1 ;;
    -h | --help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "bench/run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

source bench/lib.sh

scripts/install-deps.sh build qt desktop-tests bench
wine_exe=$root/build/mingw64/vellatro.exe
with_wine=0
if [ $no_wine -eq 0 ] && [ -f "$wine_exe" ]; then
  scripts/install-deps.sh windows
  with_wine=1
fi

out=$root/bench/results/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
work=$(mktemp -d /tmp/vellatro-bench.XXXXXX)
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  bench_stop_all
  rm -rf "$work"
}
trap cleanup EXIT

note "building the game (release) and the floors"
if [ -z "$game" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release >"$out/build.log" 2>&1 || { tail -30 "$out/build.log"; exit 1; }
  game=$root/build/release/vellatro
fi
cmake -S bench/floor -B build/bench-floor -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench-floor >>"$out/build.log" 2>&1
floor=$root/build/bench-floor/floor_qt
if [ $with_wine -eq 1 ]; then
  x86_64-w64-mingw32-g++ -std=c++20 -O2 -municode -mwindows -static -o build/bench-floor/floor_win32.exe \
    bench/floor/floor_win32.cpp
fi

desktop_start "$work"
sound_start "$work"
spy_start "$work"
keys_start "$work"
export QT_QPA_PLATFORM=xcb
{
  echo "date: $(date -Is)"
  echo "commit: $(git rev-parse --short HEAD 2>/dev/null || echo none)$(git status --porcelain 2>/dev/null | grep -q . && echo ' (with changes not committed)')"
  echo "game: $game"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-) x $(nproc)"
  echo "kernel: $(uname -r)"
  echo "qt: $(dpkg-query -W -f='${Version}' libqt6widgets6 2>/dev/null)"
  echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "display: $DISPLAY (Xvfb 1920x1080x24, openbox), sound: $PULSE_SERVER"
} >"$out/machine.txt"

program_of() { if [ "$1" = game ]; then echo "$game"; else echo "$floor"; fi; }

# start_program NAME [TIME_FILE]: starts the game or the floor with a record folder of its own, under
# /usr/bin/time -v when a time file is given. Sets PROGRAM_PID (the program) and WRAPPER_PID (what to wait
# for).
start_program() {
  local name=$1 timefile=${2:-} i
  mkdir -p "$work/data-$name"
  if [ -n "$timefile" ]; then
    XDG_DATA_HOME="$work/data-$name" /usr/bin/time -v -o "$timefile" "$(program_of "$name")" \
      >>"$out/$name.log" 2>&1 &
    WRAPPER_PID=$!
    PROGRAM_PID=""
    for i in $(seq 200); do
      PROGRAM_PID=$(pgrep -P "$WRAPPER_PID" || true)
      [ -n "$PROGRAM_PID" ] && break
      nap 0.005
    done
  else
    XDG_DATA_HOME="$work/data-$name" "$(program_of "$name")" >>"$out/$name.log" 2>&1 &
    WRAPPER_PID=$!
    PROGRAM_PID=$WRAPPER_PID
  fi
}

stop_program() {
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$WRAPPER_PID" 2>/dev/null || true
}

# answer_name: types a name into the name box WIN_ID and waits for the greeting. Sets GREETING_ID.
answer_name() {
  wait_focus "$WIN_ID"
  xdotool type --delay 15 Luca
  xdotool key Return
  wait_window '^Vellatro$' 20 || return 1
  GREETING_ID=$WIN_ID
}

# ---- Start-up: launch -> name box, and greeting answered -> main window, game and floor in turn.
note "start-up: $runs runs each of the game and the floor"
printf 'program\trun\tlaunch_to_name_box_ms\tgreeting_answered_to_window_ms\tcpu_ms_at_name_box\tcpu_ms_answer_to_window\n' \
  >"$out/startup.tsv"
for run in $(seq 0 "$runs"); do
  for name in game floor; do
    spy_drain
    t0=$EPOCHREALTIME
    start_program "$name"
    if ! wait_window '^Vellatro$' 30; then
      note "$name: no name box within 30 s (see $out/$name.log)"
      stop_program
      continue
    fi
    to_box=$(ms_between "$t0" "$WIN_AT")
    # CPU the program has used by then (read a moment later): less sensitive than the wall clock to other
    # work on the machine.
    cpu_box=$(cpu_ns "$PROGRAM_PID" | awk '{ printf "%.1f", $1 / 1e6 }')
    to_window="" cpu_window=""
    if answer_name; then
      # The answer counts from the moment the server takes the key, not from starting xdotool. Space
      # clicks the box's button at once; Return would add the button's 100 ms press animation.
      wait_focus "$GREETING_ID"
      cpu_before=$(cpu_ns "$PROGRAM_PID")
      if press_space_stamped && wait_window '^Drag&Drop- Vellatro$' 20; then
        to_window=$(ms_between "$KEY_AT" "$WIN_AT")
        cpu_window=$(awk -v a="$cpu_before" -v b="$(cpu_ns "$PROGRAM_PID")" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
      fi
    fi
    stop_program
    # Run 0 warms the caches (fonts, libraries) and is not counted.
    [ "$run" -gt 0 ] && printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$run" "$to_box" "${to_window:--}" "$cpu_box" \
      "${cpu_window:--}" >>"$out/startup.tsv"
  done
done
column_of() { awk -F'\t' -v p="$1" -v c="$2" 'NR > 1 && $1 == p && $c != "-" { print $c }' "$out/startup.tsv"; }
read -r game_box game_box_min game_box_max < <(column_of game 3 | summary)
read -r floor_box floor_box_min floor_box_max < <(column_of floor 3 | summary)
read -r game_win game_win_min game_win_max < <(column_of game 4 | summary)
read -r floor_win floor_win_min floor_win_max < <(column_of floor 4 | summary)

# ---- One session each, side by side: the idle minute, then a few drags and Exit, under /usr/bin/time -v.
note "session: 60 s without input, then drags and Exit, game and floor side by side"
drive_to_window() {
  local name=$1
  spy_drain
  start_program "$name" "$out/$name.time"
  wait_window '^Vellatro$' 30 || return 1
  answer_name || return 1
  wait_focus "$GREETING_ID"
  press_space_stamped
  wait_window '^Drag&Drop- Vellatro$' 20 || return 1
  eval "${name}_window=\$WIN_ID ${name}_pid=\$PROGRAM_PID ${name}_wrapper=\$WRAPPER_PID"
}
# Times the main thread, where the tick runs, was switched out: its wake-ups, near enough.
threads_switches() {
  awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' "/proc/$1/status"
}
game_window="" floor_window="" game_farewell="" floor_farewell=""
# The floor keeps to the left edge and the game centres itself on the wide screen: neither hides the other.
drive_to_window floor || note "floor: did not reach its window"
drive_to_window game || note "game: did not reach its window"
idle_game="" idle_floor="" idle_x="" wakeups_game="" wakeups_floor="" fine_game="" fine_floor=""
if [ -n "$game_window" ] && [ -n "$floor_window" ]; then
  # The pointer rests off both windows: no hover, no tooltip.
  xdotool mousemove 1910 1070
  sleep 2
  hz=$(getconf CLK_TCK)
  g0=$(cpu_ticks "$game_pid") f0=$(cpu_ticks "$floor_pid") x0=$(cpu_ticks "$XVFB_PID")
  gn0=$(cpu_ns "$game_pid") fn0=$(cpu_ns "$floor_pid")
  gu0=$(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  gs0=$(threads_switches "$game_pid") fs0=$(threads_switches "$floor_pid")
  t0=$EPOCHREALTIME
  sleep 60
  g1=$(cpu_ticks "$game_pid") f1=$(cpu_ticks "$floor_pid") x1=$(cpu_ticks "$XVFB_PID")
  gn1=$(cpu_ns "$game_pid") fn1=$(cpu_ns "$floor_pid")
  gu1=$(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  gs1=$(threads_switches "$game_pid") fs1=$(threads_switches "$floor_pid")
  t1=$EPOCHREALTIME
  percent() { awk -v a="$1" -v b="$2" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.3f", (b - a) / hz / (t1 - t0) * 100 }'; }
  per_second() { awk -v a="$1" -v b="$2" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", (b - a) / (t1 - t0) }'; }
  idle_game=$(percent "$g0" "$g1") idle_floor=$(percent "$f0" "$f1") idle_x=$(percent "$x0" "$x1")
  ns_percent() { awk -v a="$1" -v b="$2" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 / (t1 - t0) * 100 }'; }
  fine_game=$(ns_percent "$gn0" "$gn1") fine_floor=$(ns_percent "$fn0" "$fn1")
  wakeups_game=$(per_second "$gs0" "$gs1") wakeups_floor=$(per_second "$fs0" "$fs1")
  {
    printf 'seconds\t%s\n' "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
    printf 'clock_ticks_per_second\t%s\n' "$hz"
    printf 'game_cpu_ticks\t%s\t%s\nfloor_cpu_ticks\t%s\t%s\nxvfb_cpu_ticks\t%s\t%s\n' \
      "$g0" "$g1" "$f0" "$f1" "$x0" "$x1"
    printf 'game_utime_stime\t%s\t%s\n' "$gu0" "$gu1"
    printf 'game_schedstat_ns\t%s\t%s\nfloor_schedstat_ns\t%s\t%s\n' "$gn0" "$gn1" "$fn0" "$fn1"
    printf 'game_main_thread_switches\t%s\t%s\nfloor_main_thread_switches\t%s\t%s\n' "$gs0" "$gs1" "$fs0" "$fs1"
    printf 'game_threads\t%s\nfloor_threads\t%s\n' "$(ls /proc/"$game_pid"/task | wc -l)" \
      "$(ls /proc/"$floor_pid"/task | wc -l)"
  } >"$out/idle.tsv"
fi

# drags_and_exit NAME: three drags onto each side list, answering any wrong-move box, then Exit and the
# boxes that follow, until the program ends.
drags_and_exit() {
  local name=$1 win pid wrapper x y i
  win=$(eval echo "\$${name}_window") pid=$(eval echo "\$${name}_pid") wrapper=$(eval echo "\$${name}_wrapper")
  [ -n "$win" ] || return 1
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.3
  read -r x y < <(window_origin "$win")
  for i in 1 2 3 4 5 6; do
    spy_drain
    # From the middle of the number list onto the right-hand list, then the left-hand one, in turn.
    if [ $((i % 2)) -eq 1 ]; then drag $((x + 312)) $((y + 266)) $((x + 530)) $((y + 136))
    else drag $((x + 312)) $((y + 266)) $((x + 98)) $((y + 136)); fi
    if [ "$name" = game ] && wait_window '^Hai perso' 1; then
      press_return "$WIN_ID"
    fi
  done
  spy_drain
  click_stamped $((x + 564)) $((y + 50)) || true
  wait_window '^Data ' 10 || return 1
  [ -n "$KEY_AT" ] && eval "${name}_farewell=\$(ms_between \"\$KEY_AT\" \"\$WIN_AT\")"
  press_return "$WIN_ID"
  for i in 1 2 3; do
    kill -0 "$pid" 2>/dev/null || break
    wait_window '^Vellatro$' 1 && press_return "$WIN_ID"
  done
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    nap 0.05
  done
  wait "$wrapper" 2>/dev/null || true
}
rss_of() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/$1.time" 2>/dev/null; }
drags_and_exit game || note "game: drags and Exit did not go through (see $out/game.log)"
drags_and_exit floor || note "floor: Exit did not go through"
for p in "${game_pid:-}" "${floor_pid:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
wait "${game_wrapper:-0}" "${floor_wrapper:-0}" 2>/dev/null || true
rss_game=$(rss_of game) rss_floor=$(rss_of floor)

# ---- Windows: the executable under Wine to its name box, against a bare Win32 program.
wine_game="" wine_floor=""
if [ $with_wine -eq 1 ]; then
  note "Wine: $runs runs each of vellatro.exe and the Win32 floor"
  wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
  export WINEPREFIX=$root/build/bench-wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINELOADER=$wine64
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    note "creating the Wine prefix once (build/bench-wine)"
    "$wine64" wineboot --init >"$out/wine.log" 2>&1
    wineserver -w
  fi
  # A server kept running, as on a desktop where Wine is already up: each launch then costs only itself.
  # One left over from another session would hold that session's display: it goes first.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
  printf 'program\trun\tlaunch_to_name_box_ms\n' >"$out/wine.tsv"
  for run in $(seq 0 "$runs"); do
    for name in game floor; do
      exe=$wine_exe
      [ "$name" = floor ] && exe=$root/build/bench-floor/floor_win32.exe
      spy_drain
      t0=$EPOCHREALTIME
      "$wine64" "$exe" >>"$out/wine.log" 2>&1 &
      pid=$!
      if wait_window '^Vellatro$' 60; then
        ms=$(ms_between "$t0" "$WIN_AT")
      else
        ms="-"
        note "Wine $name: no name box within 60 s"
      fi
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      [ -n "$WIN_ID" ] && { wait_gone "$WIN_ID" 5 || true; }
      [ "$run" -gt 0 ] && printf '%s\t%s\t%s\n' "$name" "$run" "$ms" >>"$out/wine.tsv"
    done
  done
  read -r wine_game wine_game_min wine_game_max < <(awk -F'\t' 'NR > 1 && $1 == "game" && $3 != "-" { print $3 }' "$out/wine.tsv" | summary)
  read -r wine_floor wine_floor_min wine_floor_max < <(awk -F'\t' 'NR > 1 && $1 == "floor" && $3 != "-" { print $3 }' "$out/wine.tsv" | summary)
  wineserver -k || true
  unset WINEPREFIX
fi

# ---- A whole game without input, from the greeting's answer to the farewell box.
whole_game=""
no_wine=0
if [ $full_game -eq 1 ]; then
  note "whole game: about 5 minutes"
  spy_drain
  start_program game
  if wait_window '^Vellatro$' 30 && answer_name; then
    wait_focus "$GREETING_ID"
    if press_space_stamped && started=$KEY_AT && wait_window '^Data ' 330; then
      whole_game=$(awk -v a="$started" -v b="$WIN_AT" 'BEGIN { printf "%.3f", b - a }')
      printf 'greeting_answered\t%s\nfarewell_shown\t%s\nseconds\t%s\n' "$started" "$WIN_AT" "$whole_game" \
        >"$out/whole_game.tsv"
    fi
  fi
  stop_program
fi

# ---- The table.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
within() { # within VALUE LIMIT: "yes" when VALUE <= LIMIT
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "" || v == "-") print "-"; else print (v + 0 <= l + 0 ? "yes" : "NO") }'
}
mib() { [ -n "$1" ] && awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }' || echo "-"; }
row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }
{
  echo "Vellatro benchmark, $(date -I), $(nproc) cores, Xvfb; median of $runs runs (lowest-highest)"
  echo
  row "figure" "game" "floor" "game/floor" "target" "met?"
  row "---" "---:" "---:" "---:" "---" "---"
  r=$(ratio "$game_box" "$floor_box")
  row "start-up: launch to name box (ms)" "$game_box ($game_box_min-$game_box_max)" \
    "$floor_box ($floor_box_min-$floor_box_max)" "$r" "<= 1.2 x floor" "$(within "$r" 1.2)"
  r=$(ratio "$game_win" "$floor_win")
  row "start-up: greeting answered to window (ms)" "$game_win ($game_win_min-$game_win_max)" \
    "$floor_win ($floor_win_min-$floor_win_max)" "$r" "<= 1.2 x floor" "$(within "$r" 1.2)"
  r=$(ratio "$rss_game" "$rss_floor")
  row "peak memory, RSS (MiB)" "$(mib "$rss_game")" "$(mib "$rss_floor")" "$r" "<= 1.2 x floor" \
    "$(within "$r" 1.2)"
  # From the scheduler's nanosecond counts: utime and stime come in 10 ms steps, a sixtieth of the target
  # over a minute.
  row "CPU in 60 s without input (% of one core)" "${fine_game:--}" "${fine_floor:--}" \
    "$(ratio "$fine_game" "$fine_floor")" "< 0.1 %" \
    "$(awk -v v="$fine_game" 'BEGIN { if (v == "") print "-"; else print (v + 0 < 0.1 ? "yes" : "NO") }')"
  if [ $with_wine -eq 1 ]; then
    r=$(ratio "$wine_game" "$wine_floor")
    row "Wine: launch to name box (ms)" "$wine_game ($wine_game_min-$wine_game_max)" \
      "$wine_floor ($wine_floor_min-$wine_floor_max)" "$r" "<= 1.2 x floor" "$(within "$r" 1.2)"
  else
    row "Wine: launch to name box (ms)" "not run" "-" "-" "<= 1.2 x floor" "-"
  fi
  if [ $full_game -eq 1 ]; then
    off=$(awk -v s="$whole_game" 'BEGIN { if (s == "") print ""; else printf "%+.3f", s - 300.699 }')
    row "whole game, greeting to farewell (s)" "${whole_game:--} (${off:--})" "-" "-" "300.699 +- 0.050" \
      "$(awk -v o="$off" 'BEGIN { if (o == "") print "-"; else { a = o < 0 ? -o : o; print (a <= 0.050 ? "yes" : "NO") } }')"
  else
    row "whole game, greeting to farewell (s)" "not run (--full-game)" "-" "-" "300.699 +- 0.050" "-"
  fi
  echo
  cpu_game_box=$(column_of game 5 | summary | cut -d' ' -f1) cpu_floor_box=$(column_of floor 5 | summary | cut -d' ' -f1)
  cpu_game_win=$(column_of game 6 | summary | cut -d' ' -f1) cpu_floor_win=$(column_of floor 6 | summary | cut -d' ' -f1)
  echo "- CPU time spent, all threads (median ms), which other work on the machine hardly changes: launch to" \
    "name box game $cpu_game_box, floor $cpu_floor_box ($(ratio "$cpu_game_box" "$cpu_floor_box")); greeting" \
    "answered to window game $cpu_game_win, floor $cpu_floor_win ($(ratio "$cpu_game_win" "$cpu_floor_win"))."
  echo "- Idle minute, from utime + stime in 10 ms steps: game ${idle_game:--} %, floor ${idle_floor:--} % of one" \
    "core; main thread's wake-ups per second: game ${wakeups_game:--}, floor ${wakeups_floor:--};" \
    "X server ${idle_x:--} % (drawing for both)."
  echo "- Exit clicked to farewell box on screen (ms): game ${game_farewell:--}, floor ${floor_farewell:--}; the" \
    "whole game's figure includes this wait for the box."
  echo "- Load average when the run started: $(sed -n 's/^load average at start: //p' "$out/machine.txt")" \
    "(start-up times stretch when other programs keep the cores busy)."
  echo "Raw figures: ${out#"$root"/}"
} | tee "$out/table.md"
