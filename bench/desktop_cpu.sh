#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The tray on real notification areas, side by side: each program given
# (the build under test and, to compare, another build such as one of the
# main branch) runs at the same time on trayer (XEmbed) and on xfce4-panel's
# Status Tray plugin (status notifier item over D-Bus), each on a private
# Xvfb display and session bus of its own, beside one session per area with
# no program (the X server's own floor), and on waybar's tray on a headless
# sway where the machine has sway, waybar and setpriv (as root, run as the
# user the Wayland tests use). After a warm-up every session is
# left alone for SECONDS, then the script prints for each:
#   - CPU: the program's time on a CPU in ms a second, summed over its
#     threads (/proc/PID/task/*/schedstat);
#   - wake-ups: context switches a second, by thread (voluntary and
#     involuntary, /proc/PID/task/*/status), and in all;
#   - the X server: its time on a CPU in us a second, less that of the
#     session of the same area with no program;
#   - D-Bus: the messages an hour the program sent or was sent (dbus-monitor
#     on the session's bus), beside the visible changes an hour: the seconds
#     of the period whose thirteen status lines (the tip among them), as
#     selvara-status --at prints them second by second, differ from the
#     second before.
# Targets, checked on the first program: on the Status Tray its CPU at most
# 1.2 x its XEmbed figure, at most 1.3 wake-ups a second in all, the X server
# at most 10 us a second for it, and as many D-Bus messages as visible
# changes.
#
#   desktop_cpu.sh SECONDS PATH-TO-selvara-status NAME=PATH-TO-selvara...
#
# e.g. desktop_cpu.sh 180 build/cli/selvara-status after=build/tray/selvara
# before=../main/build/tray/selvara. Exit 77 (skipped) without Xvfb,
# dbus-daemon, dbus-monitor, trayer, xfce4-panel, xfconfd, xdotool or the
# Python D-Bus module; 1 when a session does not come up. The targets are
# reported, not enforced.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../tests

