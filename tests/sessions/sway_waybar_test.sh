#!/usr/bin/env bash
# The tray program and selvara-status in waybar on a headless sway (no
# Xwayland), as a user of a Wayland-only desktop runs them.
#
# Waybar first, then the program: its icon registers with waybar's watcher,
# waybar draws it, and its exported menu holds the thirteen status lines of
# selvara-status at the same time, place, zone and locale, read as a bar
# reads them before it has announced any opening. The custom modules set up
# exactly as docs/status-bars.md gives them (readme_modules.py) show what they must:
# their pixels are those of a second bar whose modules show, as plain text,
# selvara-status's "text" in each one's format (with its format-icons entry
# for "alt"), and waybar logs no error; every "alt" of a lunation has its
# entry in those format-icons. Then the program first and waybar
# a while after (the icon made and updated while no watcher is on the bus):
# the icon registers all the same, with the same menu, and again with a
# waybar ended and started anew.
#
# The headless seat has no input device, so a right-button press on the
# icon goes through a virtual pointer (virtual_pointer.py): waybar must show
# the program's menu, entries and all. Where sway offers no virtual pointer,
# that is said, not failed. Screenshots (grim) are kept in ARTIFACTS: the
# two bars, the open menu, the tray of a waybar started after the program.
#
#   sway_waybar_test.sh PATH-TO-selvara PATH-TO-selvara-status RECIPES ARTIFACTS
#
# RECIPES is the page of status-bar recipes (docs/status-bars.md), read as
# readme_modules.py reads a README.
#
# Exit 77 (skipped) without sway, waybar, grim, ImageMagick, dbus-daemon,
# setpriv or python3-dbus. Runs as the user selvara-wl (made when missing)
# when started as root: see wayland_session.sh.
set -u
program=$(realpath "$1")
status_program=$(realpath "$2")
readme=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_session.sh"
wl_need_tools grim convert compare identify tesseract

modules() { "$python" "$here/readme_modules.py" "$@"; }
# The recipes' modules, and every "alt" of a lunation named in their
# format-icons.
modules bars "$readme" one >/dev/null || { echo "FAIL: the waybar modules of $readme do not read"; exit 1; }
modules check-icons "$readme" "$status_program" || fail "the format-icons of $readme miss phases"

wl_setup "$program" "$status_program"
cp "$here/virtual_pointer.py" "$here/readme_modules.py" "$session_dir/"
cp "$readme" "$session_dir/README.md"
# The reference modules' command: what a README module must show, as plain
# text.
cat >"$session_dir/bin/selvara-expected" <<EOF
#!/bin/sh
exec $python "$session_dir/readme_modules.py" expected "$session_dir/README.md" "\$1"
EOF
chmod 755 "$session_dir/bin/selvara-expected"
chown "$wl_uid:$wl_gid" "$session_dir/bin/selvara-expected"
mkdir -p "$artifacts"

wl_start_sway
wl_start_bus
# Two bars of one look: the README's modules at the top beside the tray,
# the reference modules at the bottom, in the same order.
wl_write_waybar two "$(modules bars "$readme" two)"

shot=$session_dir/shot.png
give_up() {
  fail "$*"
  echo "--- sway windows"; sway_windows
  echo "--- calls"; calls show 20
  echo "--- program"; cat "$session_dir/program.log" 2>/dev/null
  echo "--- waybar"; tail -n 40 "$waybar_log" 2>/dev/null
  exit 1
}
colours() { identify -format '%k' "$1" 2>/dev/null; }
# crop PICTURE GEOMETRY OUT
crop() { convert "$1" -crop "$2" +repage "$3"; }
# A part of the picture with more than its background colour in it.
drawn() { crop "$shot" "$1" "$session_dir/part.png" && [ "$(colours "$session_dir/part.png")" -gt 1 ]; }
# The icon sits at the right end of the top bar.
# Waybar reads the item's properties and draws it in its own time: under a
# loaded machine and the sanitizers that has taken over 10 s.
icon_drawn() { screenshot "$shot" && drawn 60x30+964+0; }

# start_program RECORD: the tray program in the zone, locale and place of
# the settings below, its Location box closed from the compositor; sets
# program_pid.
start_program() {
  record=$1
  start_as_user "$session_dir/program.log" env SELVARA_RECORD="$record" "${zone_and_locale[@]}" selvara "${place[@]}"
  program_pid=$started_pid
  wait_until 15 sway_window_shown Location || give_up "no 'Location' window appeared in sway"
  as_user swaymsg '[title="^Location$"] kill' >/dev/null
  wait_until 10 sway_window_gone Location || give_up "the Location window stayed after it was closed"
}

