#!/usr/bin/env bash
# The desktop program when its X display goes away (the server ends at a
# logout, or is killed): while it waits idle with its icon docked, while its
# popup menu is open (a right click on the docked icon), and while the
# "Location" box shows at the start; and, where a notification area on
# D-Bus takes the icon (sni_peer.py as the watcher), with the menu the area
# asked the item for open. Each time the program must end on its
# own with one clear line on standard error and a plain non-zero status:
# never a signal (a crash), never a sanitizer report, never Qt's own
# complaint. The outcome depends on timing (what the program is doing when
# the connection breaks), so each case runs a few rounds, the server ended
# by SIGTERM (as at a logout) and by SIGKILL.
#
#   display_gone_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) when Xvfb, trayer, xdotool or xwininfo is not installed;
# the D-Bus case is left out without dbus-daemon or the Python D-Bus and
# GLib modules.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb trayer xdotool xwininfo

export TZ=UTC LC_ALL=C.UTF-8
gone_line='selvara: the display went away'
start_bus
python=/usr/bin/python3
watch_log=$session_dir/watcher.log
registered_items() { grep -c '	registered	' "$watch_log" 2>/dev/null; }
# Counted at each try: the item registers once its menu has its texts.
more_items_than() { [ "$(registered_items)" -gt "$1" ]; }
sni=0
if command -v dbus-daemon >/dev/null 2>&1 &&
  "$python" -c 'import dbus, dbus.mainloop.glib, dbus.service; from gi.repository import GLib' 2>/dev/null; then
  sni=1
else
  echo "note: no dbus-daemon or Python D-Bus modules: the D-Bus case is left out"
fi

# Ends this round's X server by its pid, then removes what it may have left
# behind (after SIGKILL it cannot clean up): its lock file when the lock
# names that pid, and its socket file when no server listens there any more.
end_display() {
  local xvfb=$1 signal=$2 n=${DISPLAY#:}
  kill "-$signal" "$xvfb"
  wait_until 10 not_running "$xvfb" || { fail "Xvfb $xvfb did not end on SIG$signal"; kill -KILL "$xvfb"; }
  wait "$xvfb" 2>/dev/null
  [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$xvfb" ] && rm -f "/tmp/.X$n-lock"
  if [ ! -e "/tmp/.X$n-lock" ] && ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then
    rm -f "/tmp/.X11-unix/X$n"
  fi
}

# round CASE SIGNAL ROUND: a fresh display and tray, the program brought to
# CASE (location, idle, menu, sni-menu), the server ended by SIGNAL.
round() {
  local case=$1 signal=$2 name="$1-$2-$3"
  local trace=$session_dir/$name.trace log=$session_dir/$name.log runtime=$session_dir/$name.runtime
  mkdir -m 700 "$runtime"
  start_display
  local xvfb=${session_pids[-1]}
  start_tray_host
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_TRACE="$trace" \
    XDG_RUNTIME_DIR="$runtime" "$program" </dev/null >"$log" 2>&1 &
  local pid=$!
  session_pids+=("$pid")
  local ready=1 items
  items=$(registered_items)
  if ! wait_until 15 window_shown '^Location$'; then
    fail "$name: no Location box"; ready=0
  elif [ "$case" != location ]; then
    wait_until 5 window_focused "$(visible_window '^Location$')" || fail "$name: the Location box has no focus"
    xdotool key Return
    if [ "$case" = sni-menu ]; then
      if ! wait_until 10 more_items_than "$items"; then
        fail "$name: the item did not register with the watcher"; ready=0
      else
        "$python" "$here/sni_peer.py" context-menu 40 50 || fail "$name: ContextMenu failed"
        wait_until 10 menu_shown Selvara || { fail "$name: ContextMenu popped up no menu"; ready=0; }
      fi
    elif ! wait_until 10 icon_docked Selvara; then
      fail "$name: the icon did not dock"; ready=0
    elif [ "$case" = menu ]; then
      right_click_icon Selvara 5
      wait_until 5 menu_shown Selvara || { fail "$name: a right click showed no menu"; ready=0; }
    fi
  fi
  end_display "$xvfb" "$signal"
  if ! wait_exit "$pid" 10; then
    fail "$name: the program still runs 10 s after its display went away"
    kill -KILL "$pid"
    return
  fi
  [ "$ready" -eq 1 ] || { sed 's/^/    | /' "$log"; return; }
  if [ "$exit_status" -eq 0 ] || [ "$exit_status" -gt 125 ]; then
    fail "$name: ended with status $exit_status, want a plain failure (1 to 125, not a signal)"
  fi
  # One line, ours: no second copy, no Qt warning, no sanitizer report.
  [ "$(cat "$log")" = "$gone_line" ] || {
    fail "$name: standard error is not the one line '$gone_line':"
    sed 's/^/    | /' "$log"
  }
  grep -q 'ExitProcess' "$trace" && fail "$name: the program went through its ordinary exit"
}

if [ "$sni" -eq 1 ]; then
  "$python" "$here/sni_peer.py" watch "$watch_log" 2>"$session_dir/watcher.err" &
  watcher=$!
  session_pids+=("$watcher")
  wait_until 10 grep -qs '	ready$' "$watch_log" || { echo "FAIL: the watcher did not start"; cat "$session_dir/watcher.err"; exit 1; }
  for round in 1 2 3; do round sni-menu "$( ((round % 2)) && echo TERM || echo KILL)" "$round"; done
fi
# With no watcher on the bus the icon docks by XEmbed; the watcher (if any)
# leaves first.
if [ "$sni" -eq 1 ]; then
  kill -TERM "$watcher"
  wait_until 5 not_running "$watcher" || kill -KILL "$watcher"
fi
for case in idle menu location; do
  round "$case" TERM 1
  round "$case" KILL 2
  round "$case" TERM 3
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the display going away, idle, with the menu open (XEmbed and D-Bus) and at the Location box: all checks passed"
