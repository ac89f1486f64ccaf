#!/usr/bin/env bash
# The single-instance guard of the tray program against another local user,
# and copies started one after another and in races, each copy the real
# program on the terminal surface in a private tmux server
# (tests/lib/tmux_session.sh).
#
#   instance_guard_test.sh PATH-TO-selvara
#
# Two local users are made (once; kept for later runs): selvara-victim runs
# the program, selvara-other prepares traps for it. The other user puts, in
# every place where the victim's lock could be looked for (/tmp/selvara-<uid>
# and $XDG_RUNTIME_DIR/selvara with a runtime folder shared by everybody or
# lent by the other user), a folder of mode
# 0700, 0755, 0777 or 1777 (with a lock file inside, held locked by the other
# user), a link to a folder of the other user, a link to the victim's own
# folder or file, a plain file, a pipe or a socket. Each time the victim's
# copy must start and reach its window; nothing may be written through a link
# or into a path of the other user; and either a second copy is refused, or a
# clear line on standard error says that the guard is off.
#
# Then, in ten private runtime folders at once, ten rounds each: copies A and
# B start (both pass the check: neither has a window yet) and get their
# windows; C, started while both run, is refused; A ends while D starts, and
# D is refused because B still has its window. After the rounds a copy starts
# again. Figures are printed at the end.
#
# Needs root (to make the users and act as each with setpriv), tmux, and
# python3 (the socket, and the other user's lock); exits 77 otherwise.
set -u
program=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root to make a second local user"
for tool in tmux setpriv useradd flock; do command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"; done
python=/usr/bin/python3
[ -x "$python" ] || skip "python3 is not installed"

# /tmp/selvara-<uid> is one name for the whole machine: one run at a time.
lock_folder=/run/lock
[ -d "$lock_folder" ] && [ -w "$lock_folder" ] || lock_folder=/tmp
exec 9>"$lock_folder/selvara-instance-guard-test.lock"
flock -w 300 9 || { echo "FAIL: another run of this test holds its lock"; exit 1; }

make_user() {
  getent passwd "$1" >/dev/null && return 0
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$1" >/dev/null 2>&1 ||
    getent passwd "$1" >/dev/null
}
make_user selvara-victim || skip "cannot make the local user selvara-victim"
make_user selvara-other || skip "cannot make the local user selvara-other"
victim_uid=$(id -u selvara-victim)
other_uid=$(id -u selvara-other)
as_victim() { setpriv --reuid="$victim_uid" --regid="$(id -g selvara-victim)" --init-groups "$@"; }
as_other() { setpriv --reuid="$other_uid" --regid="$(id -g selvara-other)" --init-groups "$@"; }

work=$(mktemp -d /tmp/selvara-guard-XXXXXX)
chmod 755 "$work"
victim_tmp=/tmp/selvara-$victim_uid
here=$(dirname "$(realpath "$0")")
source "$here/../lib/tmux_session.sh"
tmux_session_start
holders=()
cleanup() {
  # Copies still running (after a failure) end with their terminal, or are
  # ended here: the children of the panes' shells.
  local pane
  for pane in $(tm list-panes -a -F '#{pane_pid}' 2>/dev/null); do
    for pid in $(ps -o pid= --ppid "$pane"); do kill -KILL "$pid" 2>/dev/null; done
  done
  tmux_session_end
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work" "$victim_tmp"
}
trap cleanup EXIT
rm -rf "$victim_tmp"

# The program, where both users can run it.
mkdir -m 755 "$work/bin"
cp "$program" "$work/bin/selvara"
chmod 755 "$work/bin/selvara"
# The victim's folder (runs, home folders, private runtime folders) and the
# other user's.
mkdir -m 700 "$work/victim" && chown selvara-victim: "$work/victim"
mkdir -m 755 "$work/other" && chown selvara-other: "$work/other"
as_victim mkdir -m 700 "$work/victim/runs" "$work/victim/own"
as_victim sh -c "echo 'the victim own file' > '$work/victim/own/notes'"
runs=$work/victim/runs
host_name=$(hostname)

