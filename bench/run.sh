#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the game beside the floor, a bare program showing the same screens, on a private desktop (Xvfb,
# openbox, PulseAudio with a null sink), several times over, and prints a table of figures and verdicts.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [--full-game] [--runs N] [--repeat N] [--idle-seconds S] [--game PATH] [--build DIR]
                    [--no-wine]
  --full-game       also times a whole game, from the greeting's answer to the farewell (about 5 minutes more)
  --runs N          start-up runs per program in each comparison (default 10)
  --repeat N        how many times the whole comparison runs (default 3); a target is met only when every
                    run meets it
  --idle-seconds S  the time without input over which idle CPU is measured (default 60)
  --game PATH       measures that executable instead of building DIR/release/vellatro (to compare builds)
  --build DIR       the build folder: DIR/release, DIR/bench-floor, DIR/bench-wine, and the Windows game from
                    DIR/mingw64/vellatro.exe when it has been built (default build)
  --no-wine         leaves out the Windows executable under Wine
The desktop is on :77 or the next free display (VELLATRO_DISPLAYS=FIRST-LAST picks another range).
Raw figures go to bench/results/<date-time>/. Not part of the test suite: the figures depend on the machine.
EOF
}

cd "$(dirname "$0")/.."
root=$PWD

full_game=0 runs=10 repeat=3 idle_seconds=60 game="" build=$root/build no_wine=0
while [ $# -gt 0 ]; do
  case $1 in
    --full-game) full_game=1 ;;
    --runs) runs=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    --idle-seconds) idle_seconds=$2; shift ;;
    --game) game=$(realpath "$2"); shift ;;
    --build) build=$(realpath -m "$2"); shift ;;
    --no-wine) no_wine=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bench/run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
export VELLATRO_DISPLAYS=${VELLATRO_DISPLAYS:-77-97}

source bench/lib.sh

out=$root/bench/results/$(date +%Y%m%d-%H%M%S)
work=$(mktemp -d /tmp/vellatro-bench.XXXXXX)
wine_exe=$build/mingw64/vellatro.exe
floor=$build/bench-floor/floor_qt
floor_exe=$build/bench-floor/floor_win32.exe
with_wine=0
# One line per figure taken: run, figure, program, value. The table is made from these alone.
samples=$out/samples.tsv

cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  desktop_stop
  rm -rf "$work"
}

sample() { printf '%s\t%s\t%s\t%s\n' "$@" >>"$samples"; }  # run figure program value

# ---- Stages ------------------------------------------------------------------------------------------------

prepare() {
  scripts/install-deps.sh build qt desktop-tests bench
  if [ $no_wine -eq 0 ] && [ -f "$wine_exe" ]; then
    scripts/install-deps.sh windows
    with_wine=1
  fi
  note "building the game (release) and the floors in ${build#"$root"/}"
  if [ -z "$game" ]; then
    cmake --preset release -B "$build/release" >/dev/null
    cmake --build "$build/release" -j 2 >"$out/build.log" 2>&1 || { tail -30 "$out/build.log"; exit 1; }
    game=$build/release/vellatro
  fi
  cmake -S bench/floor -B "$build/bench-floor" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/bench-floor" -j 2 >>"$out/build.log" 2>&1
  if [ $with_wine -eq 1 ]; then
    x86_64-w64-mingw32-g++ -std=c++20 -O2 -municode -mwindows -static -o "$floor_exe" bench/floor/floor_win32.cpp
  fi
}

desktop_up() {
  desktop_start "$work" 1920x1080x24
  # A PulseAudio already reachable is used as it is, as on a real desktop; otherwise one with a null sink.
  local server
  if server=$(pactl info 2>/dev/null | sed -n 's/^Server String: //p') && [ -n "$server" ]; then
    export PULSE_SERVER=$server
    note "using the running PulseAudio at $server"
  else
    sound_start "$work"
  fi
  keys_start "$work"
  cpu_watch_start "$work"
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
    echo "runs: $repeat comparisons of $runs start-ups each, ${idle_seconds} s without input"
  } >"$out/machine.txt"
}

