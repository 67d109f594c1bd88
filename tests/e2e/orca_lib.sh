# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Orca listening, for the screen-reader tests of the game and of the page. Orca writes each utterance to its
# debug file as "SPEECH OUTPUT: '...'" before it hands it to a speech server, so no voice is needed.
#
#   orca_own_bus SCRIPT ARGS...  runs the script again inside a private session bus, once (call it first)
#   orca_start                   the accessibility bus and Orca, on a desktop already started; sourced after
#                                tests/desktop/desktop.sh and tests/e2e/e2e_lib.sh, once e2e_begin has set work
#   hear REGEX [SECONDS]         waits until Orca has said a line matching REGEX (extended, whole line) since
#                                the last press; sets HEARD
#   press KEY...                 real keys by xdotool; what Orca says from now on is what they made it say
#   said                         what Orca has said since the last press, one utterance a line
# A failure's report ends with everything Orca said.

orca_own_bus() {
  [ -z "${VELLATRO_OWN_BUS:-}" ] || return 0
  local tool
  for tool in dbus-run-session orca; do
    command -v "$tool" >/dev/null || { echo "orca: FAIL: $tool is missing: run scripts/install-deps.sh desktop-tests" >&2; exit 1; }
  done
  VELLATRO_OWN_BUS=1 exec dbus-run-session -- "$@"
}

speech=""
said_from=0
HEARD=""

# The debug file's lines read: TIME - SPEECH OUTPUT: 'TEXT'{VOICE} (a space before the voice for keys).
utterances() { tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*}\$/\1/p"; }
said() { tail -n +"$((said_from + 1))" "$speech" 2>/dev/null | utterances; }

hear() {
  local regex=$1 deadline=$((SECONDS + ${2:-10}))
  while ((SECONDS < deadline)); do
    HEARD=$(said | grep -E -m 1 -x -- "$regex" || true)
    [ -n "$HEARD" ] && return 0
    sleep 0.1
  done
  return 1
}

press() {
  said_from=$(wc -l <"$speech")
  xdotool key "$@"
}

e2e_on_fail() {
  if [ -s "$speech" ]; then
    echo "orca: what Orca said:" >&2
    utterances <"$speech" | sed 's/^/  /' >&2 || true
  fi
}

# shellcheck disable=SC2154 # work and out are e2e_begin's
orca_start() {
  speech="$work/orca.debug"
  rm -f "$out/orca.debug"
  E2E_KEEP+=("$speech")
  mkdir -p "$work/prefs"
  # Orca refuses to start while another of the same user runs, whatever its bus: another test's ends first.
  desktop_until 300 sh -c "! pgrep -u $(id -u) -x orca" || fail "another Orca has been running for 5 minutes"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  desktop_track "$!"
  # No speech server is needed, nor a braille display: Orca's debug file holds what it would say. Orca writes
  # that file in blocks unless it is a terminal: it is given one (script's), whose output is copied at once.
  script -q -f -e -c "orca -d braille -u $work/prefs --debug-file /dev/stdout" "$speech" >/dev/null 2>&1 </dev/null &
  desktop_track "$!"
  hear 'Screen reader on\.' 30 || fail "Orca did not start (see orca.debug)"
  say "Orca is on"
}
