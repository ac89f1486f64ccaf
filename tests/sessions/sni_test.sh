#!/usr/bin/env bash
# The tray program on a desktop that offers both kinds of notification area:
# an XEmbed tray (trayer) and, started after the program, a watcher and host
# of status notifier items on D-Bus (sni_peer.py, which reads menus the way
# the strictest real areas do: the layout first, never announcing an
# opening). Private display, bus and runtime folder.
#
# With no watcher the icon docks in trayer. The watcher that comes later
# gets the item registered and the XEmbed icon leaves (one icon, never two);
# the item shows the phase picture (every pixmap pixel for pixel) and status
# line 0 as its tip, and announces a new icon and tip only when they change.
# Its exported menu, read before any right click, holds the thirteen status
# lines selvara-status prints for that moment, the commands and a picture
# with alpha for each entry; read once 1.5 s after the Moon's age turns to
# its next minute (the moment selvara-status's lines change), the texts are
# the new ones, announced as changed entry properties. About... clicked opens
# its box. When the watcher ends the icon docks by XEmbed again, and a new
# watcher gets the item registered again. The area asking the item for its
# own menu pops it up; its primary and secondary actions are a left and a
# middle press. Exit clicked ends the program with status 0 and the
# item leaves the bus.
#
#   sni_test.sh PATH-TO-selvara PATH-TO-selvara-status RESOURCE-FOLDER
#
# Exit 77 (skipped) without dbus-daemon, Xvfb, trayer, xdotool, xwininfo or
# the Python D-Bus and GLib modules.
set -u
program=$1
status_program=$2
resources=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools dbus-daemon Xvfb trayer xdotool xwininfo
python=/usr/bin/python3
"$python" -c 'import dbus, dbus.mainloop.glib, dbus.service; from gi.repository import GLib' 2>/dev/null ||
  { echo "SKIP: python3-dbus or python3-gi is not installed"; exit 77; }
peer() { "$python" "$here/sni_peer.py" "$@"; }

record=$session_dir/calls.jsonl
log=$session_dir/peer.log
out=$session_dir/program.out
export TZ=UTC LC_ALL=C.UTF-8

report() {
  echo "--- calls"; calls show 30
  echo "--- peer"; cat "$log" "$session_dir"/peer*.err 2>/dev/null
  echo "--- program"; cat "$out" 2>/dev/null
}
finish() {
  if [ "$failures" -ne 0 ]; then
    report
    echo "$failures failures"
    exit 1
  fi
  echo "status notifier item: all checks passed"
  exit 0
}
require() {
  local message=$1
  shift
  "$@" || { fail "$message"; finish; }
}
more_calls() { [ "$(calls count "$2")" -gt "$1" ]; }
now_ms() { "$python" -c 'import time; print(int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000))'; }
in_log() { grep -qE -- "$1" "$log" 2>/dev/null; }
count_in_log() { grep -cE -- "$1" "$log" 2>/dev/null; }
more_in_log() { [ "$(count_in_log "$2")" -gt "$1" ]; }

# The status lines selvara-status prints for the instant MILLISECONDS before
# now.
status_lines_at() {
  local ms=$(($(date +%s%N) / 1000000 - $1))
  "$status_program" --at "$(date -u -d "@$((ms / 1000)).$(printf %03d $((ms % 1000)))" +%Y-%m-%dT%H:%M:%S.%3NZ)"
}

# The status lines selvara-status prints for the clock's millisecond MS.
lines_at_ms() {
  "$status_program" --at "$(date -u -d "@$(($1 / 1000)).$(printf %03d $(($1 % 1000)))" +%Y-%m-%dT%H:%M:%S.%3NZ)"
}
# The clock's millisecond at which the status lines next change, within a
# minute from now: a search by seconds, then by halves.
next_change_ms() {
  local low high middle lines t
  low=$(($(date +%s%N) / 1000000))
  lines=$(lines_at_ms "$low")
  for ((t = low + 1000; t <= low + 61000; t += 1000)); do
    if [ "$(lines_at_ms "$t")" != "$lines" ]; then high=$t; break; fi
    low=$t
  done
  [ -n "${high:-}" ] || return 1
  while [ $((high - low)) -gt 1 ]; do
    middle=$(((low + high) / 2))
    if [ "$(lines_at_ms "$middle")" != "$lines" ]; then high=$middle; else low=$middle; fi
  done
  echo "$high"
}

