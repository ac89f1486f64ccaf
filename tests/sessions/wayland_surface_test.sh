#!/usr/bin/env bash
# The tray program on a Wayland-only session: a headless sway without
# Xwayland, waybar's tray as the notification area, WAYLAND_DISPLAY set and
# DISPLAY not. Started in a terminal (a tmux pane), as from a terminal
# emulator, it must choose the desktop all the same: its "Location" box is a
# sway window (an xdg-shell one, there being no X server) whose app_id is
# its desktop entry's name, and nothing is drawn in the terminal. Closing the box from the compositor (swaymsg kill)
# lets it go on: its icon registers with waybar's watcher. About, clicked in
# the exported menu, opens a second sway window; Exit ends the program with
# status 0 and the icon leaves the watcher.
#
#   wayland_surface_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) without sway, waybar, tmux, dbus-daemon, setpriv or
# python3-dbus. Runs as the user selvara-wl (made when missing) when started
# as root: see wayland_session.sh.
set -u
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_session.sh"
source "$here/../lib/tmux_session.sh"
wl_need_tools tmux

wl_setup "$program"
wl_start_sway
wl_start_bus
wl_write_waybar tray '{ "layer": "top", "position": "top", "height": 30, "modules-right": ["tray"] }'
wl_start_waybar tray "$session_dir/waybar.log"

record=$session_dir/out/calls.jsonl
give_up() {
  fail "$*"
  echo "--- sway windows"; sway_windows
  echo "--- terminal"; pane_text
  echo "--- calls"; calls show 30
  echo "--- waybar"; tail -n 30 "$session_dir/waybar.log"
  exit 1
}

# The program in a tmux pane of a server of the user's own, under a shell
# that writes its status when it ends (tmux itself does not always reap a
# sanitized program that ends in time to tell its status).
printf 'set -g remain-on-exit on\nset -g status off\n' >"$session_dir/tmux.conf"
chown "$wl_uid:$wl_gid" "$session_dir/tmux.conf"
tmux_as=(as_user)
tmux_session_start "$session_dir/tmux.conf" "$runtime"
pane_text() { screen wl 2>/dev/null; }
pane_value() { tm display-message -p -t wl "$1" 2>/dev/null; }
status_file=$session_dir/out/status
shell_pid=$(tm new-session -d -s wl -x 100 -y 30 -P -F '#{pane_pid}' \
  sh -c "SELVARA_RECORD='$record' selvara; echo \$? >'$status_file'") || give_up "tmux did not start"
session_pids+=("$(pane_value '#{pid}')")
child_of_shell() {
  program_pid=$(cat "/proc/$shell_pid/task/$shell_pid/children" 2>/dev/null | tr -d ' ')
  [ -n "$program_pid" ]
}
wait_until 10 child_of_shell || give_up "the program did not start in the terminal"
session_pids+=("$program_pid")
ended() { [ -s "$status_file" ]; }

wait_until 15 sway_window_shown Location || give_up "no 'Location' window appeared in sway"
box=$(sway_windows | grep -m1 '^Location	')
[ "$(cut -f4 <<<"$box")" = "$program_pid" ] || fail "the Location window is of pid $(cut -f4 <<<"$box"), not the program's $program_pid"
# A dock matches a Wayland window to its desktop entry by the app_id.
[ "$(cut -f2 <<<"$box")" = org.selvara.Selvara ] \
  || fail "the Location window's app_id is '$(cut -f2 <<<"$box")', not that of the desktop entry org.selvara.Selvara"
[ "$(cut -f3 <<<"$box")" = xdg_shell ] || fail "the Location window is a '$(cut -f3 <<<"$box")' one, not xdg_shell"
calls has MessageBoxA caption=Location || fail "the record has no Location box"
grep -q '[^[:space:]]' <<<"$(pane_text)" && fail "the program drew in its terminal: $(pane_text | grep -m3 '[^[:space:]]')"

as_user swaymsg '[title="^Location$"] kill' >/dev/null || fail "swaymsg could not close the Location window"
wait_until 10 sway_window_gone Location || fail "the Location window stayed after it was closed"
wait_until 10 calls has Shell_NotifyIconA action=NIM_MODIFY || give_up "the program did not go on to its first update after the box"
running "$program_pid" || give_up "the program ended after its Location box"

wait_until 15 status_items item "$program_pid" >/dev/null || give_up "the icon did not register with waybar's watcher"
read -r service path <<<"$(status_items item "$program_pid")"

# A host announces the opening before it reads the entries; the entry is
# clicked once it is there.
open_and_click() {
  status_items about-to-show "$service" "$path" >/dev/null 2>&1
  status_items click "$service" "$path" "$1" 2>/dev/null
}
if wait_until 10 open_and_click "About..."; then
  wait_until 10 sway_window_shown "About Selvara 2004" || fail "About opened no sway window"
  as_user swaymsg '[title="^About Selvara 2004$"] kill' >/dev/null
  wait_until 10 sway_window_gone "About Selvara 2004" || fail "the About window stayed after it was closed"
else
  fail "About... could not be clicked in the exported menu"
fi

wait_until 10 open_and_click Exit || give_up "Exit could not be clicked in the exported menu"
if wait_until 10 ended; then
  code=$(cat "$status_file")
  [ "$code" = 0 ] || fail "the program ended with status $code after Exit"
else
  fail "the program did not end after Exit"
fi
item_gone() { ! status_items items | grep -q "^$service "; }
wait_until 10 item_gone || fail "the icon stayed registered with the watcher after Exit"
grep -E '\[(error|critical)\]' "$session_dir/waybar.log" && fail "waybar logged errors"

wl_check_sanitizer_reports

if [ "$failures" -ne 0 ]; then
  echo "--- terminal"; pane_text
  echo "--- calls"; calls show 30
  echo "--- waybar"; tail -n 30 "$session_dir/waybar.log"
  exit 1
fi
echo "all checks passed"
