# Shared by bench/run.sh: a private desktop (Xvfb, openbox, PulseAudio) and the player's hand (xdotool).
# Sourced, not run. Every wait has a deadline so that a broken build never hangs the benchmark.

BENCH_PIDS=()

note() { printf '[bench %s] %s\n' "$(date +%T)" "$*" >&2; }

# Starts Xvfb on the first free display from 77 on, then openbox; exports DISPLAY.
desktop_start() {
  local work=$1 n
  for n in $(seq 77 97); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    BENCH_PIDS+=("$XVFB_PID")
    export DISPLAY=":$n"
    local i
    for i in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.05
    done
    xdpyinfo >/dev/null 2>&1 || { note "Xvfb did not start on :$n"; return 1; }
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    BENCH_PIDS+=("$!")
    # Without a window manager new windows get no focus and keys go nowhere.
    for i in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      sleep 0.05
    done
    note "openbox did not start"
    return 1
  done
  note "no free X display between :77 and :97"
  return 1
}

# Uses the PulseAudio server already reachable, else starts one with a null sink in the work folder, so that
# Qt Multimedia finds an output device as on a real desktop. Exports PULSE_SERVER.
sound_start() {
  local work=$1 server
  if server=$(pactl info 2>/dev/null | sed -n 's/^Server String: //p') && [ -n "$server" ]; then
    export PULSE_SERVER=$server
    note "using the running PulseAudio at $server"
    return 0
  fi
  mkdir -p "$work/pulse-runtime"
  chmod 700 "$work/pulse-runtime"
  # As root PulseAudio needs -n and explicit modules; anonymous auth saves sharing a cookie.
  XDG_RUNTIME_DIR="$work/pulse-runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L module-null-sink \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse-runtime/native" \
    >"$work/pulseaudio.log" 2>&1 &
  BENCH_PIDS+=("$!")
  export PULSE_SERVER="unix:$work/pulse-runtime/native"
  local i
  for i in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  note "PulseAudio did not start (see $work/pulseaudio.log)"
  return 1
}

# Stops what this benchmark started, newest first, by process id.
bench_stop_all() {
  local i pid
  for ((i = ${#BENCH_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${BENCH_PIDS[i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${BENCH_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  BENCH_PIDS=()
}

# The window watcher: openbox rewrites the root's _NET_CLIENT_LIST the moment it takes a window on screen,
# and xprop -spy reports each change; a reader stamps every line as it arrives, so the moment a window
# appears is known to well under a millisecond whatever the waits below cost.
declare -A PRESENT=()
SPY_LOG="" SPY_LINE=0
spy_start() {
  SPY_LOG=$1/windows.log
  : >"$SPY_LOG"
  stdbuf -oL xprop -root -spy _NET_CLIENT_LIST 2>/dev/null > >(
    while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >>"$SPY_LOG"
  ) &
  BENCH_PIDS+=("$!")
  local i
  for i in $(seq 100); do
    [ -s "$SPY_LOG" ] && break
    sleep 0.02
  done
  spy_drain
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# A pause without starting a process, so that waiting costs the machine almost nothing.
exec {NAP_FD}<> <(:)
nap() { read -r -t "$1" -u "$NAP_FD" _ || true; }

# present_from LINE: the windows of one report become the ones on screen; prints those that were not.
# X reuses window ids from one program to the next, so "new" means "not in the report before".
present_from() {
  local id fresh=()
  local -A now=()
  for id in $(grep -o '0x[0-9a-f]*' <<<"$1"); do
    now[$id]=1
    [ -n "${PRESENT[$id]:-}" ] || fresh+=("$id")
  done
  PRESENT=()
  for id in "${!now[@]}"; do PRESENT[$id]=1; done
  FRESH=("${fresh[@]}")
}

# Takes every window reported so far as old.
spy_drain() {
  while spy_next; do :; done
  return 0
}

# spy_next: reads the reports not read yet, one at a time. Sets LINE_AT and FRESH; returns 1 when there is
# none.
SPY_PENDING=()
spy_next() {
  if [ ${#SPY_PENDING[@]} -eq 0 ]; then
    mapfile -t -s "$SPY_LINE" SPY_PENDING <"$SPY_LOG"
  fi
  [ ${#SPY_PENDING[@]} -gt 0 ] || return 1
  local line=${SPY_PENDING[0]}
  # A line still being written is read again next time.
  if [[ $line != *"window id"* ]]; then
    SPY_PENDING=()
    return 1
  fi
  SPY_PENDING=("${SPY_PENDING[@]:1}")
  SPY_LINE=$((SPY_LINE + 1))
  LINE_AT=${line%% *}
  present_from "$line"
}

# wait_window REGEX SECONDS: waits for a new window whose title matches REGEX (extended). Sets WIN_ID and
# WIN_AT (seconds since the epoch, when it came on screen); returns 1 when none came in time.
wait_window() {
  local regex=$1 deadline id name
  deadline=$(($(now_us) + $2 * 1000000))
  WIN_ID="" WIN_AT=""
  while :; do
    while spy_next; do
      for id in "${FRESH[@]}"; do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        if [[ $name =~ $regex ]]; then
          WIN_ID=$id WIN_AT=$LINE_AT
          return 0
        fi
      done
    done
    [ "$(now_us)" -ge "$deadline" ] && return 1
    nap 0.01
  done
}

# wait_gone WINDOW SECONDS: waits for the window to leave the screen. Sets GONE_AT; returns 1 when it
# stayed.
wait_gone() {
  local id=$1 deadline
  deadline=$(($(now_us) + $2 * 1000000))
  GONE_AT=""
  while :; do
    while spy_next; do
      if [ -z "${PRESENT[$id]:-}" ]; then
        GONE_AT=$LINE_AT
        return 0
      fi
    done
    [ "$(now_us)" -ge "$deadline" ] && return 1
    nap 0.01
  done
}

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
  BENCH_PIDS+=("$!")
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

# Waits until the window has the keyboard focus, then a little more for the toolkit to take it in: a key
# sent earlier may be lost. This wait is never inside a measured span.
wait_focus() {
  local id=$(($1)) i
  for i in $(seq 100); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] && break
    sleep 0.02
  done
  sleep 0.25
}

# press_return WINDOW: answers a box once it has the focus.
press_return() {
  wait_focus "$1"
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

# Median, lowest and highest of the numbers on standard input: "median min max".
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "- - -"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}