# check_menu: the exported menu, read without announcing its opening, holds
# the thirteen status lines of selvara-status first (the lines of the minute
# before or after the read).
menu_matches() {
  env "${zone_and_locale[@]}" "$status_program" "${place[@]}" >"$session_dir/lines.before"
  status_items menu "$service" "$path" 2>"$session_dir/menu.err" | grep -v '^-$' | head -n 13 >"$session_dir/menu"
  env "${zone_and_locale[@]}" "$status_program" "${place[@]}" >"$session_dir/lines.after"
  cmp -s "$session_dir/menu" "$session_dir/lines.before" || cmp -s "$session_dir/menu" "$session_dir/lines.after"
}
check_menu() {
  if ! wait_until 5 menu_matches; then
    fail "the exported menu ($1) does not hold the thirteen status lines before any opening"
    echo "  entries: $(wc -l <"$session_dir/menu")"
    diff "$session_dir/lines.after" "$session_dir/menu" | head -n 20
    cat "$session_dir/menu.err"
  fi
}
registered() { status_items item "$program_pid" >/dev/null; }
read_item() { read -r service path <<<"$(status_items item "$program_pid")"; }
open_and_click() {
  status_items about-to-show "$service" "$path" >/dev/null 2>&1
  status_items click "$service" "$path" "$1" 2>/dev/null
}
# end_program: Exit from the exported menu, status 0.
end_program() {
  if wait_until 10 open_and_click Exit && wait_exit "$program_pid" 10; then
    [ "$exit_status" = 0 ] || fail "the program ended with status $exit_status after Exit"
  else
    fail "the program did not end by Exit in its exported menu"
    wl_stop "$program_pid"
  fi
}
# waybar_errors LOG: the lines of waybar's log that report errors.
waybar_errors() { grep -E -A2 '\[(error|critical)\]' "$1"; }

# --- Waybar first, then the program.
# A place of the command line, in a zone with summer time and a locale
# with a decimal comma and day-first dates.
zone_and_locale=(TZ=Europe/Berlin LC_ALL=de_DE.UTF-8)
# shellcheck disable=SC2054 # decimal commas, as the locale writes them
place=(Oslo 59,91 -10,75)
wl_start_waybar two "$session_dir/waybar-first.log"
start_program "$session_dir/out/calls-after-waybar"
wait_until 15 registered || give_up "the icon did not register with waybar's watcher (waybar started first)"
read_item
check_menu "waybar started first"
wait_until 30 icon_drawn || fail "waybar drew no icon in its tray"

# The README's module against the reference module: the same pixels, not
# only background.
same_module() {
  screenshot "$shot" || return 1
  crop "$shot" 700x30+0+0 "$session_dir/readme-module.png"
  crop "$shot" 700x30+0+738 "$session_dir/expected-module.png"
  [ "$(colours "$session_dir/expected-module.png")" -gt 1 ] || return 1
  [ "$(compare -metric AE "$session_dir/readme-module.png" "$session_dir/expected-module.png" null: 2>&1)" = 0 ]
}
if ! wait_until 10 same_module; then
  fail "the README's modules do not show what they must"
  for name in $(modules bars "$readme" one | "$python" -c 'import json, sys; print(*json.load(sys.stdin)["modules-left"])'); do
    echo "  $name: '$(as_user selvara-expected "$name")'"
  done
fi
cp "$shot" "$artifacts/waybar-readme-module.png"
[ "$(colours "$shot")" -gt 2 ] || fail "the screenshot is blank"

# A right-button press on the icon through a virtual pointer (the headless
# seat has no device of its own): waybar asks the program for its menu and
# shows it, taller than a tip: the thirteen lines and the commands. Then a
# left click on its last entry, Exit, ends the program with status 0.
screenshot "$session_dir/before-click.png"
icon_box=$(convert "$session_dir/before-click.png" -crop 200x30+824+0 +repage -fuzz 5% -format '%@' info:)
icon_x=$((824 + $(sed 's/.*x[0-9]*+\([0-9]*\)+.*/\1/' <<<"$icon_box") + ${icon_box%%x*} / 2))
opened=$(calls count TrackPopupMenu)
mkfifo "$session_dir/pointer.in"
"${as_user_prefix[@]}" env -i "${wl_env[@]}" "$python" "$session_dir/virtual_pointer.py" serve \
  <"$session_dir/pointer.in" >"$session_dir/pointer.out" 2>"$session_dir/pointer.err" &
