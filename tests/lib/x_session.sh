# shellcheck shell=bash
# Sourced by the desktop scripts: a private virtual X display, with or
# without a notification area (trayer), a private session bus on which no
# tray watcher can appear (so Qt docks its icon by XEmbed), and the waits
# and window look-ups the scripts share.
#
# Every process is started here or by the script itself and recorded in
# session_pids; at exit each one is ended by its pid, and the private folder
# (runtime folder, bus socket, record of calls, logs) is removed.

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/selvara-x-XXXXXX")
chmod 700 "$session_dir"
mkdir -m 700 "$session_dir/runtime"
session_pids=()
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Ends every recorded process, the latest first, by its pid: SIGTERM, up to
# 3 s to go, then SIGKILL.
session_cleanup() {
  local i pid
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid=${session_pids[i]}
    kill -0 "$pid" 2>/dev/null || continue
    kill -TERM "$pid" 2>/dev/null
    wait_until 3 not_running "$pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$session_dir"
}
trap session_cleanup EXIT
trap 'exit 1' INT TERM HUP

# Exit 77 (skipped) when one of the tools is not installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

is_zombie() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
running() { kill -0 "$1" 2>/dev/null && ! is_zombie "$1"; }
not_running() { ! running "$1"; }

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds
# (status 0) or SECONDS pass (status 1).
wait_until() {
  local tries=$(($1 * 20))
  shift
  for ((; tries > 0; tries--)); do
    "$@" && return 0
    sleep 0.05
  done
  "$@"
}

# wait_exit PID SECONDS: waits for a child of this shell to end and sets
# exit_status to its status; 1 (and exit_status empty) when it is still
# running after SECONDS.
# shellcheck disable=SC2034 # exit_status is read by the scripts that source this file
wait_exit() {
  exit_status=
  wait_until "$2" not_running "$1" || return 1
  wait "$1"
  exit_status=$?
  return 0
}

# A display number is taken when a server holds its lock or listens on its
# socket; a socket file that nothing listens on is what a server that was
# killed left behind, and Xvfb replaces it.
display_taken() {
  [ -e "/tmp/.X$1-lock" ] || grep -qE " @?/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

# Whether the Xvfb of that pid wrote its number or ended.
display_answered() { test -s "$session_dir/display" || ! running "$1"; }

# Starts Xvfb on a display number of its own and exports DISPLAY. The
# numbers are tried from one picked by this shell's pid, far above the low
# ones that servers choosing their own number take; a number another
# server won in the meantime makes Xvfb end, and the next one is tried.
# Xvfb writes the number to its display fd once it accepts connections. It
# is told not to reset when its last client leaves: a client connecting
# during a reset is refused, and a script's own short-lived clients (xdotool)
# would make the program's first connection fail now and then.
start_display() {
  local n=$((200 + $$ % 600)) tries xvfb
  for ((tries = 0; tries < 40; tries++, n++)); do
    display_taken "$n" && continue
    : >"$session_dir/display"
    Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$session_dir/display" >"$session_dir/xvfb.log" 2>&1 &
    xvfb=$!
    session_pids+=("$xvfb")
    wait_until 10 display_answered "$xvfb"
    if running "$xvfb" && [ -s "$session_dir/display" ]; then
      export DISPLAY=":$n"
      wait_until 5 xdotool getmouselocation >/dev/null 2>&1 || { echo "FAIL: $DISPLAY does not answer"; exit 1; }
      return 0
    fi
    wait "$xvfb" 2>/dev/null
  done
  echo "FAIL: Xvfb did not start"
  cat "$session_dir/xvfb.log"
  exit 1
}

# Starts a session bus of our own, with no service files (nothing can be
# started on it, a tray watcher least of all), and exports its address.
# Without dbus-daemon the address points at a socket that is not there.
start_bus() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$session_dir/no-bus"
  command -v dbus-daemon >/dev/null 2>&1 || return 0
  cat >"$session_dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$session_dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --nofork --config-file="$session_dir/bus.conf" --print-address=3 \
    3>"$session_dir/bus.address" >"$session_dir/bus.log" 2>&1 &
  session_pids+=("$!")
  if ! wait_until 10 test -s "$session_dir/bus.address"; then
    echo "FAIL: the session bus did not start"; cat "$session_dir/bus.log"; exit 1
  fi
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session_dir/bus.address")
}

