#!/usr/bin/env bash
# The program as the first and only client of an X server that resets when
# its last client leaves (as a server started for one program does): its
# test of the display must not close before Qt's own connection is made, or
# the server resets in between, refuses Qt, and Qt aborts. Each round starts
# a fresh server, waits for it without connecting, starts the program and
# waits for its "Location" box; the race is narrow, so there are several
# rounds.
#
#   first_client_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) when Xvfb or xdotool is not installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb xdotool
export TZ=UTC LC_ALL=C.UTF-8
start_bus

# A server without -noreset on a free number; DISPLAY and xvfb set. Only
# its display fd tells that it listens: no client connects before the
# program.
start_resetting_display() {
  local n=$((200 + ($$ + 300) % 600)) tries
  for ((tries = 0; tries < 40; tries++, n++)); do
    display_taken "$n" && continue
    : >"$session_dir/display"
    Xvfb ":$n" -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$session_dir/display" >"$session_dir/xvfb.log" 2>&1 &
    xvfb=$!
    session_pids+=("$xvfb")
    wait_until 10 display_answered "$xvfb"
    if running "$xvfb" && [ -s "$session_dir/display" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    wait "$xvfb" 2>/dev/null
  done
  echo "FAIL: Xvfb did not start"
  exit 1
}

for round in 1 2 3 4 5 6 7 8 9 10; do
  start_resetting_display
  log=$session_dir/program-$round.log record=$session_dir/program-$round.calls
  mkdir -m 700 "$session_dir/runtime-$round"
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_RECORD="$record" XDG_RUNTIME_DIR="$session_dir/runtime-$round" \
    "$program" </dev/null >"$log" 2>&1 &
  pid=$!
  session_pids+=("$pid")
  # The box's call in the record first: a look at the screen before the
  # program holds its connection would be a client whose leaving resets
  # the server too.
  if wait_until 15 calls has MessageBoxA caption=Location && wait_until 5 window_shown '^Location$'; then
    kill -TERM "$pid"
    wait_exit "$pid" 5 || fail "round $round: SIGTERM did not end the program"
  else
    wait_exit "$pid" 0
    fail "round $round: no Location box; the program ended with ${exit_status:-nothing}:"
    sed 's/^/    | /' "$log"
  fi
  kill -TERM "$xvfb"
  wait_until 5 not_running "$xvfb" || kill -KILL "$xvfb"
  wait "$xvfb" 2>/dev/null
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the program as the first client of a resetting X server: all checks passed"
