#!/usr/bin/env bash
# Runs terminal_surface_demo in detached tmux sessions and reads their
# screens: the notification strip updating under a menu, the menu with its
# bold default entry, keys and mouse presses on the icon and in the menu, a
# box, the help viewer and its search, a terminal without colours or Unicode, Ctrl-S, a
# dumb or unknown terminal refused, and the terminal put back after Exit,
# Ctrl-C and an abort.
#
#   terminal_surface_test.sh DEMO HELPFILE
#
# Exit status 77 (skipped) without tmux. Every session runs on a tmux server
# of its own socket (tests/lib/tmux_session.sh), which is killed at the end.
set -u

demo=$1
helpfile=$2
here=$(dirname "$(realpath "$0")")
source "$here/../lib/tmux_session.sh"
tmux_need || exit 77

work=$(mktemp -d)
tmux_session_start
cleanup() {
  tmux_session_end
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP

# Every wait polls at most 5 s, and all of them together at most 90 s.
tmux_timeout=5
tmux_deadline=$((SECONDS + 90))
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# What a session runs: the demo between two readings of the terminal's
# settings, then what became of them; the pane stays for reading.
cat >"$work/run.sh" <<EOF
ulimit -c 0
before=\$(stty -g)
LC_ALL=\$2 TERM=\${3:-\$TERM} $(printf '%q' "$demo") "$work/\$1.log" $(printf '%q' "$helpfile")
status=\$?
after=\$(stty -g)
if [ "\$before" = "\$after" ]; then echo "tty settings restored"; else echo "tty settings changed"; fi
echo "demo exit status \$status"
exec sleep 600
EOF

# start NAME LOCALE [TERM]
start() { tm new-session -d -s "$1" -x 100 -y 40 "bash $work/run.sh $*"; }

# wait_for NAME TEXT: polls the screen until it shows TEXT.
wait_for() { tmux_wait_for "$1" "$2"; }

# wait_gone NAME TEXT: polls until the screen no longer shows TEXT.
wait_gone() { tmux_wait_gone "$1" "$2"; }

# wait_match NAME REGEX: polls the screen with its attributes (escape
# sequences) until it matches the extended regular expression.
wait_match() {
  local i n text
  n=$(tmux_polls)
  for ((i = 0; i < n && SECONDS < tmux_deadline; i++)); do
    text=$(screen "$1" -e)
    [[ $text =~ $2 ]] && return 0
    sleep "$tmux_poll"
  done
  echo "--- $1 never matched the pattern"
  screen "$1" -e | cat -v
  return 1
}

# wait_bottom NAME TEXT: polls until the screen's last line starts with TEXT.
wait_bottom() {
  local i n
  n=$(tmux_polls)
  for ((i = 0; i < n && SECONDS < tmux_deadline; i++)); do
    [[ $(screen "$1" | tail -1) == "$2"* ]] && return 0
    sleep "$tmux_poll"
  done
  echo "--- $1's last line never started with: $2"
  screen "$1" | tail -1
  return 1
}

# wait_log NAME LINE: polls the session's log until it holds the line.
wait_log() {
  local i n
  n=$(tmux_polls)
  for ((i = 0; i < n && SECONDS < tmux_deadline; i++)); do
    grep -qxF -- "$2" "$work/$1.log" 2>/dev/null && return 0
    sleep "$tmux_poll"
  done
  echo "--- $1's log never had: $2"
  cat "$work/$1.log" 2>/dev/null
  return 1
}

# A mouse report as an xterm-style terminal sends it: button code, 0-based
# column and row.
mouse() {
  local name=$1
  shift
  local bytes=()
  while [ $# -ge 3 ]; do
    bytes+=(1b 5b 4d "$(printf '%x' $((32 + $1)))" "$(printf '%x' $((33 + $2)))" "$(printf '%x' $((33 + $3)))")
    shift 3
  done
  tm send-keys -t "$name" -H "${bytes[@]}"
}
readonly LEFT=0 RIGHT=2 RELEASE=3

# expect_restored NAME STATUS: the demo ended with STATUS and left the
# terminal as it found it.
expect_restored() {
  wait_for "$1" "demo exit status $2" || fail "$1: the demo did not end with status $2"
  screen "$1" | grep -qF "tty settings restored" || fail "$1: terminal settings not restored"
  local modes
  modes=$(tm display -p -t "$1" '#{alternate_on} #{cursor_flag} #{mouse_any_flag}')
  [ "$modes" = "0 1 0" ] || fail "$1: alternate screen, cursor, mouse reports are '$modes', want '0 1 0'"
}

hint="m or right-click the icon: menu"

# --- Keys, mouse, menu, box and help; Exit from the menu.
start main C.UTF-8
if wait_for main "$hint"; then
  screen main | head -8 | grep -q '[▀▄]' || fail "main: no half-block picture in the strip"
  wait_for main "Demo: " || fail "main: no tip beside the icon"

  tm send-keys -t main m
  wait_log main "IconMouse window=257 id=1 message=516" || fail "main: 'm' did not report a right-button press"
  wait_for main "Waxing crescent" || fail "main: the menu did not open"
  # The strip goes on updating under the open menu.
  tip=$(screen main | grep -o 'Demo: [0-9]* s' | head -1)
  wait_gone main "$tip" || fail "main: the tip did not change while the menu was open"
  screen main | grep -qF "Waxing crescent" || fail "main: the menu closed by itself"

  # The default entry is bold; moving down lights the next entry, skipping
  # nothing but separators.
  tm send-keys -t main Down
  esc=$'\e'
  wait_match main "${esc}\\[1m[^${esc}]*Waxing crescent" || fail "main: the default entry is not bold"
  wait_match main "${esc}\\[7m[^${esc}]*Age: " || fail "main: Down did not light the second entry"
  screen main -e | grep -F "Age: " | grep -qF "${esc}[1" && fail "main: a second entry is bold"
  tm send-keys -t main Down Enter
  wait_log main "MenuChosen 3" || fail "main: Enter did not choose the entry after the separator"
  wait_for main "Chosen entry 3" || fail "main: no box"
  wait_for main "[ OK ]" || fail "main: the box has no OK button"
  tm send-keys -t main Escape
  wait_log main "BoxClosed" || fail "main: Escape did not close the box"
  wait_gone main "Chosen entry 3" || fail "main: the box stayed on the screen"

  # The mouse: a right press on the icon opens the menu where it happened; a
  # press outside cancels it; a left click on an entry chooses it.
  mouse main $RIGHT 5 3 $RELEASE 5 3
  wait_log main "open menu at 5,3" || fail "main: a right press on the icon did not open the menu"
  wait_for main "Waxing crescent" || fail "main: no menu after the right press"
  mouse main $LEFT 95 38 $RELEASE 95 38
  wait_log main "MenuCancelled" || fail "main: a press outside did not cancel the menu"
  wait_gone main "Waxing crescent" || fail "main: the cancelled menu stayed"
  mouse main $RIGHT 5 3 $RELEASE 5 3
  wait_for main "Waxing crescent" || fail "main: no menu after the second right press"
  row=$(screen main | grep -n "Age: " | cut -d: -f1)
  mouse main $LEFT 20 $((row - 1)) $RELEASE 20 $((row - 1))
  wait_log main "MenuChosen 2" || fail "main: a left click on an entry did not choose it"
  wait_for main "Chosen entry 2" || fail "main: no box after the click"
  line=$(screen main | grep -n '\[ OK \]' | cut -d: -f1)
  mouse main $LEFT 50 $((line - 1)) $RELEASE 50 $((line - 1))
  wait_gone main "Chosen entry 2" || fail "main: a click on OK did not close the box"

  # Left presses on the icon: a press, then within the double-click time a
  # double click.
  mouse main $LEFT 6 2 $RELEASE 6 2 $LEFT 6 2 $RELEASE 6 2
  wait_log main "IconMouse window=257 id=1 message=515" || fail "main: no left double click"
  grep -c "message=513" "$work/main.log" | grep -qx 1 || fail "main: want one left press before the double click"

  # Help: its file's name on top, paged with End, closed with q.
  tm send-keys -t main m End Up Up Enter
  wait_log main "MenuChosen 253" || fail "main: Help not chosen"
  wait_for main "Selvara.hlp" || fail "main: no help viewer"
  wait_for main "lines 1-38 of" || fail "main: the help viewer does not show the first page"
  tm send-keys -t main End
  wait_gone main "lines 1-38 of" || fail "main: End did not scroll the help"
  tm send-keys -t main q
  wait_log main "HelpClosed" || fail "main: q did not close the help"
  wait_for main "$hint" || fail "main: the strip did not come back after the help"

  tm send-keys -t main m End Enter
  wait_log main "MenuChosen 255" || fail "main: Exit not chosen"
  expect_restored main 0
else
  fail "main: the strip never appeared"
fi

# --- The help viewer's search, on the real guide: '/' opens a prompt on the
# bottom line, Enter searches forward from the page shown, letters of either
# case match, the match is scrolled to and lit; 'n' and 'N' go on round the
# ends and say so; a text that is not there says so; Escape cancels the
# prompt and leaves the viewer open.
start search C.UTF-8
if wait_for search "$hint"; then
  esc=$'\e'
  tm send-keys -t search m End Up Up Enter
  wait_for search "lines 1-38 of" || fail "search: no help viewer"
  screen search | tail -1 | grep -qF "/: search" || fail "search: the bottom line does not name the search keys"
  tm send-keys -t search n
  wait_for search "No search yet" || fail "search: n before any search said nothing"
  tm send-keys -t search / quitting Space selvara
  wait_bottom search "/quitting selvara" || fail "search: the prompt does not show what was typed"
  tm send-keys -t search Enter
  # The first match is the contents entry, on the page shown: no scrolling.
  wait_match search "${esc}\\[[0-9;]*7mQuitting Selvara" || fail "search: the contents entry is not lit"
  screen search | tail -1 | grep -qF "lines 1-38 of" || fail "search: a match on the page shown scrolled the page"
  # n: the section's title, case apart, at the top of the page.
  tm send-keys -t search n
  wait_match search "${esc}\\[[0-9;]*7mQUITTING SELVARA" || fail "search: n did not light the section title"
  screen search | sed -n 2p | grep -qF "10. QUITTING SELVARA" || fail "search: the section title is not at the top of the page"
  # n again: round the end, back to the contents entry.
  tm send-keys -t search n
  wait_for search "Search went on from the top" || fail "search: n did not go round the end"
  screen search | sed -n 2,4p | grep -qF "10. Quitting Selvara" || fail "search: n round the end did not show the contents entry"
  # N: backward, round the start, to the title again.
  tm send-keys -t search N
  wait_for search "Search went on from the bottom" || fail "search: N did not go round the start"
  screen search | sed -n 2p | grep -qF "10. QUITTING SELVARA" || fail "search: N did not show the section title"
  # Not there: said on the bottom line, until the next key.
  tm send-keys -t search / no Space such Space words Enter
  wait_for search "Not found: no such words" || fail "search: no word that the text was not found"
  screen search | sed -n 2p | grep -qF "10. QUITTING SELVARA" || fail "search: a search not found moved the page"
  tm send-keys -t search Down
  wait_gone search "Not found: no such words" || fail "search: the word stayed after the next key"
  # Escape at the prompt cancels it; the viewer stays.
  tm send-keys -t search / abc
  wait_bottom search "/abc" || fail "search: no prompt for the second search"
  tm send-keys -t search Escape
  wait_for search "/: search" || fail "search: Escape did not close the prompt"
  screen search | head -1 | grep -qF "Selvara.hlp" || fail "search: Escape at the prompt closed the viewer"
  grep -q HelpClosed "$work/search.log" && fail "search: Escape at the prompt reported the viewer closed"
  tm send-keys -t search q
  wait_log search "HelpClosed" || fail "search: q did not close the help after a search"
  tm send-keys -t search C-c
  expect_restored search 0
else
  fail "search: the strip never appeared"
fi

# --- Ctrl-C asks the program to close; an abort puts the terminal back too.
start interrupt C.UTF-8
start crash C.UTF-8
if wait_for interrupt "$hint"; then
  tm send-keys -t interrupt C-c
  wait_log interrupt "CloseRequested" || fail "interrupt: Ctrl-C did not report CloseRequested"
  expect_restored interrupt 0
else
  fail "interrupt: the strip never appeared"
fi
if wait_for crash "$hint"; then
  tm send-keys -t crash m End Up Up Up Up Up Up Up
  wait_match crash $'\e\\[7m[^\e]*Crash' || fail "crash: the abort entry is not lit"
  tm send-keys -t crash Enter
  expect_restored crash 134
else
  fail "crash: the strip never appeared"
fi

# --- Ctrl-S does not stop the terminal's output: the tip goes on counting,
# and the program still takes keys and ends cleanly, flow control back on.
start flow C.UTF-8
if wait_for flow "$hint"; then
  tm send-keys -t flow C-s
  tip=$(screen flow | grep -o 'Demo: [0-9]* s' | head -1)
  wait_gone flow "$tip" || fail "flow: the tip stopped after Ctrl-S"
  tm send-keys -t flow m
  wait_for flow "Waxing crescent" || fail "flow: no menu after Ctrl-S"
  tm send-keys -t flow C-c
  expect_restored flow 0
else
  fail "flow: the strip never appeared"
fi

# --- A terminal that cannot place its cursor, or one terminfo does not
# know, is refused: no surface, nothing drawn, the settings untouched.
for name in dumb unknown; do
  term=$name
  [ "$name" = unknown ] && term=no-such-terminal-$$
  start "$name" C.UTF-8 "$term"
  wait_for "$name" "demo exit status 1" || { fail "$name: the demo was not refused"; continue; }
  grep -qx "no terminal" "$work/$name.log" 2>/dev/null || fail "$name: the surface started"
  screen "$name" | grep -qF "tty settings restored" || fail "$name: terminal settings changed"
  screen "$name" | grep -qF "$hint" && fail "$name: the strip was drawn"
done

# --- No colours and no Unicode: the picture in reverse video and ASCII, the
# menu still framed, its default entry bold.
start plain C vt100
if wait_for plain "$hint"; then
  wait_match plain $'\e\\[7m' || fail "plain: no lit cells in the picture"
  screen plain | head -8 | LC_ALL=C grep -q '[^ -~]' && fail "plain: characters beyond ASCII in the strip"
  tm send-keys -t plain m
  wait_match plain $'\e\\[1(;[0-9]+)*m[^\e]*Waxing crescent' || fail "plain: no bold default entry"
  tm send-keys -t plain Escape
  wait_log plain "MenuCancelled" || fail "plain: Escape did not cancel"
  tm send-keys -t plain C-c
  expect_restored plain 0
else
  fail "plain: the strip never appeared"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