# A Wine server kept running, as on a desktop where Wine is already up: each launch then costs only itself.
wine_up() {
  wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
  export WINEPREFIX=$build/bench-wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINELOADER=$wine64
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    note "creating the Wine prefix once (${WINEPREFIX#"$root"/})"
    "$wine64" wineboot --init >"$out/wine.log" 2>&1
    wineserver -w
  fi
  # One left over from another session would hold that session's display: it goes first.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
}

program_of() { if [ "$1" = game ]; then echo "$game"; else echo "$floor"; fi; }

# start_program NAME LOG [TIME_FILE]: starts the game or the floor with a record folder of its own, under
# /usr/bin/time -v when a time file is given. Sets PROGRAM_PID (the program) and WRAPPER_PID (what to wait
# for).
start_program() {
  local name=$1 log=$2 timefile=${3:-} i
  mkdir -p "$work/data-$name"
  if [ -n "$timefile" ]; then
    XDG_DATA_HOME="$work/data-$name" /usr/bin/time -v -o "$timefile" "$(program_of "$name")" >>"$log" 2>&1 &
    WRAPPER_PID=$!
    PROGRAM_PID=""
    for i in $(seq 200); do
      PROGRAM_PID=$(pgrep -P "$WRAPPER_PID" || true)
      [ -n "$PROGRAM_PID" ] && break
      nap 0.005
    done
  else
    XDG_DATA_HOME="$work/data-$name" "$(program_of "$name")" >>"$log" 2>&1 &
    WRAPPER_PID=$!
    PROGRAM_PID=$WRAPPER_PID
  fi
  [ -z "$PROGRAM_PID" ] || cpu_watch "$PROGRAM_PID"
}

stop_program() {
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$WRAPPER_PID" 2>/dev/null || true
}

# answer_name: types a name into the name box WIN_ID and waits for the greeting. Sets GREETING_ID.
answer_name() {
  settle_focus "$WIN_ID"
  xdotool type --delay 15 Luca
  xdotool key Return
  wait_window '^Vellatro$' 20 || return 1
  GREETING_ID=$WIN_ID
}

