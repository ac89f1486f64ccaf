#!/usr/bin/env bash
# The tray program's windows keep the desktop's conventions, on a private X
# display with an XEmbed notification area (trayer): the Location box, the
# About box and the help viewer each carry the program's icon (MAINICON,
# pixel for pixel at every size offered) and the window class the desktop
# entry names (StartupWMClass); the help viewer is titled "Selvara Help".
# The popup menu takes the left button only: a right click on an entry
# leaves the menu open and chooses nothing; a left click there chooses it.
#
#   window_conventions_test.sh PATH-TO-selvara RESOURCE-FOLDER
#
# Exit 77 (skipped) when Xvfb, trayer, xdotool, xwininfo or xprop is not
# installed.
set -u
program=$1
resources=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb trayer xdotool xwininfo xprop

record=$session_dir/calls.jsonl
log=$session_dir/program.log
export TZ=UTC LC_ALL=C.UTF-8
entry_class=$(sed -n 's/^StartupWMClass=//p' "$resources/org.selvara.Selvara.desktop")

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "--- calls"; calls show 20
    echo "--- program"; cat "$log" 2>/dev/null
    echo "$failures failures"
    exit 1
  fi
  echo "window conventions: all checks passed"
  exit 0
}
require() {
  local message=$1
  shift
  "$@" || { fail "$message"; finish; }
}

# A right click on the icon, repeated up to three times (a click just after a
# box closed may find the icon not listening yet), until the menu shows.
open_menu() {
  local tries
  for tries in 1 2 3; do
    right_click_icon Selvara 4
    wait_until 3 menu_shown Selvara && return 0
  done
  return 1
}

# check_window TITLE-REGEX: the window's class and icon.
check_window() {
  local w class
  w=$(visible_window "$1")
  class=$(xprop -id "$w" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\2/p')
  [ -n "$entry_class" ] && [ "$class" = "$entry_class" ] ||
    fail "the window '$1' has the class '$class', the desktop entry names '$entry_class'"
  /usr/bin/python3 "$here/window_icon.py" "$w" "$resources/MAINICON.xpm" >/dev/null ||
    fail "the window '$1' does not carry the program's icon"
}

start_display
start_bus
start_tray_host
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_RECORD="$record" \
  XDG_RUNTIME_DIR="$session_dir/runtime" "$program" </dev/null >"$log" 2>&1 &
pid=$!
session_pids+=("$pid")

require "no Location box was shown" wait_until 15 window_shown '^Location$'
check_window '^Location$'
wait_until 5 window_focused "$(visible_window '^Location$')"
xdotool key Return
require "Enter did not close the Location box" wait_until 5 window_hidden '^Location$'
require "the icon did not dock" wait_until 10 icon_docked Selvara
require "no update followed the icon" wait_until 10 calls has Shell_NotifyIconA action=NIM_MODIFY

# --- The menu: a right click on an entry chooses nothing, a left one does.
require "a right click on the icon showed no menu" open_menu
menu=$(popup_menu Selvara)
eval "$(xdotool getwindowgeometry --shell "$menu")"
# The second status line (the age), a little below the top.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 10))
sleep 0.3
xdotool click 3
sleep 1
menu_shown Selvara || fail "a right click on an entry closed the menu"
calls has PostMessageA message=WM_COMMAND &&
  fail "a right click on an entry chose it: $(calls values PostMessageA wParam message=WM_COMMAND)"
xdotool click 1
wait_until 5 menu_hidden Selvara || fail "a left click on an entry left the menu open"
wait_until 5 calls has PostMessageA message=WM_COMMAND 'wParam~[1-9]|1[0-3]' lParam=0 || fail "a left click on a status line chose nothing"

# --- About (Up Up Enter) and Help (Up Up Up Enter).
for choice in "2 ^About Selvara 2004$" "3 ^Selvara Help$"; do
  read -r ups title <<<"$choice"
  require "a right click on the icon showed no menu" open_menu
  for ((i = 0; i < ups; i++)); do xdotool key Up; done
  xdotool key Return
  if wait_until 10 window_shown "$title"; then
    check_window "$title"
    wait_until 5 window_focused "$(visible_window "$title")"
    xdotool key Escape
    wait_until 5 window_hidden "$title" || fail "Escape did not close the window '$title'"
  else
    fail "no window titled '$title' opened"
  fi
done
calls has WinHelpA owner=0 helpFile=Selvara.hlp command=HELP_CONTENTS data=0 || fail "Help did not ask for Selvara.hlp"

# --- Exit (Up Enter).
require "a right click on the icon showed no menu" open_menu
xdotool key Up
xdotool key Return
if wait_exit "$pid" 10; then
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status, want 0"
else
  fail "the program still runs 10 s after Exit"
fi
finish