if [ "${1:-}" = --session ]; then
  # One session: --session AREA SECONDS PROGRAM-OR-"none" OUT-FOLDER
  area=$2 seconds=$3 program=$4 out=$5
  python=/usr/bin/python3
  pid=
  xvfb_pid=
  if [ "$area" = waybar ]; then
    # shellcheck source=../tests/sessions/wayland_session.sh
    source "$tests/sessions/wayland_session.sh"
    wl_setup "$program"
    wl_start_sway
    wl_start_bus
    start_as_user "$session_dir/monitor.log" dbus-monitor --monitor
    wl_write_waybar tray '{"layer": "top", "position": "top", "height": 30, "modules-right": ["tray"]}'
    wl_start_waybar tray "$session_dir/waybar.log"
    start_as_user "$session_dir/program.log" "$session_dir/bin/$(basename "$program")"
    pid=$started_pid
    wait_until 20 sway_window_shown Location || { echo "FAIL: no Location box"; exit 1; }
    as_user swaymsg '[title="^Location$"] kill' >/dev/null
    wait_until 10 sway_window_gone Location || { echo "FAIL: the Location box stayed"; exit 1; }
    registered() { status_items item "$pid" >/dev/null; }
    wait_until 15 registered || { echo "FAIL: the item did not register"; exit 1; }
    on_bus() { as_user "$@"; }
  else
    # shellcheck source=../tests/lib/x_session.sh
    source "$tests/lib/x_session.sh"
    export TZ=UTC LC_ALL=C.UTF-8
    mkdir -p "$session_dir/home" "$session_dir/config" "$session_dir/data" "$session_dir/cache"
    chmod 700 "$session_dir/home" "$session_dir/config" "$session_dir/data" "$session_dir/cache"
    export HOME=$session_dir/home XDG_CONFIG_HOME=$session_dir/config XDG_DATA_HOME=$session_dir/data
    export XDG_CACHE_HOME=$session_dir/cache XDG_RUNTIME_DIR=$session_dir/runtime NO_AT_BRIDGE=1
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP
    start_display
    xvfb_pid=${session_pids[-1]}
    start_bus
    dbus-monitor --monitor >"$session_dir/monitor.log" 2>/dev/null &
    session_pids+=("$!")
    on_bus() { "$@"; }
  fi
  case $area in
    xembed) start_tray_host ;;
    xfce)
      write_xfce_panel_config systray
      xfconfd=$(find /usr/lib -path '*/xfce4/xfconf/xfconfd' -type f -perm -u+x 2>/dev/null | head -n1)
      "$xfconfd" >"$session_dir/xfconfd.log" 2>&1 &
      session_pids+=("$!")
      wait_until 10 xfconf-query -c xfce4-panel -p /configver >/dev/null 2>&1 || { echo "FAIL: xfconfd"; exit 1; }
      xfce4-panel --disable-wm-check >"$session_dir/panel.log" 2>&1 &
      panel_pid=$!
      session_pids+=("$panel_pid")
      watcher() { "$python" "$tests/sessions/bus_monitor.py" owner org.kde.StatusNotifierWatcher >/dev/null; }
      wait_until 20 watcher || { echo "FAIL: the Status Tray plugin did not become the watcher"; exit 1; }
      for child in $(pgrep -P "$panel_pid"); do session_pids+=("$child"); done
      ;;
  esac
  if [ "$program" != none ] && [ "$area" != waybar ]; then
    mkdir -m 700 "$session_dir/program-runtime"
    env SELVARA_SURFACE=desktop XDG_RUNTIME_DIR="$session_dir/program-runtime" "$program" </dev/null \
      >"$session_dir/program.log" 2>&1 &
    pid=$!
    session_pids+=("$pid")
    wait_until 20 window_shown '^Location$' || { echo "FAIL: no Location box"; exit 1; }
    wait_until 5 window_focused "$(visible_window '^Location$')"
    xdotool key Return
    wait_until 5 window_hidden '^Location$' || { echo "FAIL: the Location box stayed"; exit 1; }
    if [ "$area" = xembed ]; then
      wait_until 10 icon_docked Selvara || { echo "FAIL: the icon did not dock"; exit 1; }
    else
      item() { [ -n "$("$python" "$tests/sessions/bus_monitor.py" items)" ]; }
      wait_until 10 item || { echo "FAIL: the item did not register"; exit 1; }
    fi
  fi
  sleep 5  # the hosts' first readings are over
  # The counters: "task NAME RUN-NS SWITCHES" per thread of the program,
  # "x RUN-NS" for the X server, "clock NS" and "bus NAME" per name of the
  # program's on the bus.
  counters() {
    local t name run switches
    echo "clock $(date +%s%N)"
    if [ -n "$pid" ]; then
      for t in /proc/"$pid"/task/*; do
        name=$(tr ' ' _ <"$t/comm" 2>/dev/null) || continue
        read -r run _ <"$t/schedstat"
        switches=$(awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "$t/status")
        echo "task ${t##*/}:$name $run $switches"
      done
    fi
    [ -n "$xvfb_pid" ] || return 0
    run=0
    for t in /proc/"$xvfb_pid"/task/*; do
      read -r ns _ <"$t/schedstat"
      run=$((run + ns))
    done
    echo "x $run"
  }
  counters >"$out/start"
  if [ -n "$pid" ]; then
    on_bus "$python" - "$pid" >"$out/names" <<'PY'
import sys
import dbus
bus = dbus.SessionBus()
daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
for name in daemon.ListNames(dbus_interface="org.freedesktop.DBus"):
    if not name.startswith(":"):
        continue
    try:
        if daemon.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus") == int(sys.argv[1]):
            print(name)
    except dbus.DBusException:
        pass
PY
  fi
  sleep "$seconds"
  counters >"$out/end"
  if [ -n "$pid" ] && ! running "$pid"; then echo "FAIL: the program ended"; exit 1; fi
  cp "$session_dir/monitor.log" "$out/monitor.log"
  exit 0
fi

seconds=${1:?usage: desktop_cpu.sh SECONDS PATH-TO-selvara-status NAME=PATH-TO-selvara...}
status_program=$2
shift 2
[ $# -gt 0 ] || { echo "desktop_cpu.sh: no program given" >&2; exit 2; }
for tool in Xvfb dbus-daemon dbus-monitor trayer xfce4-panel xfconf-query xdotool xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib' 2>/dev/null || { echo "SKIP: python3-dbus is not installed"; exit 77; }
find /usr/lib -path '*/xfce4/xfconf/xfconfd' -type f -perm -u+x 2>/dev/null | grep -q . ||
  { echo "SKIP: xfconfd is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/selvara-desktop-cpu-XXXXXX")
