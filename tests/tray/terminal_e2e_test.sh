#!/usr/bin/env bash
# The tray program in a real terminal, as a user runs it: tmux starts a
# shell, the program is started from it, the "Location" box is closed, the
# menu is opened and read, About and Help are opened (a section searched
# for in the guide), and Exit ends the program; the shell must get its
# terminal back. Then a second copy is refused, a bad number ends after its
# box, Ctrl-C ends cleanly, and so do signals and the loss of the terminal
# while the "Location" box shows.
#
#   terminal_e2e_test.sh PATH-TO-selvara
#
# Exit 77 (skipped) without tmux. Every session runs on a private tmux
# server (tests/lib/tmux_session.sh), which is killed at the end.
set -u
program=$1
here=$(dirname "$(realpath "$0")")
source "$here/../lib/tmux_session.sh"
tmux_need || exit 77

runtime=$(mktemp -d /tmp/selvara-e2e-XXXXXX)
chmod 700 "$runtime"
tmux_session_start
cleanup() {
  tmux_session_end
  rm -rf "$runtime"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Waits up to 10 s for a text on the screen of a window.
wait_for() { tmux_wait_for "$1" "$2" || { fail "'$2' did not appear in $1"; return 1; }; }
start_shell() { tmux_start_shell "$1" "XDG_RUNTIME_DIR=$runtime TZ=UTC LC_ALL=C.UTF-8" || fail "no shell in $1"; }

tm new-session -d -s e2e -x 110 -y 45 -n idle "sleep 600"
term=$(tm show-options -gv default-terminal)

# A whole life: Location box, first tick, menu, About, Help, Exit.
start_shell main
tm send-keys -t main "'$program'; echo \"ended with \$?\"" Enter
wait_for main "Location" && wait_for main "Harlsend 55.03N 1.25W"
tm send-keys -t main Enter
wait_for main "moon "  # the tip after the first tick
tm send-keys -t main m
wait_for main "Age: "
for text in "Last new moon: " "First quarter:       " "Full moon:          " "Last quarter:       " \
            "New new moon: " "Rise:" "Transit:" "Set:" "Help" "About..." "Exit"; do
  screen main | grep -qF -- "$text" || fail "the menu has no '$text'"
done
[ "$(screen main | grep -cE 'Rise:|Transit:|Set:')" -eq 6 ] || fail "the menu has not six rise, transit and set lines"
tm send-keys -t main End Up Enter  # About...
wait_for main "About Selvara 2004" && wait_for main "Location: Harlsend 55.03N 1.25W"
tm send-keys -t main Enter
tm send-keys -t main m
wait_for main "About..."
tm send-keys -t main End Up Up Enter  # Help
wait_for main "CONTENTS"
# A section found as the guide says: its number and title, Enter, then n.
tm send-keys -t main / "3. the icon" Enter n
wait_for main "3. THE ICON"
[ "$(screen main | sed -n 2p)" = " 3. THE ICON" ] || fail "the search did not bring '3. THE ICON' to the top of the guide"
tm send-keys -t main q
tm send-keys -t main m
wait_for main "Exit"
tm send-keys -t main End Enter
wait_for main "ended with 0"
[ "$(tm display-message -p -t main '#{alternate_on}')" = "0" ] || fail "the terminal was left on the program's screen"
screen main | grep -q "Harlsend" && fail "the program's screen is still shown after it ended"

# A second copy while one runs ends at once, showing nothing.
start_shell first
tm send-keys -t first "'$program'" Enter
wait_for first "Location"
# While the first shows its Location box it has no window yet: a copy may start.
start_shell early
tm send-keys -t early "'$program'; echo \"early ended with \$?\"" Enter
wait_for early "Location"
tm send-keys -t early Enter
wait_for early "m or right-click"
tm send-keys -t first Enter
wait_for first "m or right-click"
start_shell second
tm send-keys -t second "'$program'; echo \"second ended with \$?\"" Enter
wait_for second "second ended with 0"
screen second | grep -q "Location" && fail "the second copy showed a box"
tm send-keys -t early C-c
wait_for early "early ended with 0"
tm send-keys -t first C-c
wait_for first "ready>"

# A bad number: the box names it, and the program ends with 0, no icon.
start_shell bad
tm send-keys -t bad "'$program' Home 59.91 east; echo \"bad ended with \$?\"" Enter
wait_for bad "'east' is not a valid floating point value"
screen bad | grep -q "right-click" && fail "an icon strip was shown before the number error"
tm send-keys -t bad Enter
wait_for bad "bad ended with 0"

# Ctrl-C ends the program cleanly and gives the terminal back.
start_shell interrupt
tm send-keys -t interrupt "'$program'; echo \"interrupted with \$?\"" Enter
wait_for interrupt "Location"
tm send-keys -t interrupt Enter
wait_for interrupt "m or right-click"
tm send-keys -t interrupt C-c
wait_for interrupt "interrupted with 0"
[ "$(tm display-message -p -t interrupt '#{alternate_on}')" = "0" ] || fail "Ctrl-C left the terminal on the program's screen"

# A close request while the Location box shows, before any window exists:
# the box goes and the program ends with 0, the terminal as it was. The
# program is started through sh so that its pid is known; SIGTERM and SIGHUP
# come from outside, SIGINT from Ctrl-C typed in the terminal.
gone() { ! kill -0 "$1" 2>/dev/null; }
wait_gone() {
  for _ in $(seq 40); do
    gone "$1" && return 0
    sleep 0.05
  done
  return 1
}
for signal in TERM HUP INT; do
  name=close-$signal
  start_shell "$name"
  tm send-keys -t "$name" "before=\$(stty -g); sh -c 'echo \$\$ >$runtime/$name.pid; exec \"\$0\"' '$program'; " \
    "echo \"ended with \$?\"; [ \"\$before\" = \"\$(stty -g)\" ] && echo 'tty as before'" Enter
  wait_for "$name" "Harlsend 55.03N 1.25W" || continue
  pid=$(cat "$runtime/$name.pid")
  if [ "$signal" = INT ]; then tm send-keys -t "$name" C-c; else kill "-$signal" "$pid"; fi
  wait_for "$name" "ended with 0" || continue
  wait_for "$name" "tty as before"
  screen "$name" | grep -q "right-click" && fail "SIG$signal at the Location box: the icon strip was shown"
  [ "$(tm display-message -p -t "$name" '#{alternate_on}')" = "0" ] || fail "SIG$signal left the program's screen on"
  # The shell is usable again: it runs the next command.
  tm send-keys -t "$name" "echo \"still \$((6 * 7))\"" Enter
  wait_for "$name" "still 42"
done

# Ctrl-S stops no output: the program goes on, opens its menu and still
# ends on SIGTERM; flow control is back on afterwards.
name=flow
start_shell "$name"
tm send-keys -t "$name" "sh -c 'echo \$\$ >$runtime/$name.pid; exec \"\$0\"' '$program'; " \
  "echo \"ended with \$?\"; stty -a | grep -qw -- -ixon || echo 'flow control on'" Enter
if wait_for "$name" "Harlsend 55.03N 1.25W"; then
  tm send-keys -t "$name" C-s Enter
  wait_for "$name" "moon "  # the tip after the first tick
  tm send-keys -t "$name" m
  wait_for "$name" "Age: "
  kill -TERM "$(cat "$runtime/$name.pid")"
  wait_for "$name" "ended with 0" && wait_for "$name" "flow control on"
fi

# A terminal that cannot place its cursor is no terminal to draw on: with
# no desktop either, the program says so in one line and ends with 1,
# drawing nothing.
start_shell dumb
tm send-keys -t dumb "before=\$(stty -g); TERM=dumb '$program' 2>$runtime/dumb.err; echo \"dumb ended with \$?\"; " \
  "[ \"\$before\" = \"\$(stty -g)\" ] && echo 'tty as before'" Enter
if wait_for dumb "dumb ended with 1"; then
  wait_for dumb "tty as before"
  [ "$(wc -l <"$runtime/dumb.err")" -eq 1 ] && grep -q "no desktop and no terminal" "$runtime/dumb.err" ||
    { fail "TERM=dumb: want the one line of the refusal, got:"; sed 's/^/    | /' "$runtime/dumb.err"; }
  screen dumb | grep -q "Location" && fail "TERM=dumb: the Location box was drawn"
fi

# A place name of a megabyte (100000 words) shows its box without delay:
# breaking it into lines once took close to a minute. The wait allows 30 s,
# far beyond what it takes, so that only that fault fails it.
name=long
start_shell "$name"
tm send-keys -t "$name" "set -- \$(yes abcdefghi | head -n 100000); " \
  "sh -c 'echo \$\$ >$runtime/$name.pid; exec \"\$0\" \"\$@\"' '$program' \"\$@\" 1 2; echo \"long ended with \$?\"" Enter
shown=
for _ in $(seq 300); do
  screen "$name" | grep -qF "[ OK ]" && { shown=yes; break; }
  sleep 0.1
done
if [ -n "$shown" ]; then
  screen "$name" | grep -qF "abcdefghi abcdefghi" || fail "the long name is not in its box"
  kill -TERM "$(cat "$runtime/$name.pid")"
  wait_for "$name" "long ended with 0"
else
  fail "the box of a place name of a megabyte did not show within 30 s"
fi

# The terminal goes away while the Location box shows: the pane is killed,
# with the program in it as its only process, or under a shell that ignores
# SIGHUP (so only the hang-up of the terminal tells it). It must not stay
# behind.
# Each has a runtime folder of its own: no copy left running can refuse it.
mkdir -m 700 "$runtime/alone" "$runtime/deaf"
tm new-window -d -n alone "env XDG_RUNTIME_DIR=$runtime/alone TERM=$term LC_ALL=C.UTF-8 sh -c 'echo \$\$ >$runtime/alone.pid; exec \"\$0\"' '$program'"
tm new-window -d -n deaf "env XDG_RUNTIME_DIR=$runtime/deaf TERM=$term LC_ALL=C.UTF-8 sh -c 'trap \"\" HUP; echo \$\$ >$runtime/deaf.pid; exec \"\$0\"' '$program'"
for name in alone deaf; do
  wait_for "$name" "Harlsend 55.03N 1.25W" || continue
  pid=$(cat "$runtime/$name.pid")
  tm kill-pane -t "$name"
  wait_gone "$pid" || fail "$name: the program stayed behind when its terminal went away"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "terminal end-to-end: all checks passed"
