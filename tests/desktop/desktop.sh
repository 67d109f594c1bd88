# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private desktop for the tests and the benchmark, sourced, not run: an X server with a window manager,
# PulseAudio with a null sink whose monitor can be recorded, and what a person's eyes and hands need on it
# (waiting for a window and for the focus, reading a pixel, taking a screenshot). Every wait has a deadline.
#
#   desktop_start WORK [SCREEN [DPI]]  Xvfb and openbox; exports DISPLAY. VELLATRO_DISPLAYS=FIRST-LAST picks
#                                      the first free display of that range, otherwise the server picks one.
#   desktop_attach WORK                the window watcher alone, on a DISPLAY started by someone else
#   sound_start WORK                   PulseAudio with the null sink vsink; exports PULSE_SERVER, PULSE_SINK
#   sound_record FILE / sound_record_stop, sound_bursts FILE (what a recording holds: lasers, explosions)
#   wait_window REGEX SECONDS [PID]    a window new on screen; sets WIN_ID and WIN_AT
#   wait_gone ID SECONDS               the window left the screen; sets GONE_AT
#   wait_focus ID [SECONDS]            the window has the keyboard focus
#   pixel X Y, screenshot FILE
#   desktop_track PID, desktop_stop    what was started here is stopped newest first, by process id

DESKTOP_PIDS=()
XVFB_PID=""
SOUND_RECORD_PID=""

desktop_track() { DESKTOP_PIDS+=("$@"); }

# Stops what this library started, newest first, and waits for each.
desktop_stop() {
  local i pid
  for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do kill "${DESKTOP_PIDS[i]}" 2>/dev/null || true; done
  for pid in "${DESKTOP_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  DESKTOP_PIDS=()
}

desktop_say() { echo "desktop: $*" >&2; }

# Polls a command until it succeeds or SECONDS pass: desktop_until SECONDS COMMAND...
desktop_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

desktop_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