tm new-session -d -s guard -x 100 -y 40 -n idle "sleep 600"
term=$(tm show-options -gv default-terminal)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts copy NAME as the victim in a tmux window of its own, with
# XDG_RUNTIME_DIR (unset when "-") and HOME; its calls go to NAME.calls, its
# standard error to NAME.err, its exit code to NAME.rc.
# With a fourth argument "terminal", standard error stays on the terminal and
# the window stays open after the end.
launch() {
  local name=$1 runtime=$2 home=$3
  local xdg="" run="$work/bin/selvara 2>$runs/$name.err; echo \$? >$runs/$name.rc"
  [ "$runtime" != "-" ] && xdg="XDG_RUNTIME_DIR=$runtime"
  [ "${4:-}" = terminal ] && run="$work/bin/selvara; echo ended with \$? >$runs/$name.rc; echo ended; sleep 60"
  tm new-window -d -n "$name" \
    "exec setpriv --reuid=$victim_uid --regid=$(id -g selvara-victim) --init-groups env -i PATH=/usr/bin:/bin TERM=$term TZ=UTC LC_ALL=C.UTF-8 SELVARA_SURFACE=terminal SELVARA_RECORD=$runs/$name.calls HOME=$home $xdg bash -c '$run'"
}
# Waits up to 10 s for a text in a file.
wait_text() {
  for _ in $(seq 500); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.02
  done
  return 1
}
# The record of calls names each call as "name":"CALL" and a box's caption
# as "caption":"TEXT" (see tests/lib/calls.py); these checks ask no more, and
# a grep keeps the hundred race rounds below fast where a reader started for
# each check would take seconds.
made() { grep -qF "\"name\":\"$2\"" "$runs/$1.calls" 2>/dev/null; }
wait_box() { wait_text "$runs/$1.calls" '"caption":"Location"'; }
wait_window() { wait_text "$runs/$1.calls" '"name":"ShowWindow"'; }
wait_end() { wait_text "$runs/$1.rc" ""; }
# A copy that ended at once, before registering its class: refused.
refused() { wait_end "$1" && [ "$(cat "$runs/$1.rc")" = 0 ] && ! made "$1" RegisterClassA; }
# Starts a copy and brings it to its window (the Location box closed).
start_running() {
  launch "$1" "$2" "$3" "${4:-}"
  wait_box "$1" || return 1
  tm send-keys -t "$1" Enter
  wait_window "$1"
}
# Ends a copy that runs. A copy ignores Ctrl-C while its Location box shows
# (it has no window to close yet), so the box is closed first.
stop() {
  if ! made "$1" ShowWindow; then
    tm send-keys -t "$1" Enter
    wait_window "$1"
  fi
  tm send-keys -t "$1" C-c
  wait_end "$1"
}

# ---------------------------------------------------------------------------
# Traps laid by the other user.

# Puts FORM at PATH as the other user. Folder forms get a lock file inside,
# held locked (both kinds of lock) by the other user until the end.
lay_trap() {
  local form=$1 path=$2
  case $form in
    folder-0700 | folder-0755 | folder-0777 | folder-1777)
      as_other mkdir -m "${form#folder-}" "$path"
      as_other sh -c "umask 0; : > '$path/Selvara_2004.window'"
        (exec setpriv --reuid="$other_uid" --regid="$(id -g selvara-other)" --init-groups "$python" -c '
import fcntl, sys, time
f = open(sys.argv[1], "r+")
fcntl.flock(f, fcntl.LOCK_EX)
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(600)' "$path/Selvara_2004.window" >"$work/held" 9>&-) &
      holders+=($!)
      wait_text "$work/held" held
      rm -f "$work/held"
      ;;
    link-elsewhere) as_other ln -s "$work/other/elsewhere" "$path" ;;
    link-victim-folder) as_other ln -s "$work/victim/own" "$path" ;;
    link-victim-file) as_other ln -s "$work/victim/own/notes" "$path" ;;
    file) as_other sh -c "umask 0; echo 'the other user file' > '$path'" ;;
    fifo) as_other mkfifo -m 666 "$path" ;;
    socket) as_other "$python" -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$path" ;;
  esac
}
forms="folder-0700 folder-0755 folder-0777 folder-1777 link-elsewhere link-victim-folder link-victim-file file fifo socket"

# What the other user's paths and the victim's own folder hold, to find any
# change the victim's copies made there.
snapshot() {
  {
    for p in "$@" "$work/other/elsewhere" "$work/victim/own"; do
      stat -c '%n %F %U %a %s %Y' "$p" 2>/dev/null
      [ -d "$p" ] && [ ! -L "$p" ] && find "$p" -mindepth 1 -printf '%p %y %u %m %s %T@\n' 2>/dev/null | sort
    done
    cat "$work/victim/own/notes"
  } 2>/dev/null
}

