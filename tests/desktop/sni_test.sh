#!/usr/bin/env bash
# The tray program on a notification area over D-Bus: a private session bus
# and X display, sni_peer.py as the area (watcher and host), then the
# program. The icon must register, show the phase picture and status line 0
# as its tip, announce a new icon and tip exactly when the program modifies
# the icon, and export the program's menu: the entries of the trace's latest
# menu, About opening its box, the host's closing cancelling the menu, the
# host's ContextMenu popping up the program's own menu, Exit ending the
# program with status 0 and the icon leaving the bus.
#
#   sni_test.sh PATH-TO-selvara PATH-TO-selvara-status RESOURCE-FOLDER
#
# Exit 77 (skipped) without dbus-daemon, Xvfb, xdotool or the Python D-Bus
# and GLib modules. Everything started here is ended at the end, by its pid.
set -u
program=$1
status_program=$2
resources=$3
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
peer() { "$python" "$here/sni_peer.py" "$@"; }

for tool in dbus-daemon Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
"$python" -c 'import dbus, dbus.mainloop.glib, dbus.service; from gi.repository import GLib' 2>/dev/null \
  || { echo "python3-dbus or python3-gi is not installed"; exit 77; }

work=$(mktemp -d /tmp/selvara-sni-XXXXXX)
chmod 700 "$work"
mkdir -m 700 "$work/runtime" "$work/home"
trace=$work/trace
log=$work/peer.log
program_pid="" peer_pid="" xvfb_pid="" bus_pid=""
cleanup() {
  for pid in $program_pid $peer_pid $xvfb_pid $bus_pid; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Polls a command every 0.1 s for up to $1 seconds.
wait_until() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
in_trace() { grep -qF -- "$1" "$trace" 2>/dev/null; }
count_in_trace() { grep -cF -- "$1" "$trace" 2>/dev/null; }
more_in_trace() { [ "$(count_in_trace "$1")" -gt "$2" ]; }
# A child that has ended stays a zombie until it is waited for.
running() { kill -0 "$1" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
not_running() { ! running "$1"; }
window_shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
window_gone() { ! window_shown "$1"; }
popup_shown() { xdotool search --onlyvisible --class '^selvara$' >/dev/null 2>&1; }
popup_gone() { ! popup_shown; }
# Closes the box of that title with Enter, pressed again if it stays.
close_box() {
  local title=$1
  wait_until 10 window_shown "$title" || { fail "no window '$title' appeared"; return 1; }
  for _ in 1 2 3; do
    xdotool key Return
    wait_until 2 window_gone "$title" && return 0
  done
  fail "the window '$title' did not close with Enter"
  return 1
}
give_up() {
  fail "$*"
  echo "--- trace"; tail -n 40 "$trace" 2>/dev/null
  echo "--- peer"; cat "$log" "$work/peer.err" 2>/dev/null
  echo "--- program"; cat "$work/program.out" 2>/dev/null
  exit 1
}

# The private bus and display.
exec 3>"$work/bus"
dbus-daemon --session --fork --print-address=3 --print-pid=4 4>"$work/bus.pid" || give_up "dbus-daemon did not start"
exec 3>&-
bus_pid=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_until 10 test -s "$work/display" || give_up "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# The notification area first: Qt looks for it as the icon is made.
peer watch "$log" 2>"$work/peer.err" &
peer_pid=$!
wait_until 10 grep -qs "	ready" "$log" || give_up "the peer did not become the watcher"

# Qt's D-Bus module does not free a block it allocates for a tray icon on
# D-Bus (with or without the program's own D-Bus calls); a build with
# LeakSanitizer would end with a failure status for that alone.
printf 'leak:libQt6DBus.so\n' >"$work/lsan.supp"
export TZ=UTC LC_ALL=C.UTF-8
status_before=$("$status_program" --json)
env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" SELVARA_SURFACE=desktop SELVARA_TRACE="$trace" \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp" \
  "$program" >"$work/program.out" 2>&1 &
program_pid=$!

wait_until 10 in_trace '"Location", 0)' || give_up "the Location box was not opened"
close_box '^Location$'
wait_until 10 grep -qs "	registered	" "$log" || give_up "the icon did not register with the watcher"
owner=$(awk -F'\t' '$2 == "registered" { print $5; exit }' "$log")
wait_until 10 in_trace "NIM_MODIFY" || give_up "the icon was not modified after the first update"

# Tip and picture of the first update, from the trace and the status program.
status_after=$("$status_program" --json)
json_field() { "$python" -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }
trace_tip=$(sed -n 's/.*NIM_MODIFY.* tip="\(.*\)")$/\1/p' "$trace" | tail -n 1)
[ "$(peer tooltip)" = "$trace_tip" ] || fail "the item's tip '$(peer tooltip)' is not the trace's '$trace_tip'"
[ "$trace_tip" = "$(json_field "$status_before" tip)" ] || [ "$trace_tip" = "$(json_field "$status_after" tip)" ] \
  || fail "the tip '$trace_tip' is not selvara-status's '$(json_field "$status_after" tip)'"
phase=$(sed -n 's/.*LoadIconA("PHASE\([0-9]*\)").*/\1/p' "$trace" | tail -n 1)
[ "$phase" = "$(json_field "$status_before" icon)" ] || [ "$phase" = "$(json_field "$status_after" icon)" ] \
  || fail "the icon PHASE$phase is not selvara-status's $(json_field "$status_after" icon)"
peer check-icon "$resources/PHASE$phase.xpm" || fail "the item's pixmaps are not PHASE$phase"

# The icon and tip are announced once as the icon appears and once for each
# modification: none more over the next ticks.
sleep 4
shown=$(grep -cE "NIM_ADD|NIM_MODIFY" "$trace")
for member in NewIcon NewToolTip; do
  announced=$(grep -c "	signal	$member	$owner\$" "$log")
  [ "$announced" = "$shown" ] || fail "$announced $member signals for $shown icons added or modified"
done

# The host opens the menu: the entries are those of the trace's latest menu.
peer open-menu >"$work/layout" || give_up "the menu was not exported"
menu=$(sed -n 's/.* CreatePopupMenu() = \([0-9]*\)$/\1/p' "$trace" | tail -n 1)
sed -n "s/^[0-9]* AppendMenuA($menu, \([0-9]*\), [0-9]*, \(.*\))\$/\1 \2/p" "$trace" |
  while read -r flags text; do
    if [ $((flags & 0x800)) -ne 0 ]; then echo separator; else printf 'entry\t%s\n' "${text:1:${#text}-2}"; fi
  done >"$work/expected"
cut -f 2,3 "$work/layout" >"$work/got"
diff "$work/expected" "$work/got" >"$work/diff" || { fail "the exported entries are not the menu's"; cat "$work/diff"; }
separators=$(awk -F'\t' '$2 == "separator" { printf "%d ", NR }' "$work/layout")
[ "$separators" = "3 9 13 17 20 " ] || fail "separators at $separators, not after status lines 2, 7, 10, 13 and About"
[ "$(awk -F'\t' '$2 == "entry" && NR <= 16' "$work/layout" | wc -l)" -eq 13 ] || fail "not 13 status lines first"
[ "$(awk -F'\t' 'NR >= 18 { print $3 }' "$work/layout" | tr '\n' '|')" = "Help|About...||Exit|" ] \
  || fail "the last entries are not Help, About..., Exit"
[ "$(grep -c "	png 12x12\$" "$work/layout")" -eq 16 ] || fail "not every entry has its 12x12 picture"

# About from the open menu opens its box.
peer click "About..." || fail "About... could not be clicked"
wait_until 10 in_trace '"About Selvara 2004", 0)' || fail "About did not open its box"
close_box '^About Selvara 2004$'

# The host opens the menu and closes it: the program's menu is cancelled.
opened=$(count_in_trace "TrackPopupMenu(") destroyed=$(count_in_trace "DestroyMenu(")
peer about-to-show || fail "AboutToShow failed"
wait_until 10 more_in_trace "TrackPopupMenu(" "$opened" || fail "the host's opening built no menu"
peer event 0 closed || fail "the closed event failed"
wait_until 10 more_in_trace "DestroyMenu(" "$destroyed" || fail "the host's closing did not end the menu"

# The host asks the icon for its own menu: it pops up and Escape closes it.
# No box is open, so the program's only window on the screen is the menu
# (found by class: a menu has no title of its own).
opened=$(count_in_trace "TrackPopupMenu(") destroyed=$(count_in_trace "DestroyMenu(")
peer context-menu 0 0 || fail "ContextMenu failed"
wait_until 10 more_in_trace "TrackPopupMenu(" "$opened" || fail "ContextMenu built no menu"
if wait_until 10 popup_shown; then
  xdotool key Escape
  wait_until 10 more_in_trace "DestroyMenu(" "$destroyed" || fail "Escape did not close the popped-up menu"
  wait_until 10 popup_gone || fail "the popped-up menu stayed on the screen"
else
  fail "ContextMenu popped up no menu"
fi

# Exit, clicked with no menu open (the host shows the entries it read).
peer click Exit || fail "Exit could not be clicked"
if wait_until 10 not_running "$program_pid"; then
  wait "$program_pid"
  code=$?
  program_pid=""
  [ "$code" -eq 0 ] || fail "the program ended with status $code after Exit"
else
  fail "the program did not end after Exit"
fi
in_trace "NIM_DELETE" || fail "the icon was not deleted"
wait_until 10 grep -q "	unregistered	" "$log" || fail "the icon did not leave the watcher"
peer has-owner "$owner" && fail "the icon's bus name $owner is still there"

if [ "$failures" -ne 0 ]; then
  echo "--- trace"; tail -n 40 "$trace"
  echo "--- peer"; cat "$log" "$work/peer.err"
  echo "--- program"; cat "$work/program.out"
  exit 1
fi
echo "all checks passed"
