# shellcheck shell=bash
# The variables listed below under "Expects from the script", and those of
# tests/lib/x_session.sh, are set before this file is sourced.
# shellcheck disable=SC2154
# Sourced after tests/lib/x_session.sh by the scripts that run a real desktop panel
# (xfce4-panel, lxqt-panel) as the notification area: a private home and
# configuration folder for the panel, a monitor of the session bus
# (bus_monitor.py), the tray program started and its Location box closed,
# the icon found on the panel's pixels, and the menu compared with what
# selvara-status prints for the same place, zone and locale.
#
# Expects from the script: program, status_program, artifacts, record, log,
# test_name, shot_name (the screenshots' prefix), via ("dbus" or "xembed":
# how the icon reaches the panel), popup_class (the X class of the menu's
# window) and, once the panel is started, panel_pid, panel_window and
# panel_area (the panel's geometry, WxH+X+Y).

panel_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
resources=$panel_here/../../resources
python=/usr/bin/python3
monitor_log=$session_dir/monitor.log
place="Harlsend 55.03N 1.25W"
export TZ=UTC LC_ALL=C.UTF-8

need_python_dbus() {
  "$python" -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
    { echo "SKIP: python3-dbus or python3-gi is not installed"; exit 77; }
}

# The panel's own home, configuration, data and cache folders; the runtime
# folder is the session's. GTK's accessibility bridge is kept off: the
# private bus has no accessibility bus to start.
panel_home() {
  # shellcheck disable=SC2174 # session_dir exists: each folder is the deepest
  mkdir -p -m 700 "$session_dir/home" "$session_dir/config" "$session_dir/data" "$session_dir/cache"
  export HOME=$session_dir/home XDG_CONFIG_HOME=$session_dir/config XDG_DATA_HOME=$session_dir/data
  export XDG_CACHE_HOME=$session_dir/cache XDG_RUNTIME_DIR=$session_dir/runtime NO_AT_BRIDGE=1
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP
}

bus_query() { "$python" "$panel_here/bus_monitor.py" "$@"; }

# A second private session bus, with no service and no watcher, for a
# program that must find no notification area over D-Bus; its address is
# left in program_bus.
start_empty_bus() {
  sed "s|<listen>unix:path=$session_dir/bus</listen>|<listen>unix:path=$session_dir/empty-bus</listen>|" \
    "$session_dir/bus.conf" >"$session_dir/empty-bus.conf"
  dbus-daemon --nofork --config-file="$session_dir/empty-bus.conf" --print-address=3 \
    3>"$session_dir/empty-bus.address" >"$session_dir/empty-bus.log" 2>&1 &
  session_pids+=("$!")
  wait_until 10 test -s "$session_dir/empty-bus.address" ||
    { echo "FAIL: the second session bus did not start"; cat "$session_dir/empty-bus.log"; exit 1; }
  # shellcheck disable=SC2034 # read by the script that sources this file
  program_bus=$(head -n1 "$session_dir/empty-bus.address")
}

# Starts the monitor of the session bus and waits until it listens.
start_monitor() {
  "$python" "$panel_here/bus_monitor.py" watch "$monitor_log" 2>"$session_dir/monitor.err" &
  session_pids+=("$!")
  wait_until 10 grep -qs "	ready\$" "$monitor_log" ||
    { echo "FAIL: the bus monitor did not start"; cat "$session_dir/monitor.err"; exit 1; }
}

# The items registered with the watcher, one a line.
registered_items() { bus_query items; }
item_registered() { [ -n "$(registered_items)" ]; }
no_item_registered() { [ -z "$(registered_items)" ]; }
watcher_present() { bus_query owner org.kde.StatusNotifierWatcher >/dev/null; }

# expect_call SECONDS NAME FILTER...: waits that long for such a call.
expect_call() {
  local seconds=$1
  shift
  wait_until "$seconds" calls has "$@" || { fail "the record has no call $*"; return 1; }
}

# Qt's D-Bus module does not free a block it allocates for a tray icon on
# D-Bus; a build with LeakSanitizer would end with a failure status for
# that alone. Nor does the GLX driver of Debian 13's Mesa free what it
# allocates when Qt's X11 plugin first asks for GLX (its own frames are the
# only ones in the stack, below the allocation).
printf 'leak:libQt6DBus.so\nleak:libGLX_mesa.so\n' >"$session_dir/lsan.supp"

