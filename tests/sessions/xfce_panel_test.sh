#!/usr/bin/env bash
# The tray program on the real xfce4-panel, whose Status Tray plugin
# (systray) is both a StatusNotifierItem watcher and host and an XEmbed
# notification area, on a private virtual X display and session bus, with
# the panel's configuration written here (one panel, the plugin alone) and
# served by an xfconfd of our own. A user's steps: the Location box closed
# with Enter, the icon's picture on the panel, a right click on it opening
# the program's menu (the thirteen status lines selvara-status prints for
# that instant, Help, About..., Exit), About showing its box, Exit removing
# the icon and ending the program with status 0.
#
#   xfce_panel_test.sh MODE PATH-TO-selvara PATH-TO-selvara-status ARTIFACT-FOLDER
#
#   first   the panel first, then the program: its item registers with the
#           plugin's watcher and the host reads its exported menu
#   later   the program first, with no watcher on the bus, then the panel:
#           the item registers with the watcher that appeared
#   restart the panel first, then the program, then the panel ended and
#           started anew: the item registers again, once, with the new one
#   xembed  the program on a second bus with no notification area over
#           D-Bus: its icon docks in the plugin by XEmbed
#
# Screenshots of the icon and of the open menu are kept in ARTIFACT-FOLDER
# (xfce-MODE-icon.png, xfce-MODE-menu.png). Exit 77 (skipped) when
# xfce4-panel, xfconfd, Xvfb, dbus-daemon, the X tools, ImageMagick, tesseract or the
# Python D-Bus module is not installed.
set -u
mode=$1
program=$2
status_program=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
# shellcheck source=panel_session.sh
source "$here/panel_session.sh"
need_tools Xvfb dbus-daemon xfce4-panel xfconf-query xdotool xwininfo import convert tesseract
need_python_dbus
xfconfd=$(find /usr/lib -path '*/xfce4/xfconf/xfconfd' -type f -perm -u+x 2>/dev/null | head -n1)
[ -n "$xfconfd" ] || { echo "SKIP: xfconfd is not installed"; exit 77; }
case $mode in
  first | later | restart) via=dbus ;;
  xembed) via=xembed ;;
  *) echo "usage: $0 first|later|restart|xembed PROGRAM STATUS-PROGRAM ARTIFACTS"; exit 2 ;;
esac

record=$session_dir/calls.jsonl
log=$session_dir/program.log
test_name="xfce4-panel ($mode)"
shot_name=xfce-$mode
# This run's screenshots and logs only: none left from an earlier run.
rm -rf "$artifacts/$shot_name-logs" "$artifacts/$shot_name"-*.png
# The plugin's menus and the host's copy of the program's menu are windows
# of the plugin's process (the panel runs it in its wrapper); by XEmbed the
# program pops up its own.
if [ "$via" = dbus ]; then popup_class=Wrapper-2.0; else popup_class=Selvara; fi

# xfconfd on the panel's bus (which starts nothing by itself), reading the
# configuration above.
start_xfconfd() {
  "$xfconfd" >"$session_dir/xfconfd.log" 2>&1 &
  session_pids+=("$!")
  wait_until 10 xfconf-query -c xfce4-panel -p /configver >/dev/null 2>&1 ||
    { echo "FAIL: xfconfd did not serve the panel's configuration"; cat "$session_dir/xfconfd.log"; exit 1; }
}

plugin_embedded() { xwininfo -id "$panel_window" -tree 2>/dev/null | grep -q '("wrapper-2.0" "Wrapper-2.0")'; }
# Starts the panel and waits for its window along the bottom with the
# plugin embedded in it (the panel runs the plugin in a wrapper process of
# its own, which is ended with it) and, by D-Bus, the plugin's watcher.
# There is no window manager: the panel is told not to wait for one.
start_panel() {
  xfce4-panel --disable-wm-check >"$session_dir/panel.log" 2>&1 &
  panel_pid=$!
  session_pids+=("$panel_pid")
  local found
  wait_until 20 panel_window_of Xfce4-panel >/dev/null || { fail "xfce4-panel showed no panel"; finish; }
  found=$(panel_window_of Xfce4-panel)
  panel_window=${found%% *}
  panel_area=${found#* }
  wait_until 10 plugin_embedded || { fail "the Status Tray plugin was not embedded in the panel"; finish; }
  panel_children=$(pgrep -P "$panel_pid")
  local wrapper
  for wrapper in $panel_children; do session_pids+=("$wrapper"); done
  if [ "$via" = dbus ]; then
    wait_until 10 watcher_present || { fail "the plugin did not become the StatusNotifierWatcher"; finish; }
  fi
}

start_display
start_bus
panel_home
write_xfce_panel_config systray
start_xfconfd
start_monitor

case $mode in
  first)
    start_panel
    area_plain "$panel_area" || fail "the panel shows a picture before the program started"
    start_program
    ;;
  later)
    start_program
    watcher_present && fail "a watcher is on the bus before the panel started"
    start_panel
    ;;
  xembed)
    start_empty_bus
    start_panel
    start_program "$program_bus"
    ;;
  restart)
    restart_panel_case
    ;;
esac
panel_checks