pointer_pid=$!
session_pids+=("$pointer_pid")
exec 7>"$session_dir/pointer.in"
# What changed on the screen since before the click, as WxH+X+Y.
changed_box() {
  screenshot "$shot" || return 1
  convert "$session_dir/before-click.png" "$shot" -compose difference -composite -fuzz 5% -format '%@' info:
}
changed_height() { local box; box=$(changed_box); box=${box#*x}; echo "${box%%+*}"; }
menu_shown() { [ "$(changed_height)" -gt 200 ]; }
more_menus() { [ "$(calls count TrackPopupMenu)" -gt "$opened" ]; }
pointer_answered() { grep -q ready "$session_dir/pointer.out" || ! running "$pointer_pid"; }
wait_until 10 pointer_answered
exited_by_menu=0
if grep -q ready "$session_dir/pointer.out"; then
  env "${zone_and_locale[@]}" "$status_program" "${place[@]}" >"$session_dir/menu-text.before"
  echo "click $icon_x 15 right" >&7
  wait_until 10 more_menus || fail "a right-button press on the icon did not ask the program for its menu"
  if wait_until 5 menu_shown; then
    cp "$shot" "$artifacts/waybar-menu.png"
    # The menu hangs from the pointer; the cursor sits above its top, so
    # the bottom of what changed is the menu's, and Exit the entry there.
    box=$(changed_box)
    # What waybar drew, read from the screen: the lines of the instants
    # before the click and now, Help, About... and Exit.
    env "${zone_and_locale[@]}" "$status_program" "${place[@]}" >"$session_dir/menu-text.after"
    if screen_text "$shot" "$box" "$session_dir/menu-text.txt"; then
      "$python" "$here/screen_menu.py" "$session_dir/menu-text.txt" "$session_dir/menu-text.after" \
        "$session_dir/menu-text.before" >"$session_dir/menu-text.missing" ||
        fail "waybar's menu on the screen lacks entries: $(tr '\n' ' ' <"$session_dir/menu-text.missing")(read: $(tr '\n' '|' <"$session_dir/menu-text.txt"))"
    else
      fail "tesseract could not read the screenshot of waybar's menu"
    fi
    read -r _ height left top <<<"$(tr 'x+' '  ' <<<"$box")"
    echo "click $((left + 60)) $((top + height - 16)) left" >&7
    if wait_exit "$program_pid" 10; then
      exited_by_menu=1
      [ "$exit_status" = 0 ] || fail "the program ended with status $exit_status after Exit in waybar's menu"
      calls has PostMessageA message=WM_COMMAND wParam=ExitCommand lParam=0 || fail "the program ended, but not by its Exit command"
    else
      fail "a click on Exit in waybar's menu did not end the program"
      cp "$shot" "$artifacts/waybar-menu-exit-missed.png"
    fi
  else
    fail "waybar showed no menu of the program's entries after a right-button press on the icon (what changed is $(changed_height) pixels tall)"
    cp "$shot" "$artifacts/waybar-menu-missing.png"
  fi
  exec 7>&-
  wait_exit "$pointer_pid" 10
else
  exec 7>&-
  wait_exit "$pointer_pid" 10
  [ "$exit_status" = 77 ] || fail "the virtual pointer failed: $(cat "$session_dir/pointer.err")"
  echo "NOTE: sway offers no virtual pointer, so no right-button press was injected"
fi

[ "$exited_by_menu" = 1 ] || end_program
waybar_errors "$waybar_log" && fail "waybar logged errors with the README's module"
wl_stop "$waybar_pid"
watcher_gone() { ! status_items has-name org.kde.StatusNotifierWatcher; }
wait_until 10 watcher_gone || give_up "waybar's watcher stayed on the bus"

# --- The program first, its icon made and updated with no watcher, then
# waybar.
wl_write_waybar one "$(modules bars "$readme" one)"
# The default place, in universal time and the C locale.
zone_and_locale=(TZ=UTC LC_ALL=C.UTF-8)
place=()
start_program "$session_dir/out/calls-before-waybar"
wait_until 10 calls has Shell_NotifyIconA action=NIM_MODIFY || give_up "the program did not update its icon"
wl_start_waybar one "$session_dir/waybar-second.log"
wait_until 15 registered || give_up "the icon did not register with waybar's watcher (waybar started after the program)"
read_item
check_menu "waybar started after the program"
wait_until 30 icon_drawn || fail "waybar drew no icon in its tray (started after the program)"
cp "$shot" "$artifacts/waybar-started-after.png"
waybar_errors "$waybar_log" && fail "waybar logged errors"

# --- Waybar ended and started again, as when it is reloaded: the icon
# registers with the new watcher.
wl_stop "$waybar_pid"
wait_until 10 watcher_gone || give_up "waybar's watcher stayed on the bus"
wl_start_waybar one "$session_dir/waybar-third.log"
wait_until 15 registered || give_up "the icon did not register with a restarted waybar"
read_item
check_menu "waybar restarted"
end_program
waybar_errors "$waybar_log" && fail "waybar logged errors"

wl_check_sanitizer_reports

if [ "$failures" -ne 0 ]; then
  echo "--- calls"; calls show 20
  echo "--- program"; cat "$session_dir/program.log"
  echo "--- waybar"; tail -n 40 "$waybar_log"
  exit 1
fi
echo "all checks passed; screenshots in $artifacts"