# The menu as the area reads it, checked against selvara-status around the
# moment it was read (a line may be that of a moment LAG milliseconds before
# or of the moment after, where a minute or a percent turned over between
# the two; 2000 unless given); the layout is left in $session_dir/layout.
check_layout() {
  local what=$1 lag=${2:-2000} before after got i
  mapfile -t before < <(status_lines_at "$lag")
  peer layout >"$session_dir/layout" || { fail "$what: the menu's layout could not be read"; return 1; }
  mapfile -t after < <(status_lines_at 0)
  mapfile -t got < <(cut -f 2- "$session_dir/layout")
  local want=() also=() line
  for i in 0 1 s 2 3 4 5 6 s 7 8 9 s 10 11 12 s; do
    if [ "$i" = s ]; then want+=("separator"); also+=("separator"); continue; fi
    want+=("entry	${before[i]}	png 12x12 alpha")
    also+=("entry	${after[i]}	png 12x12 alpha")
  done
  for line in "entry	Help	png 12x12 alpha" "entry	About...	png 12x12 alpha" separator "entry	Exit	png 12x12 alpha"; do
    want+=("$line"); also+=("$line")
  done
  [ "${#got[@]}" -eq "${#want[@]}" ] || fail "$what: the menu has ${#got[@]} entries, want ${#want[@]}"
  for i in "${!want[@]}"; do
    [ "${got[i]-}" = "${want[i]}" ] || [ "${got[i]-}" = "${also[i]}" ] ||
      fail "$what: entry $((i + 1)) is [${got[i]-}], want [${also[i]}]"
  done
  # The ids are the program's: 1 to 13 for the status lines, then 253-255.
  [ "$(awk -F'\t' '$2 == "entry" { printf "%s ", $1 }' "$session_dir/layout")" = \
    "1 2 3 4 5 6 7 8 9 10 11 12 13 253 254 255 " ] || fail "$what: the entries' ids are not the program's"
}

start_display
start_bus
start_tray_host

printf 'leak:libQt6DBus.so\nleak:libdbus-1.so\n' >"$session_dir/lsan.supp"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_RECORD="$record" \
  XDG_RUNTIME_DIR="$session_dir/runtime" \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$session_dir/lsan.supp" \
  "$program" </dev/null >"$out" 2>&1 &
pid=$!
session_pids+=("$pid")

require "no Location box was shown" wait_until 15 window_shown '^Location$'
wait_until 5 window_focused "$(visible_window '^Location$')"
xdotool key Return
require "Enter did not close the Location box" wait_until 5 window_hidden '^Location$'

# --- No watcher yet: the icon docks by XEmbed.
require "with no watcher the icon did not dock in trayer" wait_until 10 icon_docked Selvara
require "no update followed the icon" wait_until 10 calls has Shell_NotifyIconA action=NIM_MODIFY

# --- A watcher comes: the item registers and the XEmbed icon leaves.
"$python" "$here/sni_peer.py" watch "$log" 2>"$session_dir/peer1.err" &
watcher=$!
session_pids+=("$watcher")
require "the watcher did not start" wait_until 10 in_log '	ready$'
require "the item did not register with a watcher started after the program" wait_until 10 in_log '	registered	'
owner=$(awk -F'\t' '$2 == "registered" { print $5; exit }' "$log")
wait_until 10 icon_gone Selvara || fail "the XEmbed icon stayed docked while the D-Bus item is registered"

# Tip and picture of the latest update.
recorded_tip=$(calls values Shell_NotifyIconA tip action=NIM_MODIFY | tail -n 1)
[ "$(peer tooltip)" = "$recorded_tip" ] || fail "the item's tip '$(peer tooltip)' is not the program's '$recorded_tip'"
mapfile -t now < <(status_lines_at 0)
[ "$recorded_tip" = "${now[0]}" ] || [ "$recorded_tip" = "$(status_lines_at 3000 | head -n 1)" ] ||
  fail "the tip '$recorded_tip' is not selvara-status's '${now[0]}'"
phase=$(calls values LoadIconA name 'name~PHASE[0-9]+' | tail -n 1 | sed 's/^PHASE//')
[ -n "$phase" ] || fail "no phase icon was loaded"
peer check-icon "$resources/PHASE$phase.xpm" || fail "the item's pixmaps are not PHASE$phase"

# --- The menu, read before any right click (there has been none).
check_layout "before any right click"
cp "$session_dir/layout" "$session_dir/layout.first"

# --- About... clicked: its box opens and closes with Enter.
peer click "About..." || fail "About... could not be clicked"
require "About... opened no box" wait_until 10 window_shown '^About Selvara 2004$'
calls has PostMessageA message=WM_COMMAND wParam=AboutCommand lParam=0 || fail "About (254) did not reach the window as WM_COMMAND"
wait_until 5 window_focused "$(visible_window '^About Selvara 2004$')"
xdotool key Return
wait_until 5 window_hidden '^About Selvara 2004$' || fail "Enter did not close the About box"

