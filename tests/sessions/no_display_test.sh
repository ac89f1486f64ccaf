#!/usr/bin/env bash
# Where no display can be reached the tray program runs in its terminal:
# once with neither DISPLAY nor WAYLAND_DISPLAY set, once with DISPLAY
# naming a display no server holds. In a terminal (tmux) the "Location"
# box is drawn, Enter closes it, the icon's strip appears, and Ctrl-C ends
# the program with status 0 and gives the shell its terminal back.
#
#   no_display_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) without tmux. The sessions run on a tmux server of
# their own socket (tests/lib/tmux_session.sh), which is killed at the end.
set -u
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/../lib/tmux_session.sh"
tmux_need || exit 77

runtime=$(mktemp -d "${TMPDIR:-/tmp}/selvara-nodisplay-XXXXXX")
chmod 700 "$runtime"
tmux_session_start
cleanup() { tmux_session_end; rm -rf "$runtime"; }
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Waits up to 10 s for a text on the screen of a window.
wait_for() { tmux_wait_for "$1" "$2" || { fail "'$2' did not appear in $1"; return 1; }; }

# A display number with no server: neither its socket file, its lock file
# nor its abstract socket exists.
free_display() {
  local n
  for n in $(seq 97 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    echo ":$n"
    return
  done
}

tm new-session -d -s nodisplay -x 100 -y 40 -n idle "sleep 600"

# One life in a fresh shell whose environment is the given settings only.
life() {
  local window=$1
  shift
  tmux_start_shell "$window" "XDG_RUNTIME_DIR=$runtime TZ=UTC LC_ALL=C.UTF-8" "$@" || { fail "$window: no shell"; return; }
  tm send-keys -t "$window" "echo \"display=[\$DISPLAY] wayland=[\$WAYLAND_DISPLAY]\"; '$program'; echo \"ended with \$?\"" Enter
  wait_for "$window" "Location" && wait_for "$window" "Harlsend 55.03N 1.25W" || return
  tm send-keys -t "$window" Enter
  wait_for "$window" "m or right-click the icon" || return
  screen "$window" | grep -qF "Harlsend 55.03N 1.25W" && fail "$window: Enter did not close the Location box"
  tm send-keys -t "$window" C-c
  wait_for "$window" "ended with 0" || return
  [ "$(tm display-message -p -t "$window" '#{alternate_on}')" = "0" ] || fail "$window: the terminal was left on the program's screen"
  screen "$window" | grep -iE "xcb|qt\.|could not connect|selvara:" && fail "$window: the program complained about the display"
}

life unset
screen unset | grep -qF "display=[] wayland=[]" || fail "unset: the shell had a display set"

display=$(free_display)
if [ -z "$display" ]; then
  fail "no display number between :97 and :199 is free"
else
  life absent "DISPLAY=$display"
  screen absent | grep -qF "display=[$display] wayland=[]" || fail "absent: DISPLAY was not $display"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "no display: the terminal is used, all checks passed"
