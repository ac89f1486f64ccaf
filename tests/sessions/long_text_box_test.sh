#!/usr/bin/env bash
# Boxes with a very long text on the desktop, on a private X display with
# an XEmbed notification area (trayer): a place name of a megabyte (many
# words, as one argument is limited) shows its "Location" box, which takes
# the keyboard focus, carries the program's window class and icon, and
# closes with Enter; the About box, which names the place again, closes
# with Escape; a bad number of 100 kB shows its box, which closes with
# Enter, and the program ends (with 0, as after any bad number). How long each box took to come is
# printed, not checked: the bounds here are only there to stop a hang.
#
#   long_text_box_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) when Xvfb, trayer, xdotool, xwininfo or xprop is not
# installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/x_session.sh
source "$here/../lib/x_session.sh"
need_tools Xvfb trayer xdotool xwininfo xprop

export TZ=UTC LC_ALL=C.UTF-8
start_display
start_bus
start_tray_host

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start NAME ARGUMENTS...: the program on this display, its pid in pid.
start() {
  local name=$1
  shift
  record=$session_dir/$name.calls log=$session_dir/$name.log
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SELVARA_SURFACE=desktop SELVARA_RECORD="$record" \
    XDG_RUNTIME_DIR="$session_dir/$name.runtime" "$program" "$@" </dev/null >"$log" 2>&1 &
  pid=$!
  session_pids+=("$pid")
  mkdir -m 700 "$session_dir/$name.runtime"
  started=$(now_ms)
}

# box_comes WHAT TITLE-REGEX: the box is on the screen with the focus; its
# window id in box.
box_comes() {
  box=
  if ! wait_until 60 window_shown "$2"; then fail "$1: no box"; return 1; fi
  box=$(visible_window "$2")
  wait_until 10 window_focused "$box" || { fail "$1: the box did not get the keyboard focus"; return 1; }
  echo "$1: the box had the focus after $(($(now_ms) - started)) ms"
}

# closes_with KEY WHAT TITLE-REGEX
closes_with() {
  xdotool key "$1"
  wait_until 30 window_hidden "$3" || fail "$2: $1 did not close the box"
}

# --- A place name of a megabyte: 100,000 words of nine letters.
mapfile -t words < <(yes abcdefghi | head -n 100000)
start long-name "${words[@]}" 1 2
if box_comes "Location, 1 MB name" '^Location$'; then
  printf '%s 1N 2W' "${words[*]}" >"$session_dir/want"
  calls has MessageBoxA owner=0 "text<$session_dir/want" caption=Location type=MB_OK ||
    fail "the Location box's text is not the whole place name"
  xprop -id "$box" WM_CLASS | grep -q '"Selvara"' || fail "the long box's window class is not Selvara"
  xprop -id "$box" _NET_WM_ICON | grep -q 'Icon (' || fail "the long box carries no window icon"
  closes_with Return "Location, 1 MB name" '^Location$'

  # About (Up Up Enter in the menu) names the place again: Escape closes it.
  if wait_until 15 icon_docked Selvara && right_click_icon Selvara 5 && wait_until 5 menu_shown Selvara; then
    xdotool key Up Up Return
    started=$(now_ms)
    if box_comes "About, 1 MB name" '^About Selvara 2004$'; then
      closes_with Escape "About, 1 MB name" '^About Selvara 2004$'
    fi
    # Exit (Up Enter): the program ends as always.
    if right_click_icon Selvara 5 && wait_until 5 menu_shown Selvara; then
      xdotool key Up Return
      if wait_exit "$pid" 15; then
        [ "$exit_status" -eq 0 ] || fail "after Exit the program ended with $exit_status, want 0"
      else
        fail "the program still runs 15 s after Exit"
      fi
    else
      fail "the second right click showed no menu"
    fi
  else
    fail "no menu on the docked icon after the long Location box"
  fi
fi

# --- A bad number of 100 kB: its box, then the end.
bad=$(head -c 100000 /dev/zero | tr '\0' 9)x
start long-number Home 59.91 "$bad"
if box_comes "bad number of 100 kB" '^Selvara 2004$'; then
  printf '%s' "'$bad' is not a valid floating point value" >"$session_dir/want"
  calls has MessageBoxA owner=0 "text<$session_dir/want" "caption=Selvara 2004" type=MB_OK ||
    fail "the error box's text is not the message naming the whole bad number"
  closes_with Return "bad number of 100 kB" '^Selvara 2004$'
  if wait_exit "$pid" 15; then
    [ "$exit_status" -eq 0 ] || fail "after the error box the program ended with $exit_status, want 0"
  else
    fail "the program still runs 15 s after its error box closed"
  fi
fi

if [ "$failures" -ne 0 ]; then
  for f in "$session_dir"/*.log; do echo "--- $f"; head -c 2000 "$f"; done
  echo "$failures failures"
  exit 1
fi
echo "boxes with a very long text: all checks passed"