# --- The watcher ends: the icon docks by XEmbed again; a new watcher gets
# the item registered again and the XEmbed icon leaves again.
kill -TERM "$watcher"
wait_exit "$watcher" 10 || fail "the watcher did not end"
first_watch="$(awk -F'\t' '$2 == "ready" { print $1; exit }' "$log") $(now_ms)"
wait_until 10 icon_docked Selvara || fail "the icon did not dock by XEmbed after the watcher ended"
registered=$(count_in_log '	registered	')
watcher_gone() { ! peer has-owner org.kde.StatusNotifierWatcher; }
wait_until 10 watcher_gone || fail "the watcher's name stayed on the bus"
"$python" "$here/sni_peer.py" watch "$log" 2>"$session_dir/peer2.err" &
watcher=$!
session_pids+=("$watcher")
wait_until 10 more_in_log "$registered" '	registered	' || fail "the item did not register with the restarted watcher"
wait_until 10 icon_gone Selvara || fail "the XEmbed icon stayed docked after the watcher came back"
owner=$(awk -F'\t' '$2 == "registered" { o = $5 } END { print o }' "$log")

# --- The area asks the item for its own menu: it pops up, Escape closes it.
opened=$(calls count TrackPopupMenu)
peer context-menu 40 50 || fail "ContextMenu failed"
wait_until 10 more_calls "$opened" TrackPopupMenu || fail "ContextMenu built no menu"
if wait_until 10 menu_shown Selvara; then
  xdotool key Escape
  wait_until 10 menu_hidden Selvara || fail "Escape did not close the popped-up menu"
else
  fail "ContextMenu popped up no menu"
fi

# --- The area's primary and secondary actions are a left and a middle
# press on the icon, as the tray callback reports them.
window=$(calls values Shell_NotifyIconA window action=NIM_ADD | head -n 1)
for pair in "activate WM_LBUTTONDOWN" "secondary-activate WM_MBUTTONDOWN"; do
  read -r action message <<<"$pair"
  peer "$action" 3 4 || fail "$action failed"
  wait_until 5 calls has PostMessageA window="$window" message=WM_USER wParam=1 lParam="$message" ||
    fail "$action did not report mouse message $message"
done

# --- The Moon's age turns to its next minute: read once, 1.5 s after the
# lines changed (the tray updates once a second) and without announcing an
# opening, the menu holds the new minute's lines, the very ones
# selvara-status prints for that moment; the new texts were announced as
# changed entry properties (the layout stays). The age counts from the new
# moon, so its minute turns at a second of the clock of its own: the moment
# comes from selvara-status, to the millisecond.
updates=$(count_in_log "	signal	ItemsPropertiesUpdated	$owner\$")
layouts=$(count_in_log "	signal	LayoutUpdated	$owner\$")
change=$(next_change_ms) || fail "selvara-status's lines do not change within a minute"
to_wait=$((${change:-0} + 1500 - $(date +%s%N) / 1000000))
[ "$to_wait" -gt 0 ] && sleep "$(printf '%d.%03d' $((to_wait / 1000)) $((to_wait % 1000)))"
check_layout "1.5 s after the lines changed" 1400
cmp -s "$session_dir/layout.first" "$session_dir/layout" && fail "the menu's texts did not change with the minute"
more_in_log "$updates" "	signal	ItemsPropertiesUpdated	$owner\$" ||
  fail "the new texts were not announced (ItemsPropertiesUpdated)"
[ "$(count_in_log "	signal	LayoutUpdated	$owner\$")" = "$layouts" ] || fail "new texts were announced as a new layout"

# --- While a watcher listened, the icon and the tip were announced once
# for each time the program changed them, and never else.
second_watch="$(awk -F'\t' '$2 == "ready" { t = $1 } END { print t }' "$log") $(now_ms)"
# changes_in FIELD FROM TO: how often the icon (2) or the tip (3) the
# program gave took a new value between the two times.
changes_in() {
  calls values Shell_NotifyIconA at,icon,tip 'action~NIM_(ADD|MODIFY)' |
    awk -F'\t' -v f="$1" -v from="$2" -v to="$3" '$f != last && $1 > from && $1 < to { n++ } { last = $f } END { print n + 0 }'
}
signals_in() {
  awk -F'\t' -v m="$1" -v from="$2" -v to="$3" '$2 == "signal" && $3 == m && $1 > from && $1 < to { n++ } END { print n + 0 }' "$log"
}
for window in "$first_watch" "$second_watch"; do
  read -r from to <<<"$window"
  for pair in "NewIcon 2" "NewToolTip 3"; do
    read -r member field <<<"$pair"
    sent=$(signals_in "$member" "$from" "$to") changed=$(changes_in "$field" "$from" "$to")
    [ "$sent" = "$changed" ] || fail "$sent $member signals for $changed changes between $from and $to ms"
  done
done

# --- Exit clicked: status 0, the item leaves the bus.
peer click Exit || fail "Exit could not be clicked"
if wait_exit "$pid" 10; then
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status after Exit"
else
  fail "the program did not end after Exit"
fi
calls has Shell_NotifyIconA action=NIM_DELETE || fail "the icon was not deleted"
wait_until 10 in_log '	unregistered	' || fail "the item did not leave the watcher"
peer has-owner "$owner" && fail "the item's bus name $owner is still there"
icon_docked Selvara && fail "the XEmbed icon is still docked after Exit"
finish
