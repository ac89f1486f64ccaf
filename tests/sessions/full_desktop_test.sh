#!/usr/bin/env bash
# The tray program in a whole desktop shell as Debian ships it, on a
# private virtual X display, session bus and home: KDE Plasma (kwin_x11,
# plasmashell, with the StatusNotifierWatcher of kded6 or kded5 (Plasma 6
# or 5) and xembedsniproxy as
# a Plasma session starts them) or GNOME Shell with the AppIndicator
# extension (the watcher and host in the shell itself). A user's steps: the
# Location box closed with Enter, the icon's picture in the shell's panel, a
# right click on it opening the program's menu (the thirteen status lines
# selvara-status prints for that instant, Help, About..., Exit: read from
# the bus and, at the first opening, from the screen), About
# showing its box, Exit removing the icon and ending the program with
# status 0. The icon must be the program's own item on the watcher (not one
# that xembedsniproxy makes of a docked window), and the pictures of its
# menu entries must have a clear background (a host with a dark menu shows
# an opaque one as a light square).
#
#   full_desktop_test.sh SHELL MODE PATH-TO-selvara PATH-TO-selvara-status ARTIFACT-FOLDER
#
#   SHELL  plasma or gnome
#   MODE   first: the shell first, then the program;
#          later: the program first, with no watcher on the bus, then the
#          shell: the icon must appear on it all the same
#
# Screenshots of the panel with the icon and of the open menu are kept in
# ARTIFACT-FOLDER (SHELL-MODE-icon.png, SHELL-MODE-menu.png). Exit 77
# (skipped) when the shell, Xvfb, dbus-daemon, the X tools, ImageMagick, tesseract or
# the Python D-Bus module is not installed.
set -u
shell=$1
mode=$2
program=$3
status_program=$4
artifacts=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
# shellcheck source=panel_session.sh
source "$here/panel_session.sh"
need_tools Xvfb dbus-daemon dbus-update-activation-environment xdotool xwininfo xprop import convert tesseract
need_python_dbus
case $shell in
  plasma)
    need_tools kwin_x11 plasmashell xembedsniproxy
    # Plasma 6's daemon is kded6, Plasma 5's kded5.
    kded=$(command -v kded6 || command -v kded5) || need_tools kded6
    kded=${kded##*/}
    ;;
  gnome) need_tools gnome-shell gsettings ;;
  *) echo "usage: $0 plasma|gnome first|later PROGRAM STATUS-PROGRAM ARTIFACTS"; exit 2 ;;
esac
case $mode in
  first | later) ;;
  *) echo "usage: $0 plasma|gnome first|later PROGRAM STATUS-PROGRAM ARTIFACTS"; exit 2 ;;
esac

record=$session_dir/calls.jsonl
log=$session_dir/program.log
test_name="$shell ($mode)"
shot_name=$shell-$mode
via=dbus

# A desktop shell starts helpers of its own and has the bus start more
# (kded, the activity manager, dconf, ...). Every process of this session
# has the private bus in its environment: at exit they are all ended by
# their pids, with the ones started here, before the bus and the display.
session_members() {
  local p
  for p in /proc/[0-9]*; do
    grep -qzF "DBUS_SESSION_BUS_ADDRESS=unix:path=$session_dir/bus," "$p/environ" 2>/dev/null && echo "${p#/proc/}"
  done
}
end_session() {
  # shellcheck disable=SC2207
  session_pids+=($(session_members))
  session_cleanup
}
trap end_session EXIT

