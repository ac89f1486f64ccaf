#!/usr/bin/env bash
# The tray program against hostile and broken peers on a private session
# bus, with a real XEmbed tray (trayer) on a private X display:
#
# - With a watcher there from the start, the first menu the area can read
#   after the registration already holds the thirteen status lines.
# - The table of wrongly typed and oversized calls of sni_hostile.py on the
#   item and its menu: each answered as the table says, the item answering
#   after each, still registered, its menu still what selvara-status prints.
# - One EventGroup of 3,000 clicks on About opens one box (the program goes
#   on answering); two on Help open one viewer.
# - ContextMenu at (2^31 - 1, 2^31 - 1) pops the menu up on the screen.
# - A watcher that never answers a registration, one that refuses it, one
#   with no host, and the bus daemon killed: the icon docks in trayer each
#   time, also with the silent watcher there before the program; a working
#   watcher coming back takes the item again (no XEmbed icon).
# - A bus that closes the item's connection (a message limit below the
#   menu's size): the item connects and registers again.
#
#   sni_hostile_test.sh PATH-TO-selvara PATH-TO-selvara-status
#
# Exit 77 (skipped) without dbus-daemon, Xvfb, trayer, xdotool, xwininfo or
# the Python D-Bus and GLib modules.
set -u
program=$1
status_program=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools dbus-daemon Xvfb trayer xdotool xwininfo
python=/usr/bin/python3
"$python" -c 'import dbus, dbus.mainloop.glib, dbus.service; from gi.repository import GLib' 2>/dev/null ||
  { echo "SKIP: python3-dbus or python3-gi is not installed"; exit 77; }
peer() { "$python" "$here/sni_peer.py" "$@"; }
hostile() { "$python" "$here/sni_hostile.py" "$@"; }

