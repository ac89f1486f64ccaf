#!/usr/bin/env bash
# The tray program on a virtual X display that has no notification area
# yet (and no tray watcher on the session bus): it still starts, adds its
# icon and keeps updating; when trayer starts later the icon docks in it
# and its menu opens; SIGTERM ends the program cleanly, removing the icon,
# with status 0.
#
#   no_tray_host_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) when Xvfb, trayer, xdotool or xwininfo is not installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb trayer xdotool xwininfo

record=$session_dir/calls.jsonl
log=$session_dir/program.log
export TZ=UTC LC_ALL=C.UTF-8

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "--- last calls of the record:"; calls show 30 | sed 's/^/    | /'
    echo "--- the program's output:"; sed 's/^/    | /' "$log" 2>/dev/null
    echo "$failures failures"
    exit 1
  fi
  echo "no notification area at first: all checks passed"
  exit 0
}
require() {
  local message=$1
  shift
  "$@" || { fail "$message"; finish; }
}

start_display
start_bus
panel_present && { fail "a panel is there before trayer was started"; finish; }

env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_RECORD="$record" \
  XDG_RUNTIME_DIR="$session_dir/runtime" "$program" </dev/null >"$log" 2>&1 &
pid=$!
session_pids+=("$pid")

require "no Location box was shown" wait_until 15 window_shown '^Location$'
require "the Location box did not get the keyboard focus" wait_until 5 window_focused "$(visible_window '^Location$')"
xdotool key Return
require "Enter did not close the Location box" wait_until 5 window_hidden '^Location$'

# The icon is added with nowhere to dock, and the updates go on: the first
# a second later, then one a second, each waking the event loop (the main
# thread's voluntary context switches), for 3 s without a crash.
require "the icon was not added" wait_until 5 calls has Shell_NotifyIconA action=NIM_ADD "tip=Selvara 2004"
require "no update followed the icon" wait_until 10 calls has Shell_NotifyIconA action=NIM_MODIFY "tip~[A-Za-z ]+ [0-9]+% "
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status" 2>/dev/null; }
woken=$(wakes)
for _ in $(seq 30); do
  running "$pid" || break
  sleep 0.1
done
running "$pid" || { wait "$pid"; fail "the program ended with status $? without a notification area"; finish; }
[ $(($(wakes) - woken)) -ge 2 ] || fail "the program woke $(($(wakes) - woken)) times in 3 s: its timer has stopped"
{ calls has ExitProcess || calls has Shell_NotifyIconA action=NIM_DELETE; } && fail "the icon was removed or the program ended without a notification area"

# trayer comes late: the icon docks in it, and a right click opens the menu
# with the latest phase line first.
start_tray_host
require "the icon did not dock in trayer started after it" wait_until 10 icon_docked Selvara
tip=$(calls values Shell_NotifyIconA tip action=NIM_MODIFY | tail -n 1)
lines=$(calls size)
right_click_icon Selvara 6
if wait_until 5 menu_shown Selvara; then
  first=$(calls --from "$lines" values AppendMenuA text flags=MF_STRING id=1 | head -n 1)
  [ "$first" = "$tip" ] || fail "the menu's first line is '$first', want the tip '$tip'"
  xdotool key Escape
  wait_until 5 menu_hidden Selvara || fail "Escape did not close the menu"
  calls --from "$lines" has PostMessageA message=WM_COMMAND &&
    fail "Escape chose a menu entry"
else
  fail "a right click on the late-docked icon showed no menu"
fi

# SIGTERM: the icon goes, and the program ends with 0.
kill -TERM "$pid"
if wait_exit "$pid" 10; then
  [ "$exit_status" -eq 0 ] || fail "SIGTERM ended the program with status $exit_status, want 0"
else
  fail "the program still runs 10 s after SIGTERM"
fi
[ "$(calls count Shell_NotifyIconA action=NIM_DELETE)" -eq 1 ] || fail "SIGTERM did not remove the icon once"
calls has ExitProcess exitCode=0 || fail "the program did not end through ExitProcess(0)"
wait_until 5 icon_gone Selvara || fail "the icon is still docked after the program ended"
finish
