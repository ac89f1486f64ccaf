#!/usr/bin/env bash
# The desktop surface's memory use against the least a Qt tray icon costs.
#
#   bench/desktop_memory.sh [BUILD-FOLDER]
#
# On a private virtual X display (Xvfb) with a notification area (trayer)
# and a private session bus without a tray watcher (so both dock by XEmbed),
# it starts bench/bare_tray (one QSystemTrayIcon, nothing else) and then
# tray/selvara, three times each, and reads each one's resident set (VmRSS
# in /proc/PID/status) 3 s after its icon docked; Selvara's after its
# "Location" box was closed, with TZ=UTC and LC_ALL=C.UTF-8. It prints each
# run, the medians and their ratio.
#
# With a build folder it measures the programs built there (build the
# targets bare_tray and selvara first); without one it builds them
# optimised in build-bench, as scripts/bench does. Needs Xvfb, trayer,
# xdotool and xwininfo (scripts/setup installs them).
set -u
build=${1:+$(realpath "$1")}
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tests/lib/x_session.sh
source tests/lib/x_session.sh
need_tools Xvfb trayer xdotool xwininfo

if [ -z "$build" ]; then
  build='build-bench'
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSELVARA_BENCH=ON -DSELVARA_TESTS=OFF >/dev/null &&
    cmake --build "$build" -j "$(nproc)" --target bare_tray selvara >/dev/null || exit 1
fi
bare=$build/bench/bare_tray
selvara=$build/tray/selvara
for p in "$bare" "$selvara"; do
  [ -x "$p" ] || { echo "$p is not built: cmake --build $build --target bare_tray selvara" >&2; exit 1; }
done
export TZ=UTC LC_ALL=C.UTF-8

start_display
start_bus
start_tray_host

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# measure PROGRAM CLASS [location]: one run; sets rss to VmRSS in kB. CLASS
# is the class of the icon's window: Qt's application name, which is the
# file name unless the program sets one.
measure() {
  local program=$1 class=$2 runtime pid
  rss=
  runtime=$(mktemp -d "$session_dir/runtime-XXXXXX")
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop XDG_RUNTIME_DIR="$runtime" \
    BARE_TRAY_BOX="${BOX-}" "$program" </dev/null >>"$session_dir/programs.log" 2>&1 &
  pid=$!
  session_pids+=("$pid")
  if [ "${3-}" = location ]; then
    wait_until 15 window_shown '^Location$' || { echo "no Location box" >&2; return 1; }
    wait_until 5 window_focused "$(visible_window '^Location$')"
    xdotool key Return
  fi
  wait_until 15 icon_docked "$class" || { echo "the icon of $program did not dock" >&2; return 1; }
  sleep 3
  rss=$(rss_kb "$pid")
  kill -TERM "$pid"
  wait_exit "$pid" 10 || { echo "$program did not end on SIGTERM" >&2; return 1; }
  wait_until 5 icon_gone "$class"
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

bare_runs=() boxed_runs=() selvara_runs=()
for _ in 1 2 3; do
  measure "$bare" bare_tray || exit 1
  bare_runs+=("$rss")
  BOX=1 measure "$bare" bare_tray location || exit 1
  boxed_runs+=("$rss")
  measure "$selvara" Selvara location || exit 1
  selvara_runs+=("$rss")
done
bare_median=$(median "${bare_runs[@]}")
boxed_median=$(median "${boxed_runs[@]}")
selvara_median=$(median "${selvara_runs[@]}")
echo "VmRSS 3 s after the icon docked (kB), three runs each:"
printf '  bare_tray: %s  median %s kB\n' "${bare_runs[*]}" "$bare_median"
printf '  bare_tray after one box: %s  median %s kB\n' "${boxed_runs[*]}" "$boxed_median"
printf '  selvara:   %s  median %s kB\n' "${selvara_runs[*]}" "$selvara_median"
awk -v s="$selvara_median" -v b="$bare_median" 'BEGIN { printf "  selvara / bare_tray: %.2f (%+d kB)\n", s / b, s - b }'
awk -v s="$selvara_median" -v b="$boxed_median" 'BEGIN { printf "  selvara / bare_tray after one box: %.2f (%+d kB)\n", s / b, s - b }'