setups=0
guarded=0
said_off=0
# One set-up: XDG_RUNTIME_DIR, HOME, the trapped paths; expect "guard" (a
# second copy refused) or "off" (the line on standard error, both run).
try_setup() {
  local label=$1 runtime=$2 home=$3 expect=$4
  shift 4
  local trapped=("$@")
  setups=$((setups + 1))
  local a="s${setups}a" b="s${setups}b"
  local before
  before=$(snapshot "${trapped[@]}")
  if ! start_running "$a" "$runtime" "$home"; then
    fail "$label: the victim's copy did not reach its window"
    screen "$a" 2>/dev/null | sed 's/^/    | /'
    return
  fi
  launch "$b" "$runtime" "$home"
  if [ "$expect" = guard ]; then
    if refused "$b"; then guarded=$((guarded + 1)); else fail "$label: a second copy was not refused"; fi
    [ -s "$runs/$a.err" ] && fail "$label: the first copy wrote to standard error: $(cat "$runs/$a.err")"
  else
    wait_box "$b" || fail "$label: with the guard off, the second copy did not start"
    tm send-keys -t "$b" Enter
    wait_window "$b" || fail "$label: with the guard off, the second copy did not reach its window"
    stop "$b"
    local line
    line=$(grep -c "runs without the single-instance guard" "$runs/$a.err" 2>/dev/null)
    if [ "$line" = 1 ] && [ "$(wc -l <"$runs/$a.err")" = 1 ]; then
      said_off=$((said_off + 1))
    else
      fail "$label: no single clear line that the guard is off (standard error: $(cat "$runs/$a.err" 2>/dev/null))"
    fi
  fi
  stop "$a" || fail "$label: the first copy did not end"
  [ "$(cat "$runs/$a.rc" 2>/dev/null)" = 0 ] || fail "$label: the first copy ended with $(cat "$runs/$a.rc" 2>/dev/null)"
  [ "$before" = "$(snapshot "${trapped[@]}")" ] || {
    fail "$label: something changed in the other user's paths or through a link"
    diff <(echo "$before") <(snapshot "${trapped[@]}") | sed 's/^/    | /'
  }
  local stray
  stray=$(find "$work/other" "${trapped[@]}" -user selvara-victim 2>/dev/null)
  [ -z "$stray" ] && return
  fail "$label: the victim's copy made $stray"
}

reset_traps() {
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
  wait "${holders[@]}" 2>/dev/null
  holders=()
  rm -rf "$victim_tmp" "$work/other/shared" "$work/other/elsewhere"
  as_other mkdir -m 777 "$work/other/elsewhere"
  # A runtime folder everybody shares, or one the other user lends.
  if [ $((n % 2)) = 1 ]; then
    mkdir -m 1777 "$work/other/shared"
  else
    as_other mkdir -m 777 "$work/other/shared"
  fi
}