# Starts the tray program with its own runtime folder, closes the Location
# box with Enter and waits for the icon's first update. BUS, when given, is
# the program's session bus instead of the panel's.
# shellcheck disable=SC2120 # xfce_panel_test.sh passes BUS
start_program() {
  # shellcheck disable=SC2174 # session_dir exists: the folder is the deepest
  mkdir -p -m 700 "$session_dir/program-runtime"
  env SELVARA_SURFACE=desktop SELVARA_RECORD="$record" XDG_RUNTIME_DIR="$session_dir/program-runtime" \
    ${1:+DBUS_SESSION_BUS_ADDRESS=$1} \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$session_dir/lsan.supp" \
    "$program" </dev/null >"$log" 2>&1 &
  program_pid=$!
  session_pids+=("$program_pid")
  require "no Location box was shown" wait_until 15 window_shown '^Location$'
  expect_call 5 MessageBoxA owner=0 "text=$place" caption=Location type=MB_OK
  xdotool key Return
  wait_until 5 window_hidden '^Location$' || fail "Enter did not close the Location box"
  require "the icon was not added" wait_until 5 calls has Shell_NotifyIconA action=NIM_ADD
  require "no update followed the icon" wait_until 10 calls has Shell_NotifyIconA action=NIM_MODIFY
  window=$(calls values Shell_NotifyIconA window action=NIM_ADD | head -n 1)
}

# The status lines selvara-status prints for the instant SECONDS before now.
status_lines_at() {
  local ms=$(($(date +%s%N) / 1000000 - $1 * 1000))
  "$status_program" --at "$(date -u -d "@$((ms / 1000)).$(printf %03d $((ms % 1000)))" +%Y-%m-%dT%H:%M:%S.%3NZ)"
}

# check_menu FILE: FILE holds a menu, one entry a line ("separator", or
# "entry", a tab and the label); it must be the thirteen status lines
# selvara-status prints now or three seconds ago (a minute or a percent may
# turn over between the two), grouped 2, 5, 3 and 3, then Help, About...
# and Exit.
check_menu() {
  local before after want=() also=() got id i
  mapfile -t before < <(status_lines_at 3)
  mapfile -t after < <(status_lines_at 0)
  mapfile -t got <"$1"
  [ "${#after[@]}" -eq 13 ] || fail "selvara-status printed ${#after[@]} lines, want 13"
  entries() { for id in "$@"; do want+=("entry	${before[id - 1]}"); also+=("entry	${after[id - 1]}"); done; }
  fixed() { want+=("$1"); also+=("$1"); }
  entries 1 2; fixed separator; entries 3 4 5 6 7; fixed separator; entries 8 9 10; fixed separator
  entries 11 12 13; fixed separator; fixed "entry	Help"; fixed "entry	About..."; fixed separator; fixed "entry	Exit"
  [ "${#got[@]}" -eq "${#want[@]}" ] || fail "the menu has ${#got[@]} entries, want ${#want[@]}"
  for i in "${!want[@]}"; do
    [ "${got[i]-}" = "${want[i]}" ] || [ "${got[i]-}" = "${also[i]}" ] ||
      fail "menu entry $((i + 1)): got [${got[i]-}], want [${also[i]}]"
  done
}

