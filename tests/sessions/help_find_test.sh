#!/usr/bin/env bash
# The help viewer's find field on the desktop, on a private X display with
# an XEmbed notification area (trayer), with the real guide: Ctrl+F opens
# the field; the words typed find the contents entry of a section, Enter
# its title (capitals, so letters match in either case), F3 goes on round
# the end, Shift+F3 back round the start, Shift+Enter back again; a match
# off the screen is brought to the top of the view; words
# that are nowhere turn the field red, and Escape closes the field (the red
# gone) and then the viewer. What is found is read as the viewer's
# selection: Escape gives the keyboard back to the text and Ctrl+C copies
# it to the clipboard, which xclip reads.
#
#   help_find_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) when Xvfb, trayer, xdotool, xwininfo, xclip or
# ImageMagick's import is not installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb trayer xdotool xwininfo xclip import

record=$session_dir/calls.jsonl
log=$session_dir/program.log
export TZ=UTC LC_ALL=C.UTF-8

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "--- program"; cat "$log" 2>/dev/null
    echo "$failures failures"
    exit 1
  fi
  echo "help viewer find field: all checks passed"
  exit 0
}
require() {
  local message=$1
  shift
  "$@" || { fail "$message"; finish; }
}

open_menu() {
  local tries
  for tries in 1 2 3; do
    right_click_icon Selvara 4
    wait_until 3 menu_shown Selvara && return 0
  done
  return 1
}

clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

# selected WHAT TEXT: the viewer's selection is TEXT. The field is closed
# (Escape), the selection copied (Ctrl+C), and the field opened again.
selected() {
  xdotool key Escape
  xdotool key ctrl+c
  wait_until 5 clipboard_is "$2" ||
    fail "$1: the viewer's selection is '$(xclip -o -selection clipboard 2>/dev/null)', want '$2'"
  xdotool key ctrl+f
}

# colour_pixels WINDOW COLOUR [TOP-PART]: the window's pixels of the colour
# (#RRGGBB), in the whole window or in its top 1/TOP-PART, counted from
# ImageMagick's histogram of its picture.
colour_pixels() {
  local crop=()
  if [ -n "${3:-}" ]; then
    eval "$(xdotool getwindowgeometry --shell "$1")"
    crop=(-crop "${WIDTH}x$((HEIGHT / $3))+0+0")
  fi
  import -window "$1" -depth 8 "${crop[@]}" ppm:- 2>/dev/null | convert ppm:- -format %c histogram:info:- 2>/dev/null |
    awk -v c="$2 " 'index(toupper($0), toupper(c)) { n += $1 } END { print n + 0 }'
}
# The find field's colour for words not found.
red_shown() { [ "$(colour_pixels "$1" '#FFCCCC')" -gt 100 ]; }
red_gone() { [ "$(colour_pixels "$1" '#FFCCCC')" -eq 0 ]; }
# The selection's colour (the Fusion style's highlight) in the top tenth of
# the window: the match brought to the top of the view.
lit_at_top() { [ "$(colour_pixels "$1" '#308CC6' 10)" -gt 100 ]; }

start_display
start_bus
start_tray_host
# The Fusion style, whatever the machine's settings, for the colours above.
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE=Fusion SELVARA_SURFACE=desktop SELVARA_RECORD="$record" \
  XDG_RUNTIME_DIR="$session_dir/runtime" "$program" </dev/null >"$log" 2>&1 &
pid=$!
session_pids+=("$pid")

require "no Location box was shown" wait_until 15 window_shown '^Location$'
wait_until 5 window_focused "$(visible_window '^Location$')"
xdotool key Return
require "Enter did not close the Location box" wait_until 5 window_hidden '^Location$'
require "the icon did not dock" wait_until 10 icon_docked Selvara

# Help: Up Up Up Enter in the menu.
require "a right click on the icon showed no menu" open_menu
xdotool key Up Up Up Return
require "no help viewer opened" wait_until 10 window_shown '^Selvara Help$'
viewer=$(visible_window '^Selvara Help$')
require "the help viewer did not get the keyboard" wait_until 5 window_focused "$viewer"
red_gone "$viewer" || fail "the viewer shows the not-found colour before any search"

xdotool key ctrl+f
sleep 0.3
xdotool type --delay 20 "quitting selvara"
selected "typing" "Quitting Selvara"
xdotool key Return
# The title lies far below the first screen: it is brought to the top.
wait_until 5 lit_at_top "$viewer" || fail "Enter did not bring the section title to the top of the view"
selected "Enter" "QUITTING SELVARA"
xdotool key F3
selected "F3 round the end" "Quitting Selvara"
xdotool key shift+F3
selected "Shift+F3 round the start" "QUITTING SELVARA"
xdotool key shift+Return
selected "Shift+Enter" "Quitting Selvara"

# Words that are nowhere: the field turns red; Escape closes the field and
# the red with it, a second Escape the viewer.
xdotool type --delay 20 "no such words"
xdotool key Return
wait_until 5 red_shown "$viewer" || fail "words not found did not turn the find field red"
xdotool key Escape
wait_until 5 red_gone "$viewer" || fail "the not-found colour stayed after Escape closed the field"
window_shown '^Selvara Help$' || fail "Escape in the find field closed the viewer"
xdotool key Escape
wait_until 5 window_hidden '^Selvara Help$' || fail "Escape did not close the viewer after the find field"
wait_until 5 calls has WinHelpA helpFile=Selvara.hlp || fail "the record has no WinHelpA call"

# Exit (Up Enter).
require "a right click on the icon showed no menu" open_menu
xdotool key Up Return
if wait_exit "$pid" 10; then
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status, want 0"
else
  fail "the program still runs 10 s after Exit"
fi
finish