no_home=/nonexistent
n=0
for form in $forms; do
  n=$((n + 1))
  home="$work/victim/home$n"
  as_victim mkdir -m 755 "$home"

  # /tmp/selvara-<uid> taken, no runtime folder, no usable home folder: no
  # private place at all, so the guard is off and says so.
  reset_traps
  lay_trap "$form" "$victim_tmp"
  try_setup "$form at /tmp/selvara-<uid>, no home folder" - "$no_home" off "$victim_tmp"

  # The same with a home folder: the lock lives there.
  try_setup "$form at /tmp/selvara-<uid>, home folder" - "$home" guard "$victim_tmp"
  lock=$home/.cache/selvara/Selvara_2004@${host_name//[^A-Za-z0-9]/_}.window
  [ "$(stat -c '%U %F' "$lock" 2>/dev/null)" = "selvara-victim regular empty file" ] ||
    fail "$form: no lock file of the victim's at $lock"
  [ "$(stat -c '%a' "$home/.cache/selvara" 2>/dev/null)" = 700 ] || fail "$form: the home lock folder is not 0700"

  # A shared runtime folder with the trap in it, and /tmp/selvara-<uid> taken
  # too: the home folder's lock.
  lay_trap "$form" "$work/other/shared/selvara"
  try_setup "$form in a shared XDG_RUNTIME_DIR and at /tmp/selvara-<uid>, home folder" \
    "$work/other/shared" "$home" guard "$victim_tmp" "$work/other/shared/selvara"

  # A shared runtime folder with the trap, no home folder, /tmp/selvara-<uid>
  # free: the victim makes its own folder there.
  reset_traps
  lay_trap "$form" "$work/other/shared/selvara"
  try_setup "$form in a shared XDG_RUNTIME_DIR, no home folder" \
    "$work/other/shared" "$no_home" guard "$work/other/shared/selvara"
  [ "$(stat -c '%U %a' "$victim_tmp" 2>/dev/null)" = "selvara-victim 700" ] ||
    fail "$form: /tmp/selvara-<uid> was not made the victim's, mode 0700"
done
reset_traps

# A copy that had no private place takes the guard as soon as one can be had:
# the trap at /tmp/selvara-<uid> goes away while the copy runs.
lay_trap file "$victim_tmp"
setups=$((setups + 1))
if start_running late - "$no_home"; then
  rm -f "$victim_tmp"
  for _ in $(seq 250); do [ -e "$victim_tmp/Selvara_2004.window" ] && break; sleep 0.02; done
  launch late2 - "$no_home"
  if refused late2; then guarded=$((guarded + 1)); else fail "a copy that ran without the guard did not take it later"; fi
  stop late
else
  fail "a copy did not start with /tmp/selvara-<uid> taken"
fi
rm -rf "$victim_tmp"

# Where standard error is the terminal the copy draws on, the line would be
# drawn over at once: it comes, once, when the terminal is given back.
lay_trap file "$victim_tmp"
setups=$((setups + 1))
if start_running onterm - "$no_home" terminal; then
  stop onterm
  for _ in $(seq 100); do screen onterm | grep -qx ended && break; sleep "$tmux_poll"; done
  if [ "$(tm capture-pane -p -J -t onterm | grep -c "runs without the single-instance guard")" = 1 ]; then
    said_off=$((said_off + 1))
  else
    fail "the line that the guard is off is not shown once on the terminal after the end"
    tm capture-pane -p -J -t onterm | sed 's/^/    | /'
  fi
else
  fail "a copy did not start on its terminal with /tmp/selvara-<uid> taken"
fi
rm -rf "$victim_tmp"

# ---------------------------------------------------------------------------
# Races, in private runtime folders of the victim's.

groups=10
rounds=10
race_group() {
  local g=$1
  local runtime=$work/victim/run$g home=$work/victim/racehome$g
  as_victim mkdir -m 700 "$runtime" "$home"
  local r bad=0 c_refused=0 d_refused=0
  for r in $(seq "$rounds"); do
    local a="g${g}r${r}a" b="g${g}r${r}b" c="g${g}r${r}c" d="g${g}r${r}d"
    launch "$a" "$runtime" "$home"
    launch "$b" "$runtime" "$home"
    wait_box "$a" && wait_box "$b" || { echo "group $g round $r: A or B showed no Location box"; bad=1; break; }
    if [ $((r % 2)) = 0 ]; then
      tm send-keys -t "$a" Enter
      tm send-keys -t "$b" Enter
    else
      tm send-keys -t "$a" Enter
      wait_window "$a"
      tm send-keys -t "$b" Enter
    fi
    wait_window "$a" && wait_window "$b" || { echo "group $g round $r: A or B got no window"; bad=1; break; }
    launch "$c" "$runtime" "$home"
    if refused "$c"; then c_refused=$((c_refused + 1)); else echo "group $g round $r: C was not refused"; fi
    tm send-keys -t "$a" C-c
    launch "$d" "$runtime" "$home"
    if refused "$d"; then d_refused=$((d_refused + 1)); else echo "group $g round $r: D was not refused"; fi
    wait_end "$a" || echo "group $g round $r: A did not end"
    stop "$b" || echo "group $g round $r: B did not end"
    made "$d" RegisterClassA && stop "$d"
    made "$c" RegisterClassA && stop "$c"
  done
  # With every copy gone, a copy starts again.
  if [ "$bad" = 0 ]; then
    launch "g${g}again" "$runtime" "$home"
    wait_box "g${g}again" || echo "group $g: no copy started after all had ended"
    stop "g${g}again"
  fi
  echo "counts $c_refused $d_refused"
}
race_pids=()
for g in $(seq "$groups"); do
  race_group "$g" >"$work/race$g" 2>&1 &
  race_pids+=($!)
done
wait "${race_pids[@]}"
c_total=0
d_total=0
for g in $(seq "$groups"); do
  grep -v '^counts ' "$work/race$g" | while read -r line; do echo "FAIL: $line"; done
  grep -q -v '^counts ' "$work/race$g" && failures=$((failures + 1))
  read -r _ c d < <(grep '^counts ' "$work/race$g" || echo "counts 0 0")
  c_total=$((c_total + c))
  d_total=$((d_total + d))
done
total=$((groups * rounds))
[ "$c_total" = "$total" ] || fail "C refused $c_total of $total times"
[ "$d_total" = "$total" ] || fail "D refused $d_total of $total times"

echo "set-ups with another user's traps: $setups; second copy refused in $guarded, guard said off in $said_off"
echo "races: C (both running) refused $c_total/$total, D (A ending, B running) refused $d_total/$total"
if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "instance guard: all checks passed"
