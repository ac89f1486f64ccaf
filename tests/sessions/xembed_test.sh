#!/usr/bin/env bash
# The tray program on a virtual X display with a notification area (trayer)
# and no tray watcher on the session bus, so that its icon docks by XEmbed,
# driven as a user drives it: the "Location" box is closed with Enter, the
# icon docks and gets its first phase tip a second later, a right click on
# it opens the menu of the thirteen status lines (the same lines
# selvara-status prints for that instant) and the three commands, About
# shows its box, and Exit removes the icon and ends the program with 0.
# Every step is checked both on the screen and in the program's record of
# its platform calls.
#
#   xembed_test.sh PATH-TO-selvara PATH-TO-selvara-status ARTIFACT-FOLDER
#
# A screenshot of the open menu is kept in ARTIFACT-FOLDER/xembed-menu.png.
# Exit 77 (skipped) when Xvfb, trayer, xdotool, xwininfo or ImageMagick is
# not installed.
set -u
program=$1
status_program=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb trayer xdotool xwininfo import convert

record=$session_dir/calls.jsonl
log=$session_dir/program.log
place="Harlsend 55.03N 1.25W"
export TZ=UTC LC_ALL=C.UTF-8

report() {
  echo "--- last calls of the record:"; calls show 40 | sed 's/^/    | /'
  echo "--- the program's output:"; sed 's/^/    | /' "$log" 2>/dev/null
}
finish() {
  if [ "$failures" -ne 0 ]; then
    report
    echo "$failures failures"
    exit 1
  fi
  echo "desktop surface by XEmbed: all checks passed"
  exit 0
}
# require MESSAGE COMMAND...: a step the later ones build on; when it fails
# the test stops there.
require() {
  local message=$1
  shift
  "$@" || { fail "$message"; finish; }
}
# expect_call SECONDS NAME FILTER...: waits that long for such a call.
expect_call() {
  local seconds=$1
  shift
  wait_until "$seconds" calls has "$@" || { fail "the record has no call $*"; return 1; }
}

# The status lines selvara-status prints for the instant SECONDS before now.
status_lines_at() {
  local ms=$(($(date +%s%N) / 1000000 - $1 * 1000))
  "$status_program" --at "$(date -u -d "@$((ms / 1000)).$(printf %03d $((ms % 1000)))" +%Y-%m-%dT%H:%M:%S.%3NZ)"
}

start_display
start_bus
start_tray_host

env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_RECORD="$record" \
  XDG_RUNTIME_DIR="$session_dir/runtime" "$program" </dev/null >"$log" 2>&1 &
pid=$!
session_pids+=("$pid")

# --- Start-up: the Location box comes first; no window and no icon yet.
require "no Location box was shown" wait_until 15 window_shown '^Location$'
box=$(visible_window '^Location$')
expect_call 5 MessageBoxA owner=0 "text=$place" caption=Location type=MB_OK
calls has "CreateWindowExA|Shell_NotifyIconA" && fail "the window or the icon exists before the Location box is closed"
icon_docked Selvara && fail "the icon docked before the Location box was closed"
wait_until 5 window_focused "$box" || fail "the Location box did not get the keyboard focus"
xdotool key Return
wait_until 5 window_hidden '^Location$' || fail "Enter did not close the Location box"

# --- The icon: its first tip, the phase a second later, docked 22 x 22.
require "the icon was not added with the tip \"Selvara 2004\"" wait_until 5 calls has Shell_NotifyIconA action=NIM_ADD "tip=Selvara 2004"
window=$(calls values Shell_NotifyIconA window action=NIM_ADD | head -n 1)
require "no update followed the icon" wait_until 10 calls has Shell_NotifyIconA action=NIM_MODIFY
mapfile -t before < <(status_lines_at 3)
mapfile -t after < <(status_lines_at 0)
tip=$(calls values Shell_NotifyIconA tip action=NIM_MODIFY | head -n 1)
[ "$tip" = "${before[0]}" ] || [ "$tip" = "${after[0]}" ] ||
  fail "the first tip is '$tip', want '${after[0]}' (as selvara-status prints)"
added=$(calls values Shell_NotifyIconA at action=NIM_ADD | head -n 1)
modified=$(calls values Shell_NotifyIconA at action=NIM_MODIFY | head -n 1)
gap=$((modified - added))
[ "$gap" -ge 990 ] && [ "$gap" -lt 3000 ] || fail "the first update came $gap ms after the icon, want about 1000"
require "the icon did not dock in trayer" wait_until 10 icon_docked Selvara
eval "$(xdotool getwindowgeometry --shell "$(docked_icon Selvara)")"
[ "$WIDTH"x"$HEIGHT" = 22x22 ] || fail "the docked icon is ${WIDTH}x${HEIGHT}, want 22x22"

