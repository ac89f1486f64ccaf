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
# their own socket, which is killed at the end.
set -u
program=$(realpath "$1")
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }
unset TMUX

runtime=$(mktemp -d "${TMPDIR:-/tmp}/selvara-nodisplay-XXXXXX")
chmod 700 "$runtime"
server="selvara-nodisplay-$$"
tm() { tmux -L "$server" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$runtime"; }
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tm capture-pane -p -t "$1"; }
# Waits up to 10 s for a text on the screen of a window.
wait_for() {
  local window=$1 text=$2
  for _ in $(seq 200); do
    screen "$window" | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "'$text' did not appear in $window"
  screen "$window" | sed 's/^/    | /'
  return 1
}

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
term=$(tm show-options -gv default-terminal)

# One life in a fresh shell whose environment is the given settings only.
life() {
  local window=$1
  shift
  tm new-window -d -n "$window" \
    "env -i HOME=${HOME:-/tmp} PATH=/usr/bin:/bin TERM=$term XDG_RUNTIME_DIR=$runtime TZ=UTC LC_ALL=C.UTF-8 $* bash --norc --noprofile"
  tm send-keys -t "$window" "PS1='ready> '" Enter
  wait_for "$window" "ready>" || return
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