panel_present() { xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")'; }

# Starts trayer at the bottom right corner and waits for its panel.
start_tray_host() {
  trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
    >"$session_dir/trayer.log" 2>&1 &
  tray_host_pid=$!
  session_pids+=("$tray_host_pid")
  if ! wait_until 10 panel_present; then
    echo "FAIL: trayer did not show its panel on $DISPLAY"
    cat "$session_dir/trayer.log" "$session_dir/xvfb.log"
    exit 1
  fi
}

# The window docked in trayer's panel whose class is CLASS, or nothing.
# Only the panel's own subtree is searched: menus and boxes have the same
# class but are top-level windows.
docked_icon() {
  xwininfo -root -tree 2>/dev/null | awk -v class="\"$1\")" '
    panel { match($0, /^ */); if (RLENGTH <= depth) exit }
    panel && index($0, class) { print $1; exit }
    /\("panel" "trayer"\)/ { panel = 1; match($0, /^ */); depth = RLENGTH }'
}
icon_docked() { [ -n "$(docked_icon "$1")" ]; }
icon_gone() { [ -z "$(docked_icon "$1")" ]; }

# screen_text IMAGE BOX OUT: the text tesseract reads in BOX (WxH+X+Y) of
# the screenshot IMAGE, one row a line, into OUT: the area in grey, made
# dark on light and magnified three times, which it reads best.
screen_text() {
  local mean negate=()
  mean=$(convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null) || return 1
  awk -v m="$mean" 'BEGIN { exit !(m < 0.5) }' && negate=(-negate)
  convert "$1" -crop "$2" +repage -colorspace Gray "${negate[@]}" -resize 300% "$3.png" 2>/dev/null &&
    tesseract "$3.png" - --psm 6 >"$3" 2>/dev/null
}

# The first viewable window titled as TITLE-REGEX matches, never a frame: a
# window manager that draws its frames in a client of its own
# (mutter-x11-frames) gives the frame the window's title.
visible_window() {
  local w
  for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"mutter-x11-frames"' && continue
    echo "$w"
    return
  done
}
window_shown() { [ -n "$(visible_window "$1")" ]; }
window_hidden() { [ -z "$(visible_window "$1")" ]; }
window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# The viewable popup menu of class CLASS: an override-redirect window taller
# than a tip, or nothing.
popup_menu() {
  local w
  for w in $(xdotool search --onlyvisible --class "^$1\$" 2>/dev/null); do
    local info
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" || continue
    [ "$(awk '/Height:/{print $2}' <<<"$info")" -gt 100 ] && { echo "$w"; return; }
  done
}
menu_shown() { [ -n "$(popup_menu "$1")" ]; }
menu_hidden() { [ -z "$(popup_menu "$1")" ]; }

# Right-clicks the docked icon of CLASS, OFFSET pixels right of and below
# its top-left corner: the pointer is moved first and the real button is
# pressed after (a press sent to a window would be synthetic).
right_click_icon() {
  # WIDTH, HEIGHT and SCREEN are declared so that the eval'd geometry leaves
  # no global behind.
  # shellcheck disable=SC2034
  local W X Y WIDTH HEIGHT SCREEN
  W=$(docked_icon "$1")
  [ -n "$W" ] || { fail "no icon of class $1 to click"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$W")"
  xdotool mousemove $((X + $2)) $((Y + $2))
  xdotool click 3
}

# The program's record of its platform calls: the file $record, which the
# program writes where SELVARA_RECORD names it. calls reads it by call name,
# argument name and the platform's constants (see calls.py), for example
#   calls has PostMessageA message=WM_COMMAND wParam=ExitCommand
calls_reader=$(dirname "${BASH_SOURCE[0]}")/calls.py
calls() { python3 "$calls_reader" "${record:?the script names its record of calls}" "$@"; }

# write_xfce_panel_config PLUGIN: xfce4-panel's configuration under
# $XDG_CONFIG_HOME: one panel along the bottom edge of the 1024x768 screen,
# 30 pixels tall, holding the plugin PLUGIN (systray, genmon) alone.
write_xfce_panel_config() {
  local folder=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
  mkdir -p "$folder"
  cat >"$folder/xfce4-panel.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=512;y=752"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="$1"/>
  </property>
</channel>
EOF
}