# --- A right click opens the menu: the thirteen lines, then the commands.
right_click_icon Selvara 4
require "a right click on the icon showed no menu" wait_until 5 menu_shown Selvara
mapfile -t before < <(status_lines_at 3)
mapfile -t after < <(status_lines_at 0)
[ "${#after[@]}" -eq 13 ] || fail "selvara-status printed ${#after[@]} lines, want 13"
menu=$(calls values CreatePopupMenu result | tail -n 1)
mapfile -t got < <(calls values AppendMenuA flags,id,text menu="$menu")
# Each entry's flags, id and text; a status line may be the one of a
# moment before or after the menu's update, where a minute or a percent
# turned over between the two.
want=() also=()
entries() {
  local id
  for id in "$@"; do
    want+=("0	$id	${before[id - 1]}")
    also+=("0	$id	${after[id - 1]}")
  done
}
fixed() { want+=("$1"); also+=("$1"); }
separator() { fixed "2048	0	null"; }
entries 1 2; separator; entries 3 4 5 6 7; separator; entries 8 9 10; separator; entries 11 12 13; separator
fixed "0	253	Help"; fixed "0	254	About..."; separator; fixed "0	255	Exit"
[ "${#got[@]}" -eq "${#want[@]}" ] || fail "the menu has ${#got[@]} entries, want ${#want[@]}"
for i in "${!want[@]}"; do
  [ "${got[i]-}" = "${want[i]}" ] || [ "${got[i]-}" = "${also[i]}" ] ||
    fail "menu entry $((i + 1)): got [${got[i]-}], want [${also[i]}]"
done
calls has SetMenuDefaultItem menu="$menu" item=1 byPosition=0 || fail "the first line is not the menu's default entry"
calls has TrackPopupMenu menu="$menu" || fail "the menu was not tracked"

# The menu as it is drawn; it must show more than a plain area.
mkdir -p "$artifacts"
shot=$artifacts/xembed-menu.png
menu_window=$(popup_menu Selvara)
eval "$(xdotool getwindowgeometry --shell "$menu_window")"
menu_drawn() {
  import -window root "$shot" 2>/dev/null &&
    [ "$(convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format %k info:)" -gt 16 ]
}
wait_until 5 menu_drawn || fail "the menu's area on the screenshot has $(convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format %k info: 2>/dev/null) colours: not drawn"

# --- About (Up Up Enter): its box names the place; Enter closes it.
lines=$(calls size)
xdotool key Up
xdotool key Up
xdotool key Return
require "Up Up Enter in the menu showed no About box" wait_until 5 window_shown '^About Selvara 2004$'
wait_until 5 menu_hidden Selvara || fail "the menu stayed open after About was chosen"
calls --from "$lines" has PostMessageA window="$window" message=WM_COMMAND wParam=AboutCommand lParam=0 ||
  fail "About (254) was not the command chosen"
about='Selvara 2004, version [0-9][0-9.]*\nThe Moon.s phase, age, rise and set in the notification area,\ncomputed from the formulas of Astronomical Algorithms.\n\(c\) The Selvara developers\n\nLocation: '"$place"
calls --from "$lines" has MessageBoxA owner="$window" "text~$about" "caption=About Selvara 2004" type=MB_OK ||
  fail "the About box's text is not the notice and the place: $(calls --from "$lines" values MessageBoxA text)"
wait_until 5 window_focused "$(visible_window '^About Selvara 2004$')" || fail "the About box did not get the keyboard focus"
xdotool key Return
wait_until 5 window_hidden '^About Selvara 2004$' || fail "Enter did not close the About box"

# --- Exit (right click elsewhere on the icon, Up Enter).
right_click_icon Selvara 17
require "the second right click showed no menu" wait_until 5 menu_shown Selvara
xdotool key Up
xdotool key Return
expect_call 5 PostMessageA window="$window" message=WM_COMMAND wParam=ExitCommand lParam=0
expect_call 10 Shell_NotifyIconA action=NIM_DELETE
wait_until 10 icon_gone Selvara || fail "the icon is still docked after Exit"
if wait_exit "$pid" 10; then
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status, want 0"
else
  fail "the program still runs 10 s after Exit"
fi
calls has ExitProcess exitCode=0 || fail "the program did not end through ExitProcess(0)"
finish