# measure_startup RUN DIR: launch -> name box, and greeting answered -> main window, game and floor in turn.
measure_startup() {
  local r=$1 dir=$2 run name t0 to_box cpu_box to_window cpu_window cpu_before
  note "run $r: start-up, $runs runs each of the game and the floor"
  printf 'program\trun\tlaunch_to_name_box_ms\tgreeting_answered_to_window_ms\tcpu_ms_at_name_box\tcpu_ms_answer_to_window\tcpu_ms_after_name_box_seen\n' \
    >"$dir/startup.tsv"
  for run in $(seq 0 "$runs"); do
    for name in game floor; do
      windows_drain
      t0=$EPOCHREALTIME
      start_program "$name" "$dir/$name.log"
      if ! wait_window '^Vellatro$' 30; then
        note "$name: no name box within 30 s (see $dir/$name.log)"
        stop_program
        continue
      fi
      to_box=$(ms_between "$t0" "$WIN_AT")
      # CPU the program has used by then, as the watcher read it when the box came: less sensitive than the
      # wall clock to other work on the machine. Read again here, a moment later, it also holds what the
      # program began once the box was up.
      cpu_box=$(cpu_ms_at "$PROGRAM_PID" "$WIN_AT") || cpu_box=-
      cpu_late=$(cpu_ns "$PROGRAM_PID" | awk '{ printf "%.1f", $1 / 1e6 }')
      to_window="" cpu_window=""
      if answer_name; then
        # The answer counts from the moment the server takes the key, not from starting xdotool. Space
        # clicks the box's button at once; Return would add the button's 100 ms press animation.
        settle_focus "$GREETING_ID"
        cpu_before=$(cpu_ns "$PROGRAM_PID")
        if press_space_stamped && wait_window '^Drag&Drop- Vellatro$' 20; then
          to_window=$(ms_between "$KEY_AT" "$WIN_AT")
          cpu_window=$(awk -v a="$cpu_before" -v b="$(cpu_ns "$PROGRAM_PID")" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
        fi
      fi
      stop_program
      # Run 0 warms the caches (fonts, libraries) and is not counted.
      [ "$run" -gt 0 ] || continue
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$run" "$to_box" "${to_window:--}" "$cpu_box" \
        "${cpu_window:--}" "$cpu_late" >>"$dir/startup.tsv"
      sample "$r" box "$name" "$to_box"
      [ "$cpu_box" = - ] || sample "$r" cpu_box "$name" "$cpu_box"
      sample "$r" cpu_late "$name" "$cpu_late"
      [ -z "$to_window" ] || sample "$r" window "$name" "$to_window"
      [ -z "$cpu_window" ] || sample "$r" cpu_window "$name" "$cpu_window"
    done
  done
}

# drive_to_window NAME DIR: starts the program under /usr/bin/time and answers the boxes up to its window.
# Sets NAME_window, NAME_pid and NAME_wrapper.
drive_to_window() {
  local name=$1 dir=$2
  windows_drain
  start_program "$name" "$dir/$name.log" "$dir/$name.time"
  wait_window '^Vellatro$' 30 || return 1
  answer_name || return 1
  settle_focus "$GREETING_ID"
  press_space_stamped
  wait_window '^Drag&Drop- Vellatro$' 20 || return 1
  eval "${name}_window=\$WIN_ID ${name}_pid=\$PROGRAM_PID ${name}_wrapper=\$WRAPPER_PID"
}

# Times the main thread, where the tick runs, was switched out: its wake-ups, near enough.
threads_switches() {
  awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' "/proc/$1/status"
}

# drags_and_exit NAME DIR: three drags onto each side list, answering any wrong-move box, then Exit and the
# boxes that follow, until the program ends. Sets NAME_farewell (ms from the click to the farewell box).
drags_and_exit() {
  local name=$1 dir=$2 win pid wrapper x y i
  win=$(eval echo "\$${name}_window") pid=$(eval echo "\$${name}_pid") wrapper=$(eval echo "\$${name}_wrapper")
  [ -n "$win" ] || return 1
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.3
  read -r x y < <(window_origin "$win")
  for i in 1 2 3 4 5 6; do
    windows_drain
    # From the middle of the number list onto the right-hand list, then the left-hand one, in turn.
    if [ $((i % 2)) -eq 1 ]; then drag $((x + 312)) $((y + 266)) $((x + 530)) $((y + 136))
    else drag $((x + 312)) $((y + 266)) $((x + 98)) $((y + 136)); fi
    if [ "$name" = game ] && wait_window '^Hai perso' 1; then
      press_return "$WIN_ID"
    fi
  done
  windows_drain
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

# measure_session RUN DIR: one session each, side by side, under /usr/bin/time -v: the time without input,
# then a few drags and Exit.
measure_session() {
  local r=$1 dir=$2 rss
  note "run $r: session, ${idle_seconds} s without input, then drags and Exit, game and floor side by side"
  game_window="" floor_window="" game_farewell="" floor_farewell="" game_pid="" floor_pid=""
  # The floor keeps to the left edge and the game centres itself on the wide screen: neither hides the other.
  drive_to_window floor "$dir" || note "floor: did not reach its window"
  drive_to_window game "$dir" || note "game: did not reach its window"
  if [ -n "$game_window" ] && [ -n "$floor_window" ]; then
    measure_idle "$r" "$dir"
  fi
  drags_and_exit game "$dir" || note "game: drags and Exit did not go through (see $dir/game.log)"
  drags_and_exit floor "$dir" || note "floor: Exit did not go through"
  for p in "${game_pid:-}" "${floor_pid:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  wait "${game_wrapper:-0}" "${floor_wrapper:-0}" 2>/dev/null || true
  for name in game floor; do
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/$name.time" 2>/dev/null)
    [ -z "$rss" ] || sample "$r" rss "$name" "$(awk -v k="$rss" 'BEGIN { printf "%.3f", k / 1024 }')"
  done
  [ -z "$game_farewell" ] || sample "$r" farewell game "$game_farewell"
  [ -z "$floor_farewell" ] || sample "$r" farewell floor "$floor_farewell"
}

# measure_idle RUN DIR: the run time the scheduler counts in nanoseconds for every thread, beside utime +
# stime (10 ms steps), the main thread's wake-ups and the X server's time.
measure_idle() {
  local r=$1 dir=$2 hz g0 g1 f0 f1 x0 x1 gn0 gn1 fn0 fn1 gu0 gu1 gs0 gs1 fs0 fs1 t0 t1
  # The pointer rests off both windows: no hover, no tooltip.
  xdotool mousemove 1910 1070
  sleep 2
  hz=$(getconf CLK_TCK)
  g0=$(cpu_ticks "$game_pid") f0=$(cpu_ticks "$floor_pid") x0=$(cpu_ticks "$XVFB_PID")
  gn0=$(cpu_ns "$game_pid") fn0=$(cpu_ns "$floor_pid")
  gu0=$(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  gs0=$(threads_switches "$game_pid") fs0=$(threads_switches "$floor_pid")
  t0=$EPOCHREALTIME
  sleep "$idle_seconds"
  g1=$(cpu_ticks "$game_pid") f1=$(cpu_ticks "$floor_pid") x1=$(cpu_ticks "$XVFB_PID")
  gn1=$(cpu_ns "$game_pid") fn1=$(cpu_ns "$floor_pid")
  gu1=$(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  gs1=$(threads_switches "$game_pid") fs1=$(threads_switches "$floor_pid")
  t1=$EPOCHREALTIME
  percent() { awk -v a="$1" -v b="$2" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.3f", (b - a) / hz / (t1 - t0) * 100 }'; }
  per_second() { awk -v a="$1" -v b="$2" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", (b - a) / (t1 - t0) }'; }
  # More digits than shown, so that the ratio is not one of rounded figures.
  ns_percent() { awk -v a="$1" -v b="$2" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.5f", (b - a) / 1e9 / (t1 - t0) * 100 }'; }
  sample "$r" idle game "$(ns_percent "$gn0" "$gn1")"
  sample "$r" idle floor "$(ns_percent "$fn0" "$fn1")"
  sample "$r" idle_ticks game "$(percent "$g0" "$g1")"
  sample "$r" idle_ticks floor "$(percent "$f0" "$f1")"
  sample "$r" idle_ticks xvfb "$(percent "$x0" "$x1")"
  sample "$r" wakeups game "$(per_second "$gs0" "$gs1")"
  sample "$r" wakeups floor "$(per_second "$fs0" "$fs1")"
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
  } >"$dir/idle.tsv"
}

# measure_wine RUN DIR: the executable under Wine to its name box, against a bare Win32 program.
measure_wine() {
  local r=$1 dir=$2 run name exe t0 pid ms
  note "run $r: Wine, $runs runs each of vellatro.exe and the Win32 floor"
  printf 'program\trun\tlaunch_to_name_box_ms\n' >"$dir/wine.tsv"
  for run in $(seq 0 "$runs"); do
    for name in game floor; do
      exe=$wine_exe
      [ "$name" = floor ] && exe=$floor_exe
      windows_drain
      t0=$EPOCHREALTIME
      "$wine64" "$exe" >>"$dir/wine.log" 2>&1 &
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
      [ "$run" -gt 0 ] || continue
      printf '%s\t%s\t%s\n' "$name" "$run" "$ms" >>"$dir/wine.tsv"
      [ "$ms" = - ] || sample "$r" wine "$name" "$ms"
    done
  done
}

# measure_whole_game: a whole game without input, from the greeting's answer to the farewell box.
measure_whole_game() {
  local started
  note "whole game: about 5 minutes"
  windows_drain
  start_program game "$out/whole_game.log"
  if wait_window '^Vellatro$' 30 && answer_name; then
    settle_focus "$GREETING_ID"
    if press_space_stamped && started=$KEY_AT && wait_window '^Data ' 330; then
      whole_game=$(awk -v a="$started" -v b="$WIN_AT" 'BEGIN { printf "%.3f", b - a }')
      printf 'greeting_answered\t%s\nfarewell_shown\t%s\nseconds\t%s\n' "$started" "$WIN_AT" "$whole_game" \
        >"$out/whole_game.tsv"
    fi
  fi
  stop_program
}

# ---- The verdicts ----------------------------------------------------------------------------------------

values() { awk -F'\t' -v r="$1" -v f="$2" -v p="$3" '($1 == r || r == "") && $2 == f && $3 == p { print $4 }' "$samples"; }
# median RUN FIGURE PROGRAM [FORMAT]: of one run's samples, or of every run's when RUN is empty.
median() { values "$1" "$2" "$3" | summary "${4:-%.6f}" | cut -d' ' -f1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
# The game/floor ratio of each run's medians, as "r1 r2 r3".
run_ratios() {
  local r out_ratios=()
  for r in $(seq "$repeat"); do out_ratios+=("$(ratio "$(median "$r" "$1" game)" "$(median "$r" "$1" floor)")"); done
  echo "${out_ratios[*]}"
}
# met RATIOS LIMIT: "yes" when every run's ratio is at most LIMIT; a run without a figure is not a yes.
met() {
  awk -v l="$2" -v rs="$1" 'BEGIN {
    n = split(rs, v, " "); yes = 0; got = 0
    for (i = 1; i <= n; i++) if (v[i] != "-") { got++; if (v[i] + 0 <= l + 0) yes++ }
    if (got == 0) print "-"; else if (yes == n) print "yes"; else printf "NO (%d of %d runs)\n", yes, n }'
}
# pooled FIGURE PROGRAM [FORMAT]: the median of every run's samples together, with the lowest and highest.
pooled() {
  local m lo hi
  read -r m lo hi < <(values "" "$1" "$2" | summary "${3:-%.1f}")
  if [ "$m" = - ]; then echo "-"; else echo "$m ($lo-$hi)"; fi
}
# per_run FIGURE PROGRAM: every run's value, "a, b, c".
per_run() { values "" "$1" "$2" | paste -sd, | sed 's/,/, /g'; }
row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }

# figure_row LABEL FIGURE LIMIT [FORMAT]: one comparison against the floor, each run's ratio, the verdict.
figure_row() {
  local rs
  rs=$(run_ratios "$2")
  row "$1" "$(pooled "$2" game "${4:-}")" "$(pooled "$2" floor "${4:-}")" "${rs// /, }" "<= $3 x floor" \
    "$(met "$rs" "$3")"
}

report() {
  local loads
  loads=$(cat "$out"/run-*/load | paste -sd, | sed 's/,/, /g')
  echo "Vellatro benchmark, $(date -I), $(nproc) cores, Xvfb; $repeat runs of the whole comparison, load average" \
    "at each run's start: $loads"
  echo "Each figure: median of every run's samples (lowest-highest); game/floor: each run's own ratio, in order."
  echo "A target is met only when every run meets it."
  echo
  row "figure" "game" "floor" "game/floor per run" "target" "met?"
  row "---" "---:" "---:" "---:" "---" "---"
  figure_row "start-up: launch to name box (ms)" box 1.2
  # CPU time is what other work on the machine hardly moves: the steadiest start-up figure.
  figure_row "start-up: CPU, launch to name box (ms, all threads)" cpu_box 1.1
  figure_row "start-up: greeting answered to window (ms)" window 1.2
  figure_row "peak memory, RSS (MiB)" rss 1.15
  # From the scheduler's nanosecond counts: utime and stime come in 10 ms steps, coarse for so small a figure.
  figure_row "CPU in ${idle_seconds} s without input (% of one core)" idle 1.1 "%.3f"
  if [ $with_wine -eq 1 ]; then
    figure_row "Wine: launch to name box (ms)" wine 1.2
  else
    row "Wine: launch to name box (ms)" "not run" "-" "-" "<= 1.2 x floor" "-"
  fi
  if [ $full_game -eq 1 ]; then
    local off
    off=$(awk -v s="$whole_game" 'BEGIN { if (s == "") print ""; else printf "%+.3f", s - 300.699 }')
    row "whole game, greeting to farewell (s)" "${whole_game:--} (${off:--})" "-" "-" "300.699 +- 0.050" \
      "$(awk -v o="$off" 'BEGIN { if (o == "") print "-"; else { a = o < 0 ? -o : o; print (a <= 0.050 ? "yes" : "NO") } }')"
  else
    row "whole game, greeting to farewell (s)" "not run (--full-game)" "-" "-" "300.699 +- 0.050" "-"
  fi
  echo
  echo "- CPU time spent, all threads (median ms), read a moment after the name box was seen, with what the" \
    "program began once it was up (the game builds its window then): game $(median "" cpu_late game %.1f), floor" \
    "$(median "" cpu_late floor %.1f) (per run $(run_ratios cpu_late | sed 's/ /, /g'))."
  echo "- CPU time spent, all threads (median ms), from greeting answered to window: game" \
    "$(median "" cpu_window game %.1f), floor $(median "" cpu_window floor %.1f) (per run" \
    "$(run_ratios cpu_window | sed 's/ /, /g'))."
  echo "- Without input, each run, from utime + stime in 10 ms steps (% of one core): game $(per_run idle_ticks game);" \
    "floor $(per_run idle_ticks floor); X server $(per_run idle_ticks xvfb) (drawing for both). Main thread's" \
    "wake-ups per second: game $(per_run wakeups game); floor $(per_run wakeups floor)."
  echo "- Exit clicked to farewell box on screen, each run (ms): game $(per_run farewell game); floor" \
    "$(per_run farewell floor). The whole game's figure includes this wait for the box."
  echo "- Start-up times stretch when other programs keep the cores busy: read them with the load average above."
  echo "Raw figures: ${out#"$root"/}"
}

# ---- The run ---------------------------------------------------------------------------------------------

main() {
  local r dir
  mkdir -p "$out"
  : >"$samples"
  trap cleanup EXIT
  prepare
  desktop_up
  [ $with_wine -eq 0 ] || wine_up
  whole_game=""
  for r in $(seq "$repeat"); do
    dir=$out/run-$r
    mkdir -p "$dir"
    cut -d' ' -f1 /proc/loadavg >"$dir/load"
    note "run $r of $repeat, load average $(cat "$dir/load")"
    measure_startup "$r" "$dir"
    measure_session "$r" "$dir"
    [ $with_wine -eq 0 ] || measure_wine "$r" "$dir"
    note "run $r: game/floor launch to name box $(ratio "$(median "$r" box game)" "$(median "$r" box floor)")," \
      "greeting to window $(ratio "$(median "$r" window game)" "$(median "$r" window floor)")," \
      "memory $(ratio "$(median "$r" rss game)" "$(median "$r" rss floor)")," \
      "idle CPU $(ratio "$(median "$r" idle game)" "$(median "$r" idle floor)")," \
      "Wine $(ratio "$(median "$r" wine game)" "$(median "$r" wine floor)")"
  done
  [ $with_wine -eq 0 ] || { wineserver -k || true; unset WINEPREFIX; }
  [ $full_game -eq 0 ] || measure_whole_game
  report | tee "$out/table.md"
}

main