sessions=()
cleanup() {
  local p
  for p in "${sessions[@]}"; do kill -TERM "$p" 2>/dev/null; done
  for p in "${sessions[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Waybar on a headless sway too, where the machine has them.
areas=(xembed xfce)
if command -v sway >/dev/null 2>&1 && command -v swaymsg >/dev/null 2>&1 && command -v waybar >/dev/null 2>&1 &&
  command -v setpriv >/dev/null 2>&1; then
  areas+=(waybar)
fi
names=()
for given in "$@"; do
  name=${given%%=*}
  path=$(realpath "${given#*=}")
  names+=("$name")
  for area in "${areas[@]}"; do
    mkdir -p "$work/$name-$area"
    bash "$0" --session "$area" "$seconds" "$path" "$work/$name-$area" >"$work/$name-$area/log" 2>&1 &
    sessions+=("$!")
  done
done
for area in xembed xfce; do
  mkdir -p "$work/none-$area"
  bash "$0" --session "$area" "$seconds" none "$work/none-$area" >"$work/none-$area/log" 2>&1 &
  sessions+=("$!")
done
echo "desktop sessions: ${names[*]} and none, on ${areas[*]}, $seconds s each"
failed=0
for p in "${sessions[@]}"; do wait "$p" || failed=1; done
sessions=()
if [ "$failed" -ne 0 ]; then
  for log in "$work"/*/log; do echo "--- ${log#"$work"/}"; cat "$log"; done
  exit 1
fi

# The status lines second by second over the periods of all sessions, for
# the visible changes of each.
first=
last=
for folder in "$work"/*/; do
  read -r _ from_ns < <(grep '^clock' "$folder/start")
  read -r _ to_ns < <(grep '^clock' "$folder/end")
  if [ -z "$first" ] || [ $((from_ns / 1000000000)) -lt "$first" ]; then first=$((from_ns / 1000000000)); fi
  if [ -z "$last" ] || [ $((to_ns / 1000000000)) -gt "$last" ]; then last=$((to_ns / 1000000000)); fi
done
for ((s = first; s <= last + 1; s++)); do
  echo "== $s"
  TZ=UTC LC_ALL=C.UTF-8 "$status_program" --at "$(date -u -d "@$s" +%Y-%m-%dT%H:%M:%SZ)"
done >"$work/lines"

python3 - "$work" "$seconds" "${areas[*]}" "${names[@]}" <<'PY'
import re, sys
work, seconds, areas, names = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4:]
labels = {"xembed": "XEmbed", "xfce": "Status Tray", "waybar": "waybar"}

def counters(path):
    tasks, x, clock = {}, None, 0
    for line in open(path):
        f = line.split()
        if f[0] == "task":
            tasks[f[1]] = (int(f[2]), int(f[3]))
        elif f[0] == "x":
            x = int(f[1])
        elif f[0] == "clock":
            clock = int(f[1])
    return tasks, x, clock

# The lines of each second; a visible change is a second whose lines differ
# from those of the second before.
lines, second = {}, None
for line in open(f"{work}/lines"):
    if line.startswith("== "):
        second = int(line[3:])
        lines[second] = []
    else:
        lines[second].append(line)
