# shellcheck shell=bash
# Shell helpers for end-to-end scripts that drive a program in tmux.
# Source it once, then call tmux_session_start:
#
#   source "$here/../lib/tmux_session.sh"
#   tmux_need || exit 77          # prints "SKIP: tmux is not installed"
#   tmux_session_start [CONFIG [FOLDER]]  # a private server; no CONFIG file
#   trap tmux_session_end EXIT    # or call it from the script's own cleanup
#
# The server listens on a socket in a folder of its own (never the user's
# default server, never another script's), and tmux_session_end kills only
# that server and removes only that folder. Given a FOLDER of the caller's
# (a runtime folder), the socket is FOLDER/tmux and only it is removed.
# A script that runs tmux as another user sets tmux_as to the command
# prefix that does so (tmux_as=(as_user)) before the first tm. Every wait polls the screen every
# $tmux_poll seconds, for at most $tmux_timeout seconds (10 unless set), and
# never past $tmux_deadline (a value of $SECONDS) when a script sets one.
#
#   tm ARGS...                      tmux on the private server
#   screen WINDOW [ARGS...]         the text of a window (capture-pane -p)
#   tmux_send WINDOW KEYS...        keys typed into a window
#   tmux_wait_for WINDOW TEXT       until the screen shows TEXT
#   tmux_wait_gone WINDOW TEXT      until the screen no longer shows TEXT
#   tmux_start_shell WINDOW ENV...  a new window running bash with only ENV
#                                   (and PS1='ready> '), waited for
#
# The waits print what the window showed and return 1 when the time is up;
# the caller decides whether that is a failure.

tmux_poll=0.05
: "${tmux_timeout:=10}"
tmux_dir=
tmux_own_dir=
tmux_socket=
tmux_config=/dev/null
tmux_as=()

tmux_need() {
  command -v tmux >/dev/null 2>&1 && return 0
  echo "SKIP: tmux is not installed"
  return 1
}

tmux_session_start() {
  unset TMUX
  tmux_config=${1:-/dev/null}
  if [ -n "${2:-}" ]; then
    tmux_dir=$2 tmux_own_dir=
    tmux_socket=$tmux_dir/tmux
  else
    tmux_dir=$(mktemp -d "${TMPDIR:-/tmp}/selvara-tmux-XXXXXX") || return 1
    tmux_own_dir=yes
    chmod 700 "$tmux_dir"
    tmux_socket=$tmux_dir/socket
  fi
}

# The server's descriptors stay its own: fd 9 (a lock some scripts hold) is
# closed for it.
tm() { "${tmux_as[@]}" tmux -S "$tmux_socket" -f "$tmux_config" "$@" 9>&-; }

tmux_session_end() {
  [ -n "$tmux_dir" ] || return 0
  [ -S "$tmux_socket" ] && tm kill-server >/dev/null 2>&1
  if [ -n "$tmux_own_dir" ]; then rm -rf "$tmux_dir"; else rm -f "$tmux_socket"; fi
  tmux_dir=
}

screen() { tm capture-pane -p -t "$@"; }

tmux_send() {
  local window=$1
  shift
  tm send-keys -t "$window" "$@"
}

# True while another poll fits: within the wait's own time and the script's.
tmux_poll_again() {
  [ "$1" -lt "$2" ] && { [ -z "${tmux_deadline:-}" ] || [ "$SECONDS" -lt "$tmux_deadline" ]; }
}

tmux_polls() { awk -v t="$tmux_timeout" -v p="$tmux_poll" 'BEGIN { n = int(t / p + 0.5); print (n < 1 ? 1 : n) }'; }

tmux_wait_for() {
  local window=$1 text=$2 i=0 n
  n=$(tmux_polls)
  while tmux_poll_again "$i" "$n"; do
    screen "$window" 2>/dev/null | grep -qF -- "$text" && return 0
    sleep "$tmux_poll"
    i=$((i + 1))
  done
  echo "--- $window never showed: $text"
  screen "$window" 2>/dev/null | sed 's/^/    | /'
  return 1
}

tmux_wait_gone() {
  local window=$1 text=$2 i=0 n
  n=$(tmux_polls)
  while tmux_poll_again "$i" "$n"; do
    screen "$window" 2>/dev/null | grep -qF -- "$text" || return 0
    sleep "$tmux_poll"
    i=$((i + 1))
  done
  echo "--- $window kept showing: $text"
  return 1
}

# The shell's TERM is the server's default terminal, its HOME the caller's,
# its PATH the system's; further VAR=VALUE words are added to its
# environment as given.
tmux_start_shell() {
  local window=$1 term
  shift
  term=$(tm show-options -gv default-terminal)
  tm new-window -d -n "$window" "env -i HOME=${HOME:-/tmp} PATH=/usr/bin:/bin TERM=$term $* bash --norc --noprofile" || return 1
  tmux_send "$window" "PS1='ready> '" Enter
  tmux_wait_for "$window" "ready>"
}