# The box of a window on the screen, as WxH+X+Y.
window_box() {
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# check_menu_on_screen IMAGE BOX: the menu drawn in BOX of the screenshot
# IMAGE shows the thirteen status lines selvara-status prints now or three
# seconds ago, then Help, About... and Exit, as tesseract reads them.
check_menu_on_screen() {
  local text=$session_dir/menu-text
  status_lines_at 3 >"$text.earlier"
  status_lines_at 0 >"$text.now"
  screen_text "$1" "$2" "$text.txt" || { fail "tesseract could not read the menu's screenshot"; return; }
  "$python" "$here/screen_menu.py" "$text.txt" "$text.now" "$text.earlier" >"$text.missing" ||
    fail "the menu on the screen lacks entries: $(tr '\n' ' ' <"$text.missing")(read: $(tr '\n' '|' <"$text.txt"))"
}

# The latest menu the program made, in check_menu's form.
recorded_menu() {
  local menu
  menu=$(calls values CreatePopupMenu result | tail -n 1)
  calls values AppendMenuA flags,text menu="$menu" |
    while IFS=$'\t' read -r flags text; do
      if [ $((flags & 0x800)) -ne 0 ]; then echo separator; else printf 'entry\t%s\n' "$text"; fi
    done
}

# find_picture GEOMETRY: the box of what differs from the panel's
# background inside GEOMETRY (a panel's area, less 2 pixels of border above
# and below): WxH+X+Y on the screen in shown_box and within the area's
# picture (area.png) in area_box, both empty where the area is one plain
# colour. The background is the colour near the area's right end, where a
# panel holding the notification area alone shows nothing.
find_picture() {
  local W H X Y box bw bh bx by background
  IFS='x+' read -r W H X Y <<<"$1"
  shown_box='' area_box=''
  import -window root "$session_dir/screen.png" 2>/dev/null &&
    convert "$session_dir/screen.png" -crop "$1" +repage "$session_dir/area.png" 2>/dev/null || return 0
  background=$(convert "$session_dir/area.png" -format "%[pixel:p{$((W - 4)),$((H / 2))}]" info: 2>/dev/null)
  box=$(convert "$session_dir/area.png" -shave 0x2 +repage -bordercolor "$background" -border 1 \
    -fuzz 6% -format '%@' info: 2>/dev/null)
  IFS='x+' read -r bw bh bx by <<<"$box"
  [ -n "$bw" ] && [ "$bw" -gt 1 ] && [ "$bh" -gt 1 ] || return 0
  area_box="${bw}x${bh}+$((bx - 1))+$((by - 1 + 2))"
  shown_box="${bw}x${bh}+$((X + bx - 1))+$((Y + by - 1 + 2))"
}
# icon_shown GEOMETRY: a picture of 12 to 32 pixels a side is in GEOMETRY
# (its box left in shown_box) and shows a colour of the phase picture the
# program last loaded (a scaled picture keeps its colours inside its areas).
icon_shown() {
  local bw bh rest phase colour
  find_picture "$1"
  [ -n "$shown_box" ] || return 1
  IFS='x+' read -r bw bh rest <<<"$shown_box"
  [ "$bw" -ge 12 ] && [ "$bw" -le 32 ] && [ "$bh" -ge 12 ] && [ "$bh" -le 32 ] || return 1
  phase=$(calls values LoadIconA name 'name~PHASE[0-9]+' | tail -n 1)
  [ -n "$phase" ] || return 1
  convert "$session_dir/area.png" -crop "$area_box" +repage -format %c histogram:info: >"$session_dir/colours" 2>/dev/null
  for colour in $(sed -n 's/^"[^ ]* c \(#[0-9A-Fa-f]\{6\}\)",$/\1/p' "$resources/$phase.xpm"); do
    grep -qi " $colour " "$session_dir/colours" && return 0
  done
  return 1
}
area_plain() { find_picture "$1"; [ -z "$shown_box" ]; }

# Right-clicks the middle of a box WxH+X+Y: the pointer is moved there from
# the middle of the screen first (so that the icon sees it come in) and the
# real button pressed after.
right_click_box() {
  local W H X Y
  IFS='x+' read -r W H X Y <<<"$1"
  xdotool mousemove 512 384
  xdotool mousemove $((X + W / 2)) $((Y + H / 2))
  xdotool click 3
}

# keep_screenshot FILE WINDOW: the screen with WINDOW (a menu) on it, saved
# to FILE; the window's area above the panel (a menu may overlap it) must
# show more than a plain area.
keep_screenshot() {
  local X Y WIDTH HEIGHT SCREEN panel_top rest
  eval "$(xdotool getwindowgeometry --shell "$2")"
  IFS='+' read -r rest rest panel_top <<<"$panel_area"
  [ $((Y + HEIGHT)) -le "$panel_top" ] || HEIGHT=$((panel_top - Y))
  shot_colours() { convert "$1" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format %k info: 2>/dev/null; }
  shot_drawn() { import -window root "$1" 2>/dev/null && [ "$(shot_colours "$1")" -gt 16 ]; }
  [ "$HEIGHT" -gt 0 ] && wait_until 5 shot_drawn "$1" ||
    fail "the menu's area on the screenshot has $(shot_colours "$1") colours: not drawn"
}

# The viewable override-redirect window of class CLASS that has appeared
# since the list in the file BEFORE was taken and is at least MIN pixels
# tall, or nothing.
new_popup() {
  local w info
  for w in $(xdotool search --onlyvisible --class "^$1\$" 2>/dev/null); do
    grep -qx "$w" "$2" && continue
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" || continue
    [ "$(awk '/Height:/{print $2}' <<<"$info")" -ge "$3" ] && { echo "$w"; return; }
  done
}
popup_appeared() { [ -n "$(new_popup "$@")" ]; }
popup_gone() { ! xdotool search --onlyvisible --class "^$1\$" 2>/dev/null | grep -qx "$2"; }

report() {
  echo "--- last calls of the record:"; calls show 40 | sed 's/^/    | /'
  echo "--- the program's output:"; sed 's/^/    | /' "$log" 2>/dev/null
  echo "--- the menu and item calls on the bus:"
  grep -E "	(call|error|signal)	" "$monitor_log" 2>/dev/null | grep -vE "	(NewIcon|NewToolTip|ItemsPropertiesUpdated|LayoutUpdated)\$" |
    tail -n 40 | cut -c1-300 | sed 's/^/    | /'
  echo "--- the panel's output:"; tail -n 30 "$session_dir/panel.log" 2>/dev/null | sed 's/^/    | /'
}
# On a failure the bus monitor's log, the record of calls, the panel's output, the
# screen and its window tree are kept beside the screenshots, in
# ARTIFACT-FOLDER/SHOT-NAME-logs.
finish() {
  if [ "$failures" -ne 0 ]; then
    report
    mkdir -p "$artifacts/$shot_name-logs"
    cp "$monitor_log" "$session_dir/monitor.err" "$record" "$log" "$session_dir/panel.log" "$session_dir/xvfb.log" \
      "$artifacts/$shot_name-logs/" 2>/dev/null
    import -window root "$artifacts/$shot_name-logs/screen.png" 2>/dev/null
    xwininfo -root -tree >"$artifacts/$shot_name-logs/windows" 2>/dev/null
    echo "$failures failures"
    exit 1
  fi
  echo "$test_name: all checks passed"
  exit 0
}
# require MESSAGE COMMAND...: a step the later ones build on; when it fails
# the test stops there.
require() {
  local message=$1
  shift
  "$@" || { fail "$message"; finish; }
}

# The panel's own window: the viewable one of class CLASS that is wider
# than half the screen; its geometry WxH+X+Y in panel_area.
panel_window_of() {
  # SCREEN is declared so that the eval'd geometry leaves no global behind.
  # shellcheck disable=SC2034
  local w X Y WIDTH HEIGHT SCREEN
  for w in $(xdotool search --onlyvisible --class "^$1\$" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-0}" -gt 512 ] && { echo "$w ${WIDTH}x${HEIGHT}+${X}+${Y}"; return 0; }
  done
  return 1
}
# An XEmbed icon of the program docked anywhere inside the panel's window.
docked_in_panel() { xwininfo -id "$panel_window" -tree 2>/dev/null | grep -q '("selvara" "Selvara")'; }

# The program's menu as the host shows it: over D-Bus, as the host read it
# from the exported menu; by XEmbed, the program's latest menu (the program
# pops it up itself).
host_menu() {
  if [ "$via" = xembed ]; then recorded_menu; else bus_query menu "$monitor_log" "$owner"; fi
}

# A right click on the icon: a menu of the program pops up (at least 16
# rows of 16 pixels: the panel's own menus are shorter) and is left in
# menu_window. A click that nothing answers (a program just back from a
# box may not have its icon listening yet) is repeated, up to three times.
open_menu() {
  local other clicks
  xdotool search --onlyvisible --class "^$popup_class\$" >"$session_dir/before-click" 2>/dev/null
  menu_window=
  for _ in 1 2 3; do
    clicks=$(calls count PostMessageA window="$window" message=WM_USER)
    right_click_box "$shown_box"
    if wait_until 3 popup_appeared "$popup_class" "$session_dir/before-click" 1; then
      wait_until 2 popup_appeared "$popup_class" "$session_dir/before-click" 256
      break
    fi
    # By XEmbed the program itself takes the click: once it has, no other.
    [ "$via" = xembed ] && [ "$(calls count PostMessageA window="$window" message=WM_USER)" -gt "$clicks" ] && break
  done
  menu_window=$(new_popup "$popup_class" "$session_dir/before-click" 256)
  [ -n "$menu_window" ] && return 0
  other=$(new_popup "$popup_class" "$session_dir/before-click" 1)
  if [ -n "$other" ]; then
    fail "a right click on the icon opened a menu only $(xwininfo -id "$other" | awk '/Height:/{print $2}') pixels tall, not the program's (the panel's own menu?)"
    import -window root "$artifacts/$shot_name-wrong-menu.png" 2>/dev/null
    [ "$via" = dbus ] && echo "    the host's copy of the exported menu: $(host_menu 2>&1 | wc -l) entries"
    xdotool key Escape
  else
    fail "a right click on the icon opened no menu"
  fi
  return 1
}

# Ends the panel (and the processes it started for its plugins, listed in
# panel_children) by their pids and waits until its watcher has left the bus.
no_watcher() { ! watcher_present; }
stop_panel() {
  local pid
  for pid in $panel_pid ${panel_children:-}; do kill -TERM "$pid" 2>/dev/null; done
  for pid in $panel_pid ${panel_children:-}; do
    wait_until 10 not_running "$pid" || { fail "the panel's process $pid did not end on SIGTERM"; finish; }
  done
  wait "$panel_pid" 2>/dev/null
  wait_until 10 no_watcher || fail "the watcher stayed on the bus after the panel ended"
}

# The panel first, then the program; then the panel is ended and started
# anew (as after a crash or a restart of the session's panel): the item
# leaves with the first watcher and registers once with the second.
restart_panel_case() {
  start_panel
  start_program
  require "the icon did not register with the panel's watcher" wait_until 15 item_registered
  stop_panel
  calls has Shell_NotifyIconA action=NIM_DELETE && fail "the program deleted its icon when the panel ended"
  running "$program_pid" || { fail "the program ended with the panel"; finish; }
  start_panel
}

# What every panel test checks once the panel and the program run, in
# whichever order they were started: the icon on the panel (by D-Bus or by
# XEmbed, never both), its menu on a right click with the thirteen status
# lines and the commands, About opening its box, Exit removing the icon
# and ending the program with status 0.
panel_checks() {
  local on_bus=
  if [ "$via" = dbus ]; then
    if ! wait_until 15 item_registered; then
      docked_in_panel && echo "    (the icon docked in the panel by XEmbed instead)"
      fail "the icon did not register with the panel's watcher"
      finish
    fi
    [ "$(registered_items | wc -l)" -eq 1 ] || fail "more than one item registered: $(registered_items | tr '\n' ' ')"
    # The item is registered by its bus name (unique or well-known); the
    # monitor records the unique one.
    owner=$(bus_query owner "$(registered_items | head -n1 | cut -d/ -f1)")
    on_bus=1
  fi
  require "the icon's picture did not appear on the panel ($panel_area)" wait_until 10 icon_shown "$panel_area"
  if [ "$via" = dbus ]; then
    docked_in_panel && fail "the icon is on the panel twice: as an item over D-Bus and docked by XEmbed"
  else
    docked_in_panel || fail "no icon of the program is docked in the panel by XEmbed"
    [ -z "$(registered_items)" ] || fail "an item registered on the panel's bus: $(registered_items)"
  fi
  mkdir -p "$artifacts"
  cp "$session_dir/area.png" "$artifacts/$shot_name-icon.png"

  # --- A right click opens the program's menu.
  require "no menu of the program" open_menu
  host_menu >"$session_dir/menu"
  check_menu "$session_dir/menu"
  if [ "$via" = dbus ]; then
    # Every entry but the separators comes with its picture.
    bus_query menu "$monitor_log" "$owner" --pictures | awk -F'\t' '$1 == "entry" && $3 + 0 == 0 { print $2 }' >"$session_dir/bare"
    [ ! -s "$session_dir/bare" ] || fail "entries without a picture in the host's menu: $(tr '\n' '|' <"$session_dir/bare")"
  fi
  keep_screenshot "$artifacts/$shot_name-menu.png" "$menu_window"
  # What the menu's window shows, read from the screen.
  check_menu_on_screen "$artifacts/$shot_name-menu.png" "$(window_box "$menu_window")"

  # --- About (Up Up Enter): its box; Enter closes it.
  xdotool key Up
  xdotool key Up
  xdotool key Return
  require "Up Up Enter in the menu showed no About box" wait_until 5 window_shown '^About Selvara 2004$'
  wait_until 5 popup_gone "$popup_class" "$menu_window" || fail "the menu stayed open after About was chosen"
  expect_call 5 MessageBoxA owner="$window" "text~Selvara 2004, version .*\n\nLocation: $place" \
    "caption=About Selvara 2004" type=MB_OK
  wait_until 5 window_focused "$(visible_window '^About Selvara 2004$')" || fail "the About box did not get the keyboard focus"
  xdotool key Return
  wait_until 5 window_hidden '^About Selvara 2004$' || fail "Enter did not close the About box"

  # --- Exit (right click, Up Enter).
  require "the second right click showed no menu of the program" open_menu
  xdotool key Up
  xdotool key Return
  expect_call 5 PostMessageA window="$window" message=WM_COMMAND wParam=ExitCommand lParam=0
  expect_call 10 Shell_NotifyIconA action=NIM_DELETE
  if wait_exit "$program_pid" 10; then
    [ "$exit_status" -eq 0 ] || fail "the program ended with status $exit_status, want 0"
  else
    fail "the program still runs 10 s after Exit"
  fi
  [ -z "$on_bus" ] || wait_until 10 no_item_registered || fail "the item is still registered after Exit: $(registered_items)"
  wait_until 10 area_plain "$panel_area" || fail "the icon's picture is still on the panel after Exit"
  docked_in_panel && fail "the icon is still docked after Exit"
  running "$panel_pid" || fail "the panel ended"
  finish
}
