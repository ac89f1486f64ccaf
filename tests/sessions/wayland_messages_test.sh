#!/usr/bin/env bash
# What the tray program says on a Wayland-only session (a headless sway
# without Xwayland, WAYLAND_DISPLAY set and DISPLAY not) with no notification
# area at all: started before any exists, it shows its "Location" box and,
# once the box is closed, runs on waiting for one, writing nothing on
# standard error (no warning of Qt's X tray code). When the compositor goes
# away (sway killed), it ends with status 1 and its own one line, once, and
# none of Qt's.
#
#   wayland_messages_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) without sway, dbus-daemon, setpriv or python3-dbus. Runs
# as the user selvara-wl (made when missing) when started as root: see
# wayland_session.sh.
# shellcheck disable=SC2154  # session_dir, started_pid, sway_pid, exit_status, failures: wayland_session.sh
set -u
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_session.sh"
wl_need_tools

wl_setup "$program"
wl_start_sway
wl_start_bus

trace=$session_dir/out/trace
log=$session_dir/out/selvara.log
in_trace() { grep -qF -- "$1" "$trace" 2>/dev/null; }
give_up() {
  fail "$*"
  echo "--- standard error"; cat "$log"
  echo "--- trace"; tail -n 20 "$trace" 2>/dev/null
  exit 1
}

wl_env+=(SELVARA_TRACE="$trace")
start_as_user "$log" selvara
program_pid=$started_pid
wait_until 15 sway_window_shown Location || give_up "no 'Location' window appeared in sway"
as_user swaymsg '[title="^Location$"] kill' >/dev/null || fail "swaymsg could not close the Location window"
wait_until 10 in_trace NIM_MODIFY || give_up "the program did not go on to its first update after the box"
# A few ticks with no notification area.
sleep 3
running "$program_pid" || give_up "the program ended with no notification area"
[ -s "$log" ] && fail "the program wrote on standard error with no notification area: $(cat "$log")"

# The compositor goes away.
kill -KILL "$sway_pid"
if wait_exit "$program_pid" 10; then
  [ "$exit_status" = 1 ] || fail "the program ended with status $exit_status when the compositor went away, not 1"
  printf 'selvara: the display went away\n' | cmp -s - "$log" ||
    fail "standard error is not the program's one line: $(sed 's/^/| /' "$log")"
else
  fail "the program did not end when the compositor went away"
fi

wl_check_sanitizer_reports
[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