# The private session bus, as a desktop's: the services installed on the
# machine can be started on it (the shells need their helpers); there is
# no service file for a StatusNotifierWatcher, so none appears before the
# shell starts one.
start_session_bus() {
  cat >"$session_dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$session_dir/bus</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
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
  wait_until 10 test -s "$session_dir/bus.address" ||
    { echo "FAIL: the session bus did not start"; cat "$session_dir/bus.log"; exit 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session_dir/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# find_picture GEOMETRY (replacing the shared one, which takes everything
# that differs from a panel's background: a shell's panel shows a clock and
# icons of its own beside the notification area): the box of the pixels in
# GEOMETRY that have a colour of the phase picture the program last loaded,
# within picture_fuzz (set by the shell: it may draw icons a little
# translucent; the smoothed edges of its own dark text and icons pass
# through many colours); empty when there is none.
find_picture() {
  local W H X Y phase colour masks=() box bw bh bx by
  IFS='x+' read -r W H X Y <<<"$1"
  shown_box='' area_box=''
  import -window root "$session_dir/screen.png" 2>/dev/null &&
    convert "$session_dir/screen.png" -crop "$1" +repage "$session_dir/area.png" 2>/dev/null || return 0
  phase=$(calls values LoadIconA name 'name~PHASE[0-9]+' | tail -n 1)
  [ -n "$phase" ] || return 0
  for colour in $(sed -n 's/^"[^ ]* c \(#[0-9A-Fa-f]\{6\}\)",$/\1/p' "$resources/$phase.xpm"); do
    masks+=(\( -clone 0 -fuzz "$picture_fuzz" -fill black +opaque "$colour" -fill white -opaque "$colour" \))
  done
  box=$(convert "$session_dir/area.png" -alpha off "${masks[@]}" -delete 0 -background black \
    -compose lighten -flatten -bordercolor black -border 1 -format '%@' info: 2>/dev/null)
  IFS='x+' read -r bw bh bx by <<<"$box"
  [ -n "$bw" ] && [ "$bw" -gt 1 ] && [ "$bh" -gt 1 ] || return 0
  area_box="${bw}x${bh}+$((bx - 1))+$((by - 1))"
  shown_box="${bw}x${bh}+$((X + bx - 1))+$((Y + by - 1))"
}

# icon_shown GEOMETRY (replacing the shared one, which looks for the
# picture's colours exactly): a picture of 12 to 32 pixels a side, in the
# phase picture's colours, is in GEOMETRY; its box is left in shown_box.
icon_shown() {
  local bw bh rest
  find_picture "$1"
  [ -n "$shown_box" ] || return 1
  IFS='x+' read -r bw bh rest <<<"$shown_box"
  [ "$bw" -ge 12 ] && [ "$bw" -le 32 ] && [ "$bh" -ge 12 ] && [ "$bh" -le 32 ]
}

# wait_until SECONDS COMMAND... (replacing the shared one, which counts
# tries of 50 ms: a screenshot or a bus query takes far longer than that):
# runs COMMAND every 50 ms until it succeeds or SECONDS have passed.
wait_until() {
  local end=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# The unique name of the connection that owns a bus name.
unique_name() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner "string:$1" 2>/dev/null | awk '{print $1}'
}
# The failures are also kept with the logs that the shared finish copies
# to the artifacts.
fail() { echo "FAIL: $*"; echo "FAIL: $*" >>"$session_dir/failures"; failures=$((failures + 1)); }
eval "shared_$(declare -f finish)"
finish() {
  if [ "$failures" -ne 0 ]; then
    mkdir -p "$artifacts/$shot_name-logs"
    cp "$session_dir/failures" "$artifacts/$shot_name-logs/" 2>/dev/null
  fi
  shared_finish
}

# The pid of the process that owns a bus name.
owner_pid() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null | awk '{print $2}'
}
# The items registered with the watcher, one a line, as "BUS-NAME/PATH"
# (GNOME's watcher lists them as "BUS-NAME@/PATH").
registered_items() { bus_query items | sed 's|@/|/|'; }
# The watcher lists one item, and it is the program's own.
own_item_registered() {
  local items
  items=$(registered_items)
  [ -n "$items" ] && [ "$(wc -l <<<"$items")" -eq 1 ] && [ "$(owner_pid "${items%%/*}")" = "$program_pid" ]
}

# The pictures of the menu's entries, as the program exports them: every
# one a PNG that shows something and whose background is clear. The
# bitmaps are line drawings on white, half to four fifths of them white; at
# least a third of each picture must be fully transparent. A picture
# without an alpha channel, or with a light rim round every dark pixel,
# shows on a dark menu as a light square.
check_menu_pictures() {
  local folder=$session_dir/pictures id label pictures clear shown
  mkdir -p "$folder"
  pictures=$("$python" "$here/menu_pictures.py" "$item" "$folder") ||
    { fail "the exported menu did not answer"; return; }
  [ -n "$pictures" ] || fail "no entry of the exported menu has a picture"
  while read -r id label; do
    [ -n "$id" ] || continue
    clear='' shown=''
    read -r clear shown < <(convert "$folder/$id.png" -alpha extract -threshold 0 \
      -format '%[fx:1 - mean] %[fx:maxima]\n' info: 2>/dev/null)
    if [ -z "$shown" ]; then
      fail "the picture of the menu entry \"$label\" is not a PNG"
    elif [ "$shown" != 1 ]; then
      fail "the picture of the menu entry \"$label\" shows nothing: it is transparent all over"
    elif awk -v c="$clear" 'BEGIN { exit !(c < 1 / 3) }'; then
      fail "the picture of the menu entry \"$label\" is only $clear transparent: a light square on a dark menu"
    fi
  done <<<"$pictures"
}

# --- KDE Plasma: kded6 or kded5 (its StatusNotifierWatcher) and kwin_x11, then
# xembedsniproxy and plasmashell, in the order a Plasma session starts them.
# The panel runs along the bottom edge; its menus are Qt menus, chosen from
# with Up (which wraps round to the last entry) and Enter.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# The panel: plasmashell's viewable window wider than half the screen and
# less than 100 pixels tall, as "WINDOW WxH+X+Y".
plasma_panel() {
  # SCREEN is declared so that the eval'd geometry leaves no global behind.
  # shellcheck disable=SC2034
  local w X Y WIDTH HEIGHT SCREEN
  for w in $(xdotool search --onlyvisible --class '^plasmashell$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-0}" -gt 512 ] && [ "${HEIGHT:-100}" -lt 100 ] && { echo "$w ${WIDTH}x${HEIGHT}+${X}+${Y}"; return 0; }
  done
  return 1
}
start_plasma() {
  export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=${kded#kded}
  export QT_QUICK_BACKEND=software LIBGL_ALWAYS_SOFTWARE=1
  dbus-update-activation-environment DISPLAY HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME \
    XDG_CACHE_HOME XDG_CURRENT_DESKTOP KDE_FULL_SESSION KDE_SESSION_VERSION NO_AT_BRIDGE \
    QT_XCB_NO_XI2 QT_QUICK_BACKEND LIBGL_ALWAYS_SOFTWARE
  "$kded" >"$session_dir/$kded.log" 2>&1 &
  session_pids+=("$!")
  wait_until 20 watcher_present || { fail "$kded started no StatusNotifierWatcher"; cat "$session_dir/$kded.log"; finish; }
  kwin_x11 --replace >"$session_dir/kwin.log" 2>&1 &
  session_pids+=("$!")
  wait_until 20 wm_running || { fail "kwin_x11 did not start"; cat "$session_dir/kwin.log"; finish; }
  xembedsniproxy >"$session_dir/xembedsniproxy.log" 2>&1 &
  session_pids+=("$!")
  plasmashell --no-respawn >"$session_dir/panel.log" 2>&1 &
  panel_pid=$!
  session_pids+=("$panel_pid")
  wait_until 30 plasma_panel >/dev/null || { fail "plasmashell showed no panel"; finish; }
  read -r _ panel_area <<<"$(plasma_panel)"
  picture_fuzz=3%
  about_keys=(Up Up Return)
  exit_keys=(Up Return)
}

# --- GNOME Shell on X11 with the AppIndicator extension (enabled in the
# private home's settings), on a second private bus standing in for the
# system bus. The top bar runs along the top edge; once started up, the
# shell shows the overview, which Escape leaves. Its menus are drawn by the
# shell itself (no X window); Down first selects the first entry, and
# neither Down nor Up wraps round.
overview_active() {
  dbus-send --session --print-reply=literal --dest=org.gnome.Shell /org/gnome/Shell \
    org.freedesktop.DBus.Properties.Get string:org.gnome.Shell string:OverviewActive 2>/dev/null | grep -q true
}
leave_overview() { overview_active || return 0; xdotool key Escape; wait_until 2 not_overview; }
not_overview() { ! overview_active; }
shell_answers() {
  dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
    org.freedesktop.DBus.Properties.Get string:org.gnome.Shell string:OverviewActive >/dev/null 2>&1
}
start_gnome() {
  sed "s|unix:path=$session_dir/bus<|unix:path=$session_dir/system-bus<|; /standard_session_servicedirs/d" \
    "$session_dir/bus.conf" >"$session_dir/system-bus.conf"
  dbus-daemon --nofork --config-file="$session_dir/system-bus.conf" --print-address=3 \
    3>"$session_dir/system-bus.address" >"$session_dir/system-bus.log" 2>&1 &
  session_pids+=("$!")
  wait_until 10 test -s "$session_dir/system-bus.address" ||
    { fail "the stand-in system bus did not start"; cat "$session_dir/system-bus.log"; finish; }
  DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$session_dir/system-bus.address")
  export DBUS_SYSTEM_BUS_ADDRESS XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 LIBGL_ALWAYS_SOFTWARE=1
  dbus-update-activation-environment DISPLAY HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME \
    XDG_CACHE_HOME XDG_CURRENT_DESKTOP XDG_SESSION_TYPE NO_AT_BRIDGE DBUS_SYSTEM_BUS_ADDRESS LIBGL_ALWAYS_SOFTWARE
  gsettings set org.gnome.shell disable-user-extensions false &&
    gsettings set org.gnome.shell enabled-extensions "['$gnome_extension']" ||
    { fail "the shell's settings could not be written"; finish; }
  gnome-shell --x11 --replace >"$session_dir/panel.log" 2>&1 &
  panel_pid=$!
  session_pids+=("$panel_pid")
  wait_until 30 shell_answers || { fail "gnome-shell did not come up"; finish; }
  wait_until 20 watcher_present || { fail "the AppIndicator extension started no StatusNotifierWatcher"; finish; }
  wait_until 15 overview_active || fail "the shell did not show the overview once started"
  wait_until 10 leave_overview || fail "Escape did not leave the overview"
  panel_area=$(xdpyinfo 2>/dev/null | awk '/dimensions:/{split($2, d, "x"); print d[1]}')x40+0+0
  picture_fuzz=6%
  about_keys=()
  local i
  for ((i = 0; i < 15; i++)); do about_keys+=(Down); done
  exit_keys=("${about_keys[@]}" Down Return)
  about_keys+=(Return)
}

# The shell's calls on the exported menu, counted: "opened" and "closed"
# events of the whole menu (addressed to the item's unique or registered
# bus name).
menu_events() {
  awk -F '\t' -v unique="$owner" -v registered="${item%%/*}" -v event="[0, \"$1\"" '
    $2 == "call" && ($4 == unique || $4 == registered) && $6 == "com.canonical.dbusmenu" &&
      $7 == "Event" && index($8, event) == 1 { n++ }
    END { print n + 0 }' "$monitor_log"
}
events_above() { [ "$(menu_events "$1")" -gt "$2" ]; }

# The box of what differs between two screenshots outside the panel's area
# (where a clock may turn and the icon light up), as WxH+X+Y, or nothing.
changed_box() {
  local W H X Y box
  IFS='x+' read -r W H X Y <<<"$panel_area"
  box=$(convert "$1" "$2" -compose difference -composite -fill black -draw "rectangle $X,$Y $((X + W - 1)),$((Y + H - 1))" \
    -threshold 0 -bordercolor black -border 1 -format '%@' info: 2>/dev/null)
  IFS='x+' read -r W H X Y <<<"$box"
  [ -n "$W" ] && [ "$W" -gt 1 ] && echo "${W}x${H}+$((X - 1))+$((Y - 1))"
}
# The menu is on the screen: an area at least 100 by 256 pixels that shows
# more than a plain colour differs from the screen as it was before the
# first menu (idle.png); the screenshot is kept in the file shot.
menu_drawn() {
  local W H X Y
  import -window root "$shot" 2>/dev/null || return 1
  menu_box=$(changed_box "$session_dir/idle.png" "$shot")
  IFS='x+' read -r W H X Y <<<"$menu_box"
  [ -n "$W" ] && [ "$W" -ge 100 ] && [ "$H" -ge 256 ] &&
    [ "$(convert "$shot" -crop "$menu_box" +repage -format %k info:)" -gt 16 ]
}
no_menu_drawn() { ! menu_drawn; }
# The screen outside the panel is as it was a second ago.
screen_steady() {
  import -window root "$session_dir/steady-now.png" 2>/dev/null || return 1
  if [ -f "$session_dir/steady-last.png" ] &&
    [ -z "$(changed_box "$session_dir/steady-last.png" "$session_dir/steady-now.png")" ]; then
    return 0
  fi
  mv "$session_dir/steady-now.png" "$session_dir/steady-last.png"
  sleep 1
  return 1
}

# A right click on the icon opens the program's menu: the shell tells the
# program it opened it, and it is drawn. The click waits for the last menu
# to be gone from the screen (a shell may fade it out); a click that
# nothing answers is repeated, up to three times.
open_menu() {
  local opened tries
  shot=$session_dir/menu.png
  wait_until 5 no_menu_drawn || fail "a menu is still on the screen before the right click"
  for tries in 1 2 3; do
    opened=$(menu_events opened)
    right_click_box "$shown_box"
    wait_until 5 events_above opened "$opened" && break
  done
  events_above opened "$opened" || { fail "a right click on the icon opened no menu of the program"; return 1; }
  wait_until 10 menu_drawn ||
    { fail "the menu is not drawn on the screen (changed: ${menu_box:-nothing})"; cp "$shot" "$artifacts/$shot_name-menu.png"; return 1; }
}

# Chooses an entry of the open menu with the keys given, and waits for the
# shell to close the menu.
choose() {
  local closed
  closed=$(menu_events closed)
  xdotool key "$@"
  wait_until 5 events_above closed "$closed" || fail "the menu did not close after the keys $*"
}

start_display
start_session_bus
panel_home
# XInput 2 is kept off in every Qt program of the session (the tray
# program's boxes, Plasma's menus): with it, the clicks xdotool sends would
# close Qt's menus as they open.
export QT_XCB_NO_XI2=1
gnome_extension=ubuntu-appindicators@ubuntu.com
if [ "$shell" = gnome ] && ! gnome-extensions info "$gnome_extension" >/dev/null 2>&1 &&
  [ ! -d "/usr/share/gnome-shell/extensions/$gnome_extension" ]; then
  echo "SKIP: the AppIndicator extension of GNOME Shell is not installed"
  exit 77
fi
start_monitor
mkdir -p "$artifacts"
rm -rf "$artifacts/$shot_name"-*.png "$artifacts/$shot_name-logs"

case $mode in
  first)
    "start_$shell"
    start_program
    ;;
  later)
    start_program
    watcher_present && fail "a watcher is on the bus before the shell started"
    "start_$shell"
    ;;
esac

# --- The icon: the program's own item on the watcher, its picture on the
# panel.
wait_until 20 own_item_registered ||
  { fail "the watcher does not list the program's own item alone: [$(registered_items | tr '\n' ' ')] (the program is pid $program_pid)"; finish; }
item=$(registered_items)
# The monitor records the connection's unique name; the item may be
# registered by a well-known one.
owner=$(unique_name "${item%%/*}")
wait_until 10 icon_shown "$panel_area" || {
  cp "$session_dir/screen.png" "$artifacts/$shot_name-no-icon.png" 2>/dev/null
  fail "the icon's picture did not appear on the panel ($panel_area; the screen is in $shot_name-no-icon.png)"
  finish
}
cp "$session_dir/area.png" "$artifacts/$shot_name-icon.png"
# The reference for the menu: the screen once nothing outside the panel has
# changed for a second (a shell started just now may paint its wallpaper
# after its panel and the icon).
wait_until 30 screen_steady || fail "the screen outside the panel did not settle in 30 s"
cp "$session_dir/steady-last.png" "$session_dir/idle.png"

# --- A right click opens the menu: the thirteen lines and the commands, as
# the shell read them from the exported menu; their pictures keep their
# transparency.
require "no menu of the program" open_menu
cp "$shot" "$artifacts/$shot_name-menu.png"
# The first opening as the user sees it: a shell that keeps the first
# layout it read shows the labels the item had when it was registered.
# The menu may reach over the panel, which changed_box leaves out: 24
# pixels above and below are read as well (the crop ends at the screen's
# edges).
IFS='x+' read -r mw mh mx my <<<"$menu_box"
check_menu_on_screen "$shot" "${mw}x$((mh + 48))+${mx}+$((my > 24 ? my - 24 : 0))"
bus_query menu "$monitor_log" "$owner" >"$session_dir/menu" || fail "the shell did not read the exported menu"
check_menu "$session_dir/menu"
check_menu_pictures

# --- About: its box names the place; Enter closes it.
choose "${about_keys[@]}"
expect_call 5 PostMessageA window="$window" message=WM_COMMAND wParam=AboutCommand lParam=0
require "choosing About... showed no About box" wait_until 5 window_shown '^About Selvara 2004$'
expect_call 5 MessageBoxA owner="$window" "text~Selvara 2004, version .*\n\nLocation: $place" \
  "caption=About Selvara 2004" type=MB_OK
wait_until 5 window_focused "$(visible_window '^About Selvara 2004$')" || fail "the About box did not get the keyboard focus"
xdotool key Return
wait_until 5 window_hidden '^About Selvara 2004$' || fail "Enter did not close the About box"

# --- Exit: the icon goes, the program ends with 0, the shell runs on.
require "the second right click showed no menu of the program" open_menu
choose "${exit_keys[@]}"
expect_call 5 PostMessageA window="$window" message=WM_COMMAND wParam=ExitCommand lParam=0
expect_call 10 Shell_NotifyIconA action=NIM_DELETE
if wait_exit "$program_pid" 10; then
  [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status, want 0"
else
  fail "the program still runs 10 s after Exit"
fi
wait_until 10 no_item_registered || fail "an item is still registered after Exit: $(registered_items)"
wait_until 10 area_plain "$panel_area" || fail "the icon's picture is still on the panel after Exit"
running "$panel_pid" || fail "the shell ended"
finish
