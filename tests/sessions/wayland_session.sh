# shellcheck shell=bash
# Sourced by the Wayland desktop scripts: a headless sway (no Xwayland), a
# private session bus and waybar, run as an unprivileged user, since sway
# refuses to run as root. As root, the user selvara-wl is made when missing
# and every program of the session runs as that user; as anyone else, as
# oneself.
#
# The session lives in a private folder (mode 0700, owned by that user):
# its runtime folder (XDG_RUNTIME_DIR, mode 0700: the Wayland and sway
# sockets, the bus, the program's single-instance guard), HOME,
# XDG_CONFIG_HOME, the configuration files, the logs, and a bin/ with
# copies of the programs under test, so that they run from a build tree the
# user cannot read and that a status bar finds them on PATH by name.
#
# Every process is recorded in session_pids and ended by its pid at exit
# (tests/lib/x_session.sh), and the private folder is removed.

wl_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TMPDIR=/tmp source "$wl_here/../lib/x_session.sh"
python=/usr/bin/python3
wl_user=selvara-wl

# Exit 77 without the session's programs.
wl_need_tools() {
  need_tools sway swaymsg waybar dbus-daemon setpriv "$@"
  [ -x "$python" ] && "$python" -c 'import dbus' 2>/dev/null || { echo "SKIP: python3-dbus is not installed"; exit 77; }
}

# The user the session runs as: selvara-wl, made when missing (with retries:
# another script may hold the user database's lock at the same time).
wl_pick_user() {
  as_user_prefix=()
  if [ "$(id -u)" -ne 0 ]; then
    wl_uid=$(id -u) wl_gid=$(id -g)
    return 0
  fi
  local tries
  for ((tries = 0; tries < 40; tries++)); do
    id -u "$wl_user" >/dev/null 2>&1 && break
    command -v useradd >/dev/null 2>&1 || { echo "SKIP: useradd is not installed, and sway does not run as root"; exit 77; }
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$wl_user" \
      >>"$session_dir/useradd.log" 2>&1 && break
    sleep 0.25
  done
  id -u "$wl_user" >/dev/null 2>&1 || { echo "FAIL: the user $wl_user could not be made"; cat "$session_dir/useradd.log"; exit 1; }
  wl_uid=$(id -u "$wl_user") wl_gid=$(id -g "$wl_user")
  as_user_prefix=(setpriv "--reuid=$wl_uid" "--regid=$wl_gid" --clear-groups)
}

# wl_setup PROGRAM...: the user, the private folder and the copies of the
# programs. Sanitizer settings go through, with the reports written to
# files that wl_check_sanitizer_reports reads at the end. Qt leaks on its
# own: its D-Bus module a block it allocates for a tray icon on D-Bus, its
# Wayland plugin proxies of the Wayland client library (a bare Qt program
# that shows a box and a tray icon on sway leaks the same), and Mesa's EGL a
# block its driver allocates once when Qt's Wayland plugin first asks for
# the client buffer integration; those are overlooked. That driver is
# unloaded before the report, so only a full unwind at each allocation
# names libEGL_mesa in the block's stack.
wl_setup() {
  wl_pick_user
  runtime=$session_dir/runtime
  # shellcheck disable=SC2174 # session_dir exists: each folder is the deepest
  mkdir -m 700 -p "$session_dir/bin" "$session_dir/home" "$session_dir/config" "$session_dir/cache" "$session_dir/out"
  cp "$@" "$session_dir/bin/"
  cp "$wl_here/status_items.py" "$session_dir/"
  printf 'leak:libQt6DBus.so\nleak:libwayland-client.so\nleak:libEGL_mesa.so\n' >"$session_dir/lsan.supp"
  chown -R "$wl_uid:$wl_gid" "$session_dir"
  wl_env=(HOME="$session_dir/home" XDG_CONFIG_HOME="$session_dir/config" XDG_CACHE_HOME="$session_dir/cache"
          XDG_RUNTIME_DIR="$runtime" PATH="$session_dir/bin:/usr/bin:/bin" TZ=UTC LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
          LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$session_dir/lsan.supp:exitcode=0:log_path=$session_dir/out/sanitizer")
  [ -n "${ASAN_OPTIONS:-}" ] && wl_env+=("ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0")
  [ -n "${UBSAN_OPTIONS:-}" ] && wl_env+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
  return 0
}

# as_user COMMAND...: runs COMMAND as the session's user, in the session's
# environment alone.
as_user() { "${as_user_prefix[@]}" env -i "${wl_env[@]}" "$@"; }
# start_as_user LOG COMMAND...: the same in the background, output to LOG;
# sets started_pid (the command's own pid: setpriv and env exec it) and
# records it.
start_as_user() {
  local log=$1
  shift
  "${as_user_prefix[@]}" env -i "${wl_env[@]}" "$@" </dev/null >"$log" 2>&1 &
  started_pid=$!
  session_pids+=("$started_pid")
}

wl_socket() { compgen -G "$runtime/wayland-*" | sed 's|.*/||' | grep -E '^wayland-[0-9]+$' | head -n1; }
sway_answers() { [ -n "$(wl_socket)" ] && [ -S "$runtime/sway-ipc.$wl_uid.$sway_pid.sock" ] && running "$sway_pid"; }

# Starts sway on the headless back end with the pixman renderer, no input
# devices and no Xwayland, one output of 1024x768; exports nothing, but adds
# WAYLAND_DISPLAY and SWAYSOCK to the session's environment.
wl_start_sway() {
  mkdir -p "$session_dir/config/sway"
  cat >"$session_dir/config/sway/config" <<'EOF'
xwayland disable
output HEADLESS-1 resolution 1024x768 position 0 0
default_border normal
EOF
  chown -R "$wl_uid:$wl_gid" "$session_dir/config"
  wl_env+=(WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
  start_as_user "$session_dir/sway.log" sway -c "$session_dir/config/sway/config"
  sway_pid=$started_pid
  if ! wait_until 15 sway_answers; then
    echo "FAIL: sway did not start"; cat "$session_dir/sway.log"; exit 1
  fi
  # The compositor's own settings are not the clients' business.
  local kept=() entry
  for entry in "${wl_env[@]}"; do
    case $entry in WLR_*) ;; *) kept+=("$entry") ;; esac
  done
  wl_env=("${kept[@]}" WAYLAND_DISPLAY="$(wl_socket)" SWAYSOCK="$runtime/sway-ipc.$wl_uid.$sway_pid.sock")
}