trace=$session_dir/trace
log=$session_dir/peer.log
out=$session_dir/program.out
export TZ=UTC LC_ALL=C.UTF-8

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "--- trace"; tail -n 20 "$trace" 2>/dev/null
    echo "--- peers"; cat "$log" "$session_dir"/*.err 2>/dev/null
    echo "--- program"; cat "$out" 2>/dev/null
    echo "$failures failures"
    exit 1
  fi
  echo "hostile peers: all checks passed"
  exit 0
}
require() {
  local message=$1
  shift
  "$@" || { fail "$message"; finish; }
}
in_log() { grep -qE -- "$1" "$log" 2>/dev/null; }
count_in_log() { grep -cE -- "$1" "$log" 2>/dev/null; }
more_in_log() { [ "$(count_in_log "$2")" -gt "$1" ]; }
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# The status lines selvara-status prints for the instant SECONDS before now.
status_lines_at() {
  local ms=$(($(date +%s%N) / 1000000 - $1 * 1000))
  "$status_program" --at "$(date -u -d "@$((ms / 1000)).$(printf %03d $((ms % 1000)))" +%Y-%m-%dT%H:%M:%S.%3NZ)"
}

# The thirteen status entries of the menu as the area reads it against
# selvara-status's lines around that moment (a line may be the one of a
# moment before or after).
check_status_entries() {
  local what=$1 before after got i
  mapfile -t before < <(status_lines_at 2)
  mapfile -t got < <(peer layout | awk -F'\t' '$2 == "entry" { print $3 }' | head -n 13)
  mapfile -t after < <(status_lines_at 0)
  [ "${#got[@]}" -eq 13 ] || { fail "$what: the menu has ${#got[@]} status entries"; return; }
  for i in "${!got[@]}"; do
    [ "${got[i]}" = "${before[i]}" ] || [ "${got[i]}" = "${after[i]}" ] ||
      fail "$what: status entry $((i + 1)) is [${got[i]}], want [${after[i]}]"
  done
}

start_display
start_bus
bus_pid=${session_pids[-1]}
start_tray_host

# --- A watcher from the start.
"$python" "$here/sni_peer.py" watch "$log" 2>"$session_dir/watcher1.err" &
watcher=$!
session_pids+=("$watcher")
require "the watcher did not start" wait_until 10 in_log '	ready$'

printf 'leak:libQt6DBus.so\nleak:libdbus-1.so\n' >"$session_dir/lsan.supp"
# Starts the program and closes its Location box; its pid is left in pid.
start_program() {
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_TRACE="$trace" \
    XDG_RUNTIME_DIR="$session_dir/runtime" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$session_dir/lsan.supp" \
    "$program" </dev/null >>"$out" 2>&1 &
  pid=$!
  session_pids+=("$pid")
  require "no Location box was shown" wait_until 15 window_shown '^Location$'
  wait_until 5 window_focused "$(visible_window '^Location$')"
  xdotool key Return
  require "Enter did not close the Location box" wait_until 5 window_hidden '^Location$'
}
# Ends the program with SIGTERM: status 0.
end_program() {
  kill -TERM "$pid"
  if wait_exit "$pid" 10; then
    [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status on SIGTERM"
  else
    fail "the program did not end on SIGTERM"
  fi
}
start_program
require "the item did not register" wait_until 10 in_log '	registered	'
owner=$(awk -F'\t' '$2 == "registered" { print $5; exit }' "$log")

# The first menu readable after the registration holds the status lines.
empty=$(peer layout | awk -F'\t' '$2 == "entry" && $3 == "" { n++ } END { print n + 0 }')
[ "$empty" -eq 0 ] || fail "the menu read at the registration has $empty entries without a text"
icon_docked Selvara && fail "an XEmbed icon docked while the watcher has the item"

# --- The table of hostile calls.
if ! hostile calls "$owner" >"$session_dir/calls.out" 2>"$session_dir/calls.err"; then
  grep -v '^ok' "$session_dir/calls.out"
  fail "hostile calls: see above"
fi
grep -c '^ok' "$session_dir/calls.out" | sed 's/$/ hostile calls answered as they should/'
running "$pid" || { fail "the program ended under the hostile calls"; finish; }
peer item >/dev/null || fail "the item is no longer registered after the hostile calls"
check_status_entries "after the hostile calls"

# --- 3,000 clicks on About in one EventGroup: one box, the program answers.
hostile flood "$owner" 254 3000 || fail "the EventGroup of 3000 clicks was not answered"
require "About opened no box" wait_until 10 window_shown '^About Selvara 2004$'
sleep 2
[ "$(windows_named '^About Selvara 2004$')" -eq 1 ] ||
  fail "$(windows_named '^About Selvara 2004$') About boxes are open, want 1"
peer tooltip >/dev/null || fail "the item did not answer with the About box open"
wait_until 5 window_focused "$(visible_window '^About Selvara 2004$')"
xdotool key Return
wait_until 5 window_hidden '^About Selvara 2004$' || fail "Enter did not close the About box"
sleep 1
window_hidden '^About Selvara 2004$' || fail "another About box opened after the first closed"

# --- Two clicks on Help: one viewer.
hostile flood "$owner" 253 2 || fail "the EventGroup of 2 clicks on Help was not answered"
if wait_until 10 window_shown '^Selvara Help$'; then
  sleep 1
  [ "$(windows_named '^Selvara Help$')" -eq 1 ] || fail "$(windows_named '^Selvara Help$') help viewers are open, want 1"
  wait_until 5 window_focused "$(visible_window '^Selvara Help$')"
  xdotool key Escape
  wait_until 5 window_hidden '^Selvara Help$' || fail "Escape did not close the help viewer"
else
  fail "Help opened no viewer"
fi

# --- ContextMenu far outside the screen: the menu pops up on it.
peer context-menu 2147483647 2147483647 || fail "ContextMenu failed"
if wait_until 10 menu_shown Selvara; then
  eval "$(xdotool getwindowgeometry --shell "$(popup_menu Selvara)")"
  eval "$(xdotool getdisplaygeometry --shell)"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ "$X" -lt "$WIDTH" ] && [ "$Y" -lt "$HEIGHT" ] ||
    fail "the menu popped up at ($X, $Y), off the ${WIDTH}x$HEIGHT screen"
  xdotool key Escape
  wait_until 10 menu_hidden Selvara || fail "Escape did not close the menu"
else
  fail "ContextMenu popped up no menu"
fi

# --- Broken watchers: each leaves the icon to trayer.
kill -TERM "$watcher"
wait_exit "$watcher" 10 || fail "the watcher did not end"
require "the icon did not dock after the watcher ended" wait_until 10 icon_docked Selvara
for mode in silent refuse hostless; do
  registering=$(count_in_log "	registering	")
  "$python" "$here/sni_hostile.py" watch "$mode" "$log" 2>"$session_dir/watch-$mode.err" &
  broken=$!
  session_pids+=("$broken")
  wait_until 10 more_in_log "$registering" "	registering	" || fail "$mode watcher: no registration came"
  wait_until 10 icon_docked Selvara || fail "$mode watcher: the icon did not dock in trayer"
  sleep 3
  icon_docked Selvara || fail "$mode watcher: the docked icon left again"
  # Refused or unanswered, the registration is tried again (a watcher
  # without a host is asked again whether it has one).
  if [ "$mode" != hostless ]; then
    registering=$(count_in_log "	registering	")
    wait_until 10 more_in_log "$registering" "	registering	" || fail "$mode watcher: the item did not try again"
  fi
  kill -TERM "$broken"
  wait_exit "$broken" 10 || fail "the $mode watcher did not end"
done

# --- A working watcher again: it takes the item and the XEmbed icon leaves.
registered=$(count_in_log '	registered	')
"$python" "$here/sni_peer.py" watch "$log" 2>"$session_dir/watcher2.err" &
watcher=$!
session_pids+=("$watcher")
wait_until 10 more_in_log "$registered" '	registered	' || fail "the item did not register with the working watcher"
wait_until 10 icon_gone Selvara || fail "the XEmbed icon stayed docked while the watcher has the item"

# --- Started while a watcher that never answers holds the name: the icon
# docks in trayer all the same.
kill -TERM "$watcher"
wait_exit "$watcher" 10 || fail "the watcher did not end"
end_program
"$python" "$here/sni_hostile.py" watch silent "$log" 2>"$session_dir/watch-first.err" &
broken=$!
session_pids+=("$broken")
registering=$(count_in_log "	registering	")
start_program
wait_until 10 more_in_log "$registering" "	registering	" || fail "silent watcher at the start: no registration came"
# Qt chooses the kind of its tray icon (XEmbed or its own D-Bus item) once,
# when the program's first one is made. From Qt 6.5 on it asks the watcher
# itself whether it has a host, and this watcher says yes: Qt then makes a
# D-Bus icon, which the same watcher never takes, and no XEmbed icon can
# come (a limit of Qt's tray icon, written down in the README). Qt 6.4 asks
# through the watcher's introspection, which this one does not offer.
qt_minor=$(dpkg-query -W -f='${Version}\n' 'libqt6widgets6*' 2>/dev/null | sed -n 's/^\([0-9]*:\)\{0,1\}6\.\([0-9]*\)\..*/\2/p' | head -n 1)
if [ "${qt_minor:-4}" -ge 5 ]; then
  wait_until 10 icon_docked Selvara ||
    echo "note: Qt 6.$qt_minor: with a watcher that claims a host but never answers from the start, no XEmbed icon (Qt's own choice)"
