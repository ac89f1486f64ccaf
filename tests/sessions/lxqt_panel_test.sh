#!/usr/bin/env bash
# The tray program on the real lxqt-panel, whose Status Notifier plugin is
# a StatusNotifierItem watcher and host, on a private virtual X display and
# session bus, with the panel's configuration written here (one panel, the
# plugin alone, a plain theme). A user's steps: the Location box closed with
# Enter, the icon's picture on the panel, a right click on it opening the
# program's menu as the panel reads it over D-Bus (the thirteen status
# lines selvara-status prints for that instant, Help, About..., Exit), About
# showing its box, Exit removing the icon and ending the program with
# status 0.
#
#   lxqt_panel_test.sh MODE PATH-TO-selvara PATH-TO-selvara-status ARTIFACT-FOLDER
#
#   first   the panel first, then the program
#   later   the program first, with no watcher on the bus, then the panel:
#           the item registers with the watcher that appeared
#   restart the panel first, then the program, then the panel ended and
#           started anew: the item registers again, once, with the new one
#
# Screenshots of the icon and of the open menu are kept in ARTIFACT-FOLDER
# (lxqt-MODE-icon.png, lxqt-MODE-menu.png). Exit 77 (skipped) when
# lxqt-panel, Xvfb, dbus-daemon, the X tools, ImageMagick, tesseract or the Python
# D-Bus module is not installed.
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
need_tools Xvfb dbus-daemon lxqt-panel xdotool xwininfo import convert tesseract
need_python_dbus
case $mode in
  first | later | restart) ;;
  *) echo "usage: $0 first|later|restart PROGRAM STATUS-PROGRAM ARTIFACTS"; exit 2 ;;
esac

record=$session_dir/calls.jsonl
log=$session_dir/program.log
test_name="lxqt-panel ($mode)"
shot_name=lxqt-$mode
# This run's screenshots and logs only: none left from an earlier run.
rm -rf "$artifacts/$shot_name-logs" "$artifacts/$shot_name"-*.png
via=dbus
# The panel shows the program's exported menu in a window of its own.
popup_class=lxqt-panel

# One panel along the bottom edge holding the Status Notifier plugin alone;
# the plain "system" theme, so that the panel and its menus are drawn
# without a compositor.
write_panel_config() {
  mkdir -p "$XDG_CONFIG_HOME/lxqt"
  cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'EOF'
[General]
__userfile__=true

[panel1]
plugins=statusnotifier
position=Bottom
desktop=0
panelSize=32
iconSize=22
width=100
width-percent=true

[statusnotifier]
alignment=Left
type=statusnotifier
EOF
  cat >"$XDG_CONFIG_HOME/lxqt/lxqt.conf" <<'EOF'
[General]
theme=system
EOF
}

# Starts the panel and waits for its window along the bottom and its
# watcher on the bus.
start_panel() {
  lxqt-panel >"$session_dir/panel.log" 2>&1 &
  panel_pid=$!
  session_pids+=("$panel_pid")
  local found
  wait_until 20 panel_window_of lxqt-panel >/dev/null || { fail "lxqt-panel showed no panel"; finish; }
  found=$(panel_window_of lxqt-panel)
  panel_window=${found%% *}
  panel_area=${found#* }
  wait_until 10 watcher_present || { fail "the panel did not become the StatusNotifierWatcher"; finish; }
}

start_display
start_bus
panel_home
write_panel_config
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
  restart)
    restart_panel_case
    ;;
esac
panel_checks