def changes_per_hour(start_ns, end_ns):
    seconds = range(start_ns // 1_000_000_000 + 1, end_ns // 1_000_000_000 + 1)
    changed = sum(1 for t in seconds if lines.get(t) != lines.get(t - 1))
    return changed * 3600 / ((end_ns - start_ns) / 1e9), changed

header = re.compile(r"^(signal|method call|method return|error) time=([0-9.]+) sender=(\S+) -> destination=(\S+)")
def bus_messages(folder, start_ns, end_ns):
    try:
        own = set(open(f"{folder}/names").read().split())
    except OSError:
        return 0
    n = 0
    for line in open(f"{folder}/monitor.log", errors="replace"):
        m = header.match(line)
        if not m:
            continue
        t = float(m.group(2)) * 1e9
        if start_ns <= t <= end_ns and (m.group(3) in own or m.group(4) in own):
            n += 1
    return n

x_floor = {}
for area in ("xembed", "xfce"):
    _, x0, c0 = counters(f"{work}/none-{area}/start")
    _, x1, c1 = counters(f"{work}/none-{area}/end")
    x_floor[area] = (x1 - x0) / ((c1 - c0) / 1e9)

results = {}
print()
print("visible changes: the seconds whose status lines (selvara-status --at) differ from the second before")
print(f"X server with the area alone: XEmbed {x_floor['xembed'] / 1e3:.1f} us/s, "
      f"Status Tray {x_floor['xfce'] / 1e3:.1f} us/s (taken off the figures below)")
print()
print(f"{'program':10} {'area':12} {'CPU ms/s':>9} {'wake-ups/s':>10} {'X us/s':>7} {'D-Bus/h':>8} {'changes/h':>9}"
      "  wake-ups/s by thread")
for name in names:
    for area in areas:
        label = labels[area]
        folder = f"{work}/{name}-{area}"
        t0, x0, c0 = counters(f"{folder}/start")
        t1, x1, c1 = counters(f"{folder}/end")
        period = (c1 - c0) / 1e9
        cpu = sum(t1[k][0] - t0.get(k, (0, 0))[0] for k in t1) / 1e6 / period
        by_thread = {}
        for k in t1:
            thread = k.split(":", 1)[1]
            by_thread[thread] = by_thread.get(thread, 0) + (t1[k][1] - t0.get(k, (0, 0))[1]) / period
        wakeups = sum(by_thread.values())
        x = ((x1 - x0) / period - x_floor[area]) / 1e3 if x0 is not None else None
        bus = bus_messages(folder, c0, c1) * 3600 / period
        changes, changed = changes_per_hour(c0, c1)
        results[(name, area)] = (cpu, wakeups, x, bus, changes, bus_messages(folder, c0, c1), changed)
        threads = ", ".join(f"{t} {w:.2f}" for t, w in sorted(by_thread.items(), key=lambda i: -i[1]) if w >= 0.005)
        shown_x = f"{x:7.1f}" if x is not None else f"{'-':>7}"
        print(f"{name:10} {label:12} {cpu:9.3f} {wakeups:10.2f} {shown_x} {bus:8.0f} "
              f"{changes:9.0f}  {threads}")

first = names[0]
cpu_x = results[(first, "xembed")][0]
cpu, wakeups, x, bus, changes, messages, changed = results[(first, "xfce")]
print()
print(f"targets for '{first}' on the Status Tray:")
checks = [
    (f"CPU {cpu:.3f} ms/s <= 1.2 x XEmbed's {cpu_x:.3f} = {1.2 * cpu_x:.3f}", cpu <= 1.2 * cpu_x),
    (f"wake-ups {wakeups:.2f}/s <= 1.3", wakeups <= 1.3),
    (f"X server {x:.1f} us/s <= 10", x <= 10),
    (f"D-Bus {bus:.0f}/h = visible changes {changes:.0f}/h ({messages} messages, {changed} changes)",
     messages == changed),
]
for text, met in checks:
    print(f"  {text}: {'met' if met else 'NOT MET'}")
PY
