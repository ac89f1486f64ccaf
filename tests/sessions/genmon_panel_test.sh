#!/usr/bin/env bash
# The xfce4-genmon recipe of docs/status-bars.md in a real xfce4-panel: a
# panel along the bottom of a virtual X display holding the Generic Monitor
# plugin alone, its command the recipe's. What the panel shows (its text and
# its percentage bar) must be, pixel for pixel, what the same panel shows
# with a command that prints the expected tags itself: the report's "text"
# and "percentage" of selvara-status --json at the same moment.
#
#   genmon_panel_test.sh PATH-TO-selvara-status RECIPES
#
# Exit 77 (skipped) without xfce4-panel, the genmon plugin, xfconfd, the X
# tools, ImageMagick or jq.
# shellcheck disable=SC2154  # session_dir, failures: tests/lib/x_session.sh
set -u
status_program=$(realpath "$1")
recipes=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb dbus-daemon xfce4-panel xfconf-query xdotool xwininfo import convert compare jq
xfconfd=$(find /usr/lib -path '*/xfce4/xfconf/xfconfd' -type f -perm -u+x 2>/dev/null | head -n1)
[ -n "$xfconfd" ] || { echo "SKIP: xfconfd is not installed"; exit 77; }
find /usr/lib -path '*/xfce4/panel/plugins/libgenmon.so' 2>/dev/null | grep -q . ||
  { echo "SKIP: xfce4-genmon-plugin is not installed"; exit 77; }

# The recipe: the first code block under "## xfce4-genmon".
recipe=$(awk '/^## / {inside = ($0 == "## xfce4-genmon")} inside && /^```/ {n++; next} inside && n == 1' "$recipes")
[ -n "$recipe" ] || { echo "FAIL: $recipes has no code block under '## xfce4-genmon'"; exit 1; }

mkdir -p "$session_dir/home" "$session_dir/config/xfce4/panel" "$session_dir/bin" "$session_dir/runtime"
chmod 700 "$session_dir/home" "$session_dir/config" "$session_dir/runtime"
export HOME=$session_dir/home XDG_CONFIG_HOME=$session_dir/config XDG_RUNTIME_DIR=$session_dir/runtime NO_AT_BRIDGE=1
export TZ=UTC LC_ALL=C.UTF-8 PATH="$session_dir/bin:/usr/bin:/bin"
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP SESSION_MANAGER
ln -s "$status_program" "$session_dir/bin/selvara-status"
write_xfce_panel_config genmon

start_display
start_bus
"$xfconfd" >"$session_dir/xfconfd.log" 2>&1 &
session_pids+=("$!")
wait_until 10 xfconf-query -c xfce4-panel -p /configver >/dev/null 2>&1 ||
  { echo "FAIL: xfconfd did not serve the panel's configuration"; cat "$session_dir/xfconfd.log"; exit 1; }

panel_window() {
  local w X Y WIDTH HEIGHT
  for w in $(xdotool search --onlyvisible --class '^Xfce4-panel$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-0}" -gt 512 ] && { echo "${WIDTH}x${HEIGHT}+${X}+${Y}"; return 0; }
  done
  return 1
}
# panel_shot COMMAND FILE: the panel with the plugin running COMMAND, its
# area saved to FILE once the plugin has drawn its text (more colours than
# the plain panel's) and the picture holds still.
panel_shot() {
  printf 'Command=%s\nUseLabel=0\nText=\nUpdatePeriod=60000\nFont=Sans 10\n' "$1" \
    >"$XDG_CONFIG_HOME/xfce4/panel/genmon-1.rc"
  xfce4-panel --disable-wm-check >"$session_dir/panel.log" 2>&1 &
  local panel_pid=$! area children pid tries
  session_pids+=("$panel_pid")
  wait_until 20 panel_window >/dev/null || { fail "xfce4-panel showed no panel"; cat "$session_dir/panel.log"; return 1; }
  area=$(panel_window)
  drawn() {
    import -window root -crop "$area" +repage "$2.new.png" 2>/dev/null || return 1
    [ "$(convert "$2.new.png" -format %k info: 2>/dev/null)" -gt 8 ] || return 1
    if [ -f "$2" ] && [ "$(compare -metric AE "$2" "$2.new.png" null: 2>&1)" = 0 ]; then return 0; fi
    mv "$2.new.png" "$2"
    return 1
  }
  for ((tries = 0; tries < 40; tries++)); do drawn "$1" "$2" && break; sleep 0.25; done
  [ "$tries" -lt 40 ] || fail "the plugin drew nothing that held still with: $1"
  children=$(pgrep -P "$panel_pid")
  for pid in $panel_pid $children; do kill -TERM "$pid" 2>/dev/null; done
  for pid in $panel_pid $children; do wait_until 10 not_running "$pid" || kill -KILL "$pid" 2>/dev/null; done
  wait "$panel_pid" 2>/dev/null
  return 0
}

expected_command() {
  local report text percentage
  report=$(selvara-status --json) || return 1
  text=$(jq -r .text <<<"$report")
  percentage=$(jq -r .percentage <<<"$report")
  printf "printf '<txt>%%s</txt><bar>%%s</bar>' '%s' '%s'" "$text" "$percentage"
}
before=$(expected_command)
panel_shot "$recipe" "$session_dir/recipe.png"
after=$(expected_command)
same=0
for reference in "$before" "$after"; do
  panel_shot "$reference" "$session_dir/reference.png"
  differ=$(compare -metric AE "$session_dir/recipe.png" "$session_dir/reference.png" null: 2>&1)
  [ "$differ" = 0 ] && { same=1; break; }
done
[ "$same" -eq 1 ] || fail "the panel with the recipe differs from one with '$reference' by $differ pixels"

[ "$failures" -eq 0 ] || { cat "$session_dir/panel.log"; exit 1; }
echo "xfce4-genmon: the recipe shows as '$before' does"
echo "all checks passed"
