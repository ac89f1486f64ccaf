#!/usr/bin/env bash
# How long the terminal's "Location" box takes to appear for a long place
# name: the tray program is started in a private tmux server with a name of
# about BYTES bytes (words of nine letters), and the screen is polled until
# the box's OK button shows. Prints one line per size.
#
#   long_place_name.sh PATH-TO-selvara [BYTES...]    (default: 100000 1000000)
set -u
program=$1
shift
[ $# -gt 0 ] || set -- 100000 1000000
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }
work=$(mktemp -d /tmp/selvara-bench-XXXXXX)
chmod 700 "$work"
server=selvara-bench-$$
tm() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$server"; rm -rf "$work"' EXIT

# Run in the pane: the words as arguments, the start time, then the program.
cat >"$work/run.sh" <<'SCRIPT'
words=$(($2 / 10))
set -- "$1" $(yes abcdefghi | head -n "$words")
program=$1
shift
date +%s.%N >"$WORK/start"
exec "$program" "$@" 1 2
SCRIPT

for bytes in "$@"; do
  rm -f "$work/start"
  tm new-session -d -x 100 -y 40 "env WORK=$work XDG_RUNTIME_DIR=$work SELVARA_SURFACE=terminal LC_ALL=C.UTF-8 bash $work/run.sh '$program' $bytes"
  shown=
  for _ in $(seq 6000); do
    if tm capture-pane -p | grep -qF "[ OK ]"; then shown=$(date +%s.%N); break; fi
    sleep 0.02
  done
  if [ -n "$shown" ] && [ -s "$work/start" ]; then
    awk -v bytes="$bytes" -v from="$(cat "$work/start")" -v to="$shown" \
      'BEGIN { printf "name of %d bytes: box after %.2f s\n", bytes, to - from }'
  else
    echo "name of $bytes bytes: no box within 120 s"
  fi
  tm kill-server >/dev/null 2>&1
done
