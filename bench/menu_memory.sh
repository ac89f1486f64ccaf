#!/usr/bin/env bash
# The desktop surface's memory over many menu openings: whether it stays
# flat (entry pictures are made once per picture and kept).
#
#   bench/menu_memory.sh [PATH-TO-selvara] [EXPORTS] [POPUPS]
#
# On a private virtual X display and session bus, with sni_peer.py as the
# notification area, it starts the program (TZ=UTC, LC_ALL=C.UTF-8), closes
# its "Location" box and waits for its item to register. Then:
#
#   exported  EXPORTS times AboutToShow on the item's menu (default 2000):
#             each makes the program build its whole menu again, with the
#             sixteen entry pictures, and export it;
#   popped    POPUPS times ContextMenu (default 300): the program pops up
#             its own menu (the one drawn on XEmbed too), Escape closes it.
#
# It prints VmRSS (/proc/PID/status) at the start of each phase, after a
# tenth of it and at its end, and the growth per opening over the last nine
# tenths (the first tenth fills caches that are made once). Without a
# program it builds tray/selvara optimised in build-bench. Needs Xvfb,
# xdotool, xwininfo, dbus-daemon and the Python D-Bus and GLib modules.
set -u
program=${1:+$(realpath "$1")}
exports=${2:-2000}
popups=${3:-300}
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tests/lib/x_session.sh
source tests/lib/x_session.sh
need_tools Xvfb xdotool xwininfo dbus-daemon
python=/usr/bin/python3
"$python" -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
  { echo "SKIP: python3-dbus or python3-gi is not installed"; exit 77; }
peer=tests/sessions/sni_peer.py

if [ -z "$program" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSELVARA_BENCH=ON -DSELVARA_TESTS=OFF >/dev/null &&
    cmake --build build-bench -j "$(nproc)" --target selvara >/dev/null || exit 1
  program=$PWD/build-bench/tray/selvara
fi
export TZ=UTC LC_ALL=C.UTF-8

start_display
start_bus
"$python" "$peer" watch "$session_dir/peer.log" 2>"$session_dir/peer.err" &
session_pids+=("$!")
wait_until 10 grep -qs '	ready$' "$session_dir/peer.log" || { echo "the watcher did not start" >&2; exit 1; }

env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop XDG_RUNTIME_DIR="$session_dir/runtime" \
  "$program" </dev/null >"$session_dir/program.log" 2>&1 &
pid=$!
session_pids+=("$pid")
wait_until 15 window_shown '^Location$' || { echo "no Location box" >&2; exit 1; }
wait_until 5 window_focused "$(visible_window '^Location$')"
xdotool key Return
wait_until 10 grep -qs '	registered	' "$session_dir/peer.log" || { echo "the item did not register" >&2; exit 1; }
sleep 2

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
# report NAME COUNT START TENTH END
report() {
  awk -v n="$1" -v c="$2" -v s="$3" -v t="$4" -v e="$5" 'BEGIN {
    printf "%-9s %5d openings: VmRSS %d kB at the start, %d kB after %d, %d kB at the end: %+.2f kB per opening over the last %d\n",
      n, c, s, t, c / 10, e, (e - t) / (c - c / 10), c - c / 10 }'
}

# --- Exported: AboutToShow, each answered by a rebuilt and exported menu.
about_to_show() {
  "$python" - "$1" <<'EOF'
import sys
import dbus
bus = dbus.SessionBus()
watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", introspect=False)
name = str(watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                       dbus_interface="org.freedesktop.DBus.Properties")[-1])
service = name.split("/")[0]
item = bus.get_object(service, "/StatusNotifierItem", introspect=False)
path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface="org.freedesktop.DBus.Properties")
menu = bus.get_object(service, path, introspect=False)
for _ in range(int(sys.argv[1])):
    menu.AboutToShow(0, dbus_interface="com.canonical.dbusmenu")
    # The program builds the menu on its next turn; a round trip waits for it.
    menu.GetLayout(0, 0, dbus.Array([], signature="s"), dbus_interface="com.canonical.dbusmenu")
EOF
}
start=$(rss_kb)
about_to_show $((exports / 10))
tenth=$(rss_kb)
about_to_show $((exports - exports / 10))
end=$(rss_kb)
report exported "$exports" "$start" "$tenth" "$end"

# --- Popped up: ContextMenu, Escape.
popup_once() {
  "$python" "$peer" context-menu 20 20 >/dev/null || return 1
  wait_until 5 menu_shown Selvara || return 1
  xdotool key Escape
  wait_until 5 menu_hidden Selvara
}
popups_of() {
  local i
  for ((i = 0; i < $1; i++)); do popup_once || { echo "opening $i failed" >&2; return 1; }; done
}
start=$(rss_kb)
popups_of $((popups / 10)) || exit 1
tenth=$(rss_kb)
popups_of $((popups - popups / 10)) || exit 1
end=$(rss_kb)
report popped "$popups" "$start" "$tenth" "$end"
