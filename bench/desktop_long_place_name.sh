#!/usr/bin/env bash
# How long the desktop's "Location" box takes to appear and to answer for a
# long place name: the tray program is started on a private virtual X
# display with a name of about BYTES bytes (words of nine letters); the time
# until the box is on the screen with the keyboard focus, then the time
# from Enter until the box is gone. Prints one line per size.
#
#   desktop_long_place_name.sh PATH-TO-selvara [BYTES...]   (default: 1000 100000 1000000)
set -u
program=$1
shift
[ $# -gt 0 ] || set -- 1000 100000 1000000
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/lib/x_session.sh
source "$here/../tests/lib/x_session.sh"
need_tools Xvfb xdotool xwininfo
export TZ=UTC LC_ALL=C.UTF-8
start_display
start_bus
xprop -root -spy >/dev/null 2>&1 &
session_pids+=("$!")

now() { date +%s.%N; }
box_ready() { local w; w=$(visible_window '^Location$') && [ -n "$w" ] && window_focused "$w"; }

for bytes in "$@"; do
  words=$((bytes / 10))
  mapfile -t name < <(yes abcdefghi | head -n "$words")
  start=$(now)
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop XDG_RUNTIME_DIR="$session_dir/runtime" \
    "$program" "${name[@]}" 1 2 </dev/null >"$session_dir/program.log" 2>&1 &
  pid=$!
  session_pids+=("$pid")
  if ! wait_until 120 box_ready; then
    echo "name of $bytes bytes: no box with the focus within 120 s"
  else
    shown=$(now)
    xdotool key Return
    if wait_until 120 window_hidden '^Location$'; then
      closed=$(now)
      awk -v bytes="$bytes" -v a="$start" -v b="$shown" -v c="$closed" \
        'BEGIN { printf "name of %d bytes: box with the focus after %.2f s, closed %.2f s after Enter\n", bytes, b - a, c - b }'
    else
      echo "name of $bytes bytes: Enter did not close the box within 120 s"
    fi
  fi
  kill -TERM "$pid" 2>/dev/null
  wait_until 5 not_running "$pid" || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
