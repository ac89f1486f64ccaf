#!/usr/bin/env bash
# A close request before the program has a window, on the desktop surface: a
# signal while the "Location" box or the bad-number box shows closes the box
# and ends the program at once with status 0, showing no icon.
#
#   close_at_start_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) when Xvfb, xdotool or xwininfo is not installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb xdotool xwininfo

export TZ=UTC LC_ALL=C.UTF-8
start_display
start_bus

# close_at_box NAME SIGNAL BOX-TITLE [ARGUMENTS...]
close_at_box() {
  local name=$1 signal=$2 title=$3
  shift 3
  local record=$session_dir/$name.calls log=$session_dir/$name.log
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_RECORD="$record" \
    XDG_RUNTIME_DIR="$session_dir/runtime" "$program" "$@" </dev/null >"$log" 2>&1 &
  local pid=$!
  session_pids+=("$pid")
  # This program's box: its call in the record, then the window on the screen.
  if ! wait_until 15 calls has MessageBoxA "caption=$title" || ! wait_until 5 window_shown "^$title\$"; then
    fail "$name: no '$title' box"
    sed 's/^/    | /' "$log"
    return
  fi
  kill "-$signal" "$pid"
  if ! wait_exit "$pid" 5; then
    fail "$name: SIG$signal at the '$title' box did not end the program"
    return
  fi
  [ "$exit_status" -eq 0 ] || fail "$name: ended with status $exit_status, want 0"
  calls has ExitProcess exitCode=0 || fail "$name: the program did not end through its own exit"
  calls has "CreateWindowExA|Shell_NotifyIconA" && fail "$name: a window or an icon was made after the close request"
  wait_until 5 window_hidden "^$title\$" || fail "$name: the '$title' box stayed on the screen"
}

close_at_box location-term TERM Location
close_at_box location-hup HUP Location Home 59.91 -10.75
close_at_box location-int INT Location
close_at_box bad-number-term TERM 'Selvara 2004' Home 59.91 east

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "close requests at the start-up boxes on the desktop: all checks passed"