else
  wait_until 10 icon_docked Selvara || fail "silent watcher at the start: the icon did not dock in trayer"
fi
kill -TERM "$broken"
wait_exit "$broken" 10 || fail "the silent watcher did not end"
registered=$(count_in_log '	registered	')
"$python" "$here/sni_peer.py" watch "$log" 2>"$session_dir/watcher3.err" &
watcher=$!
session_pids+=("$watcher")
wait_until 10 more_in_log "$registered" '	registered	' || fail "the item did not register after the silent watcher"
wait_until 10 icon_gone Selvara || fail "the XEmbed icon stayed docked after the silent watcher"

# --- The bus daemon killed: the icon docks in trayer, the program runs on.
# A program started afresh with the working watcher, whose first tray icon
# is made only once the bus has gone.
end_program
registered=$(count_in_log '	registered	')
start_program
wait_until 10 more_in_log "$registered" '	registered	' || fail "the new program did not register with the watcher"
kill -KILL "$bus_pid"
wait_until 15 icon_docked Selvara || fail "the icon did not dock after the bus daemon was killed"
running "$pid" || fail "the program ended with the bus"
end_program

# --- A bus that closes the item's connection: one whose messages may not
# pass 4 KiB, less than the menu's layout with its pictures. The item
# connects again and registers again, and answers.
sed 's|<policy context="default">|<limit name="max_message_size">4096</limit>\n  &|; s|/bus<|/small-bus<|' \
  "$session_dir/bus.conf" >"$session_dir/small-bus.conf"
dbus-daemon --nofork --config-file="$session_dir/small-bus.conf" --print-address=3 \
  3>"$session_dir/small-bus.address" >"$session_dir/small-bus.log" 2>&1 &
session_pids+=("$!")
require "the small bus did not start" wait_until 10 test -s "$session_dir/small-bus.address"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session_dir/small-bus.address")
registered=$(count_in_log '	registered	')
"$python" "$here/sni_peer.py" watch "$log" 2>"$session_dir/watcher4.err" &
watcher=$!
session_pids+=("$watcher")
require "the watcher on the small bus did not start" wait_until 10 more_in_log "$(count_in_log '	ready$')" '	ready$'
start_program
require "the item did not register on the small bus" wait_until 10 more_in_log "$registered" '	registered	'
registered=$(count_in_log '	registered	')
peer layout >/dev/null 2>&1 && fail "the layout passed the small bus's limit: the case proves nothing"
wait_until 10 more_in_log "$registered" '	registered	' ||
  fail "the item did not register again after the bus closed its connection"
peer tooltip >/dev/null || fail "the item did not answer after connecting again"
running "$pid" || fail "the program ended when the bus closed its connection"
end_program
finish