desktop_start() {
  local work=$1 screen=${2:-1280x1024x24} dpi=${3:-} n first last
  # No reset: when the last client leaves, a resetting server would drop the window manager's hold on the
  # screen and refuse the next one.
  local args=(-screen 0 "$screen" -nolisten tcp -noreset)
  [ -z "$dpi" ] || args+=(-dpi "$dpi")
  mkdir -p "$work"
  XVFB_PID=""
  if [ -n "${VELLATRO_DISPLAYS:-}" ]; then
    first=${VELLATRO_DISPLAYS%-*} last=${VELLATRO_DISPLAYS#*-}
    for ((n = first; n <= last; n++)); do
      [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
      Xvfb ":$n" "${args[@]}" >"$work/xvfb.log" 2>&1 &
      XVFB_PID=$!
      export DISPLAY=":$n"
      # Another program may take the display first: then this server ends and the next number is tried.
      desktop_until 15 sh -c "xdpyinfo || ! kill -0 $XVFB_PID" && xdpyinfo >/dev/null 2>&1 && break
      kill "$XVFB_PID" 2>/dev/null || true
      wait "$XVFB_PID" 2>/dev/null || true
      XVFB_PID=""
    done
    [ -n "$XVFB_PID" ] || { desktop_say "no free X display in $VELLATRO_DISPLAYS"; return 1; }
  else
    Xvfb -displayfd 3 "${args[@]}" 3>"$work/display" 2>"$work/xvfb.log" &
    XVFB_PID=$!
    desktop_until 15 test -s "$work/display" || { desktop_say "Xvfb did not start: $(cat "$work/xvfb.log")"; return 1; }
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    desktop_until 15 xdpyinfo || { desktop_say "display $DISPLAY does not answer"; return 1; }
  fi
  desktop_track "$XVFB_PID"
  # Without a window manager new windows get no focus, keys go nowhere, and Wine waits on every window it
  # hides for a state change that only a window manager makes.
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  desktop_track "$!"
  desktop_until 15 desktop_wm_running || { desktop_say "openbox did not start on $DISPLAY"; return 1; }
  desktop_attach "$work"
}

# --- Sound ------------------------------------------------------------------------------------------------
# As root PulseAudio needs -n and explicit modules; anonymous auth saves sharing a cookie. Without norewinds a
# sound that starts on the running sink rewrites audio its monitor has already handed out, and a recording
# keeps only a sliver of it.
sound_start() {
  local work=$1
  mkdir -p "$work"
  export PULSE_SERVER="unix:$work/pulse.socket" PULSE_SINK=vsink
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false \
    -L "module-null-sink sink_name=vsink rate=44100 channels=2 norewinds=1" \
    -L "module-native-protocol-unix socket=$work/pulse.socket auth-anonymous=1" \
    --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
  desktop_track "$!"
  desktop_until 15 pactl info || { desktop_say "PulseAudio did not start (see $work/pulse.log)"; return 1; }
  pactl set-default-sink vsink
}

# Records what the null sink plays, as a 16-bit stereo wave.
sound_record() {
  parecord --device=vsink.monitor --file-format=wav --format=s16le --rate=44100 --channels=2 "$1" &
  SOUND_RECORD_PID=$!
  desktop_track "$SOUND_RECORD_PID"
}

# Ends the recording cleanly, so that the wave's header holds its length.
sound_record_stop() {
  [ -n "$SOUND_RECORD_PID" ] || return 0
  kill -INT "$SOUND_RECORD_PID" 2>/dev/null || true
  wait "$SOUND_RECORD_PID" 2>/dev/null || true
  SOUND_RECORD_PID=""
}

# The bursts of sound in a recording, one line each: kind (laser or explosion), start and length in seconds,
# peak. 10 ms blocks louder than 0.02 of full scale, joined across gaps shorter than 0.15 s; the laser lasts
# 0.35 s, the explosion 0.8 s. sound_bursts FILE
sound_bursts() {
  sox "$1" -c 1 -t dat - | awk '
  NR > 2 {
    block = int($1 * 100); level = $2 < 0 ? -$2 : $2
    if (block != current) { if (loud) print current / 100, top; current = block; loud = 0; top = 0 }
    if (level > 0.02) loud = 1
    if (level > top) top = level
  }' | awk '
  function close_burst() { printf "%s %.2f %.2f %.3f\n", (end - start >= 0.55 ? "explosion" : "laser"), start, end - start, peak }
  {
    if (started && $1 - end > 0.15) { close_burst(); started = 0 }
    if (!started) { start = $1; peak = 0; started = 1 }
    end = $1 + 0.01; if ($2 > peak) peak = $2
  }
  END { if (started) close_burst() }'
}

# --- Windows coming and going -------------------------------------------------------------------------------
# openbox rewrites the root's _NET_CLIENT_LIST the moment it takes a window on screen, and xprop -spy reports
# each change; a reader stamps every line as it arrives, so the moment a window appears is known to well
# under a millisecond, whatever the waits below cost. "New" means not in the report before: X reuses window
# ids from one program to the next. The reports are read in this shell: call the waits without $(...).
declare -A DESKTOP_PRESENT=() DESKTOP_NEW=()
DESKTOP_SPY_LOG="" DESKTOP_SPY_LINE=0 DESKTOP_SPY_PENDING=() DESKTOP_FRESH=() DESKTOP_LINE_AT=""
WIN_ID="" WIN_AT="" GONE_AT=""

desktop_attach() {
  mkdir -p "$1"
  DESKTOP_SPY_LOG=$1/windows.log
  DESKTOP_SPY_LINE=0 DESKTOP_SPY_PENDING=() DESKTOP_PRESENT=() DESKTOP_NEW=()
  : >"$DESKTOP_SPY_LOG"
  stdbuf -oL xprop -root -spy _NET_CLIENT_LIST 2>/dev/null > >(
    while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >>"$DESKTOP_SPY_LOG"
  ) &
  desktop_track "$!"
  local i
  for i in $(seq 100); do
    [ -s "$DESKTOP_SPY_LOG" ] && break
    sleep 0.02
  done
  windows_drain
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# A pause without starting a process, so that waiting costs the machine almost nothing.
exec {DESKTOP_NAP_FD}<> <(:)
nap() { read -r -t "$1" -u "$DESKTOP_NAP_FD" _ || true; }

# Reads the next report not read yet. Sets DESKTOP_LINE_AT and DESKTOP_FRESH; returns 1 when there is none.
windows_next() {
  if [ ${#DESKTOP_SPY_PENDING[@]} -eq 0 ]; then
    mapfile -t -s "$DESKTOP_SPY_LINE" DESKTOP_SPY_PENDING <"$DESKTOP_SPY_LOG"
  fi
  [ ${#DESKTOP_SPY_PENDING[@]} -gt 0 ] || return 1
  local line=${DESKTOP_SPY_PENDING[0]} id
  # Before the window manager has made its list, xprop says "not found.": no window yet, and the next line
  # follows. Any other line without its windows is still being written, and is read again next time.
  if [[ $line != *"window id"* && $line != *"not found."* ]]; then
    DESKTOP_SPY_PENDING=()
    return 1
  fi
  DESKTOP_SPY_PENDING=("${DESKTOP_SPY_PENDING[@]:1}")
  DESKTOP_SPY_LINE=$((DESKTOP_SPY_LINE + 1))
  DESKTOP_LINE_AT=${line%% *}
  local -A now=()
  DESKTOP_FRESH=()
  for id in $(grep -o '0x[0-9a-f]*' <<<"$line"); do
    now[$id]=1
    [ -n "${DESKTOP_PRESENT[$id]:-}" ] || DESKTOP_FRESH+=("$id")
  done
  DESKTOP_PRESENT=()
  for id in "${!now[@]}"; do DESKTOP_PRESENT[$id]=1; done
  for id in "${DESKTOP_FRESH[@]}"; do DESKTOP_NEW[$id]=$DESKTOP_LINE_AT; done
}

# Takes every window reported so far as old.
windows_drain() {
  while windows_next; do :; done
  DESKTOP_NEW=()
}

# wait_window REGEX SECONDS [PID]: waits for a new window whose title matches REGEX (extended), giving up
# early when PID has ended. Sets WIN_ID (decimal, as xdotool prints it) and WIN_AT (seconds since the epoch,
# when it came on screen); returns 1 when none came in time. New windows stay candidates until a wait takes
# them, they leave, or windows_drain: a title set just after the window came is still seen.
wait_window() {
  local regex=$1 pid=${3:-} deadline id name
  deadline=$(($(now_us) + $2 * 1000000))
  WIN_ID="" WIN_AT=""
  while :; do
    while windows_next; do :; done
    for id in "${!DESKTOP_NEW[@]}"; do
      if [ -z "${DESKTOP_PRESENT[$id]:-}" ]; then
        unset "DESKTOP_NEW[$id]"
        continue
      fi
      name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      # The first to come, when several match.
      if [[ $name =~ $regex ]] && { [ -z "$WIN_ID" ] || [[ ${DESKTOP_NEW[$id]} < $WIN_AT ]]; }; then
        WIN_ID=$id WIN_AT=${DESKTOP_NEW[$id]}
      fi
    done
    if [ -n "$WIN_ID" ]; then
      unset "DESKTOP_NEW[$WIN_ID]"
      WIN_ID=$((WIN_ID))
      return 0
    fi
    [ "$(now_us)" -lt "$deadline" ] || return 1
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    nap 0.01
  done
}

# wait_gone ID SECONDS: waits for the window to leave the screen. Sets GONE_AT.
wait_gone() {
  local id deadline
  id=$(printf '0x%x' "$1")
  deadline=$(($(now_us) + $2 * 1000000))
  GONE_AT=""
  while :; do
    if [ -z "${DESKTOP_PRESENT[$id]:-}" ]; then
      GONE_AT=${DESKTOP_LINE_AT:-$EPOCHREALTIME}
      return 0
    fi
    windows_next && continue
    [ "$(now_us)" -lt "$deadline" ] || return 1
    nap 0.01
  done
}

# wait_focus ID [SECONDS]: keys go to the focused window, so wait until the window manager has given it the
# focus. A window mapped while its program is busy can miss it: the window manager is asked again every few
# seconds, as a person would click on it.
wait_focus() {
  local id=$(($1)) deadline=$((SECONDS + ${2:-20})) ask=$SECONDS
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]; do
    ((SECONDS < deadline)) || return 1
    if ((SECONDS >= ask)); then
      xdotool windowactivate "$id" >/dev/null 2>&1 || true
      ask=$((SECONDS + 3))
    fi
    sleep 0.05
  done
}

# --- Eyes ---------------------------------------------------------------------------------------------------
# The colour of one screen pixel as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

screenshot() { import -window root "$1"; }