# Starts the user's session bus, listening in the runtime folder, with no
# service files: only what the script starts is on it.
wl_start_bus() {
  cat >"$session_dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  chown "$wl_uid:$wl_gid" "$session_dir/bus.conf"
  start_as_user "$session_dir/bus.log" dbus-daemon --nofork --config-file="$session_dir/bus.conf"
  wl_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
  if ! wait_until 10 status_items has-name org.freedesktop.DBus; then
    echo "FAIL: the session bus did not start"; cat "$session_dir/bus.log"; exit 1
  fi
}

# The bus helper, run as the session's user (status_items.py).
status_items() { as_user "$python" "$session_dir/status_items.py" "$@"; }

# wl_write_waybar NAME JSON-OF-BARS [CSS]: a waybar configuration named
# NAME in the configuration folder, with a plain style of a fixed font and
# colours unless CSS is given.
wl_write_waybar() {
  local name=$1 bars=$2
  local css=${3:-'* { font-family: "DejaVu Sans"; font-size: 15px; border: none; border-radius: 0; min-height: 0; }
window#waybar { background: #203040; color: #ffffff; }
window#waybar label, #tray { padding: 0 8px; }'}
  mkdir -p "$session_dir/config/waybar"
  printf '%s\n' "$bars" >"$session_dir/config/waybar/$name.json"
  printf '%s\n' "$css" >"$session_dir/config/waybar/$name.css"
  chown -R "$wl_uid:$wl_gid" "$session_dir/config"
}

waybar_ready() {
  grep -q 'Bar configured' "$waybar_log" 2>/dev/null && status_items has-name org.kde.StatusNotifierWatcher
}

# wl_start_waybar NAME LOG: waybar with the configuration NAME; waits for its
# bar and for its tray's watcher on the bus, and sets waybar_pid.
wl_start_waybar() {
  waybar_log=$2
  start_as_user "$waybar_log" waybar -c "$session_dir/config/waybar/$1.json" -s "$session_dir/config/waybar/$1.css"
  # shellcheck disable=SC2034 # read by the script that sources this file
  waybar_pid=$started_pid
  if ! wait_until 15 waybar_ready; then
    echo "FAIL: waybar did not show its bar and watcher"; cat "$waybar_log"; exit 1
  fi
}

# wl_stop PID: ends one process of the session (SIGTERM, then SIGKILL after
# 3 s) and sets exit_status to its status.
wl_stop() {
  kill -TERM "$1" 2>/dev/null
  wait_exit "$1" 3 || { kill -KILL "$1" 2>/dev/null; wait_exit "$1" 3; }
}

# The windows in sway's tree, one line each: title, app_id, shell, pid.
sway_windows() {
  as_user swaymsg -t get_tree 2>/dev/null | "$python" -c '
import json, sys
def walk(node):
    if node.get("pid"):
        print("%s\t%s\t%s\t%s" % (node.get("name"), node.get("app_id"), node.get("shell"), node.get("pid")))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
sway_window_shown() { sway_windows | grep -q "^$1	"; }
sway_window_gone() { ! sway_window_shown "$1"; }

# grim's picture of the whole output, copied to a path of the caller's.
screenshot() {
  as_user grim "$runtime/shot.png" && cp "$runtime/shot.png" "$1"
}

# Fails for every sanitizer report of the session's programs but one kind:
# a leak whose allocating code was unloaded before the report ("<unknown
# module>" right above the allocator). The programs' own code and the
# libraries they link stay loaded to the end, so that code is a plugin's:
# Qt's Wayland plugin leaves one block of that kind on every run.
wl_check_sanitizer_reports() {
  local report
  for report in "$session_dir"/out/sanitizer.*; do
    [ -e "$report" ] || continue
    if ! awk '
        /^(Direct|Indirect) leak/ { block = $0; next }
        block != "" && /^ *#1 / { if ($0 !~ /<unknown module>/) bad = 1; block = "" ; next }
        /ERROR: AddressSanitizer|runtime error|ERROR: UndefinedBehaviorSanitizer/ { bad = 1 }
        END { exit bad }' "$report"; then
      fail "a sanitizer report of pid ${report##*.}"
      cat "$report"
    fi
  done
}
