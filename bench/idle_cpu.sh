#!/usr/bin/env bash
# The tray idle on the terminal surface: started in tmux with no display, on
# a runtime folder of its own, its "Location" box answered, then left alone
# for SECONDS while its CPU time and its wake-ups are counted from /proc,
# over all its threads:
#   - CPU: utime + stime of /proc/PID/task/*/stat (clock ticks), and the
#     time on a CPU in nanoseconds from /proc/PID/task/*/schedstat, the finer
#     of the two;
#   - wake-ups: voluntary and involuntary context switches of
#     /proc/PID/task/*/status (each return from a wait is one switch in).
# Targets: at most 0.02 % of one core, one wake-up a second (its timer).
#
#   idle_cpu.sh [--check] SECONDS PATH-TO-selvara
#
# With --check (the CTest case) it also fails when the tray returned from
# its waits more than twice a second: a wait that no longer lasts until the
# next timer (a short poll, a curses timeout) shows there however loaded the
# machine is, since only voluntary switches are counted for it.
#
# Exit 77 (skipped) without tmux or /proc; 1 when the tray does not start or
# ends during the period, or the check fails.
set -u
check=
if [ "${1:-}" = --check ]; then
  check=yes
  shift
fi
seconds=$1
program=$2
here=$(dirname "$(realpath "$0")")
source "$here/../tests/lib/tmux_session.sh"
tmux_need || exit 77
[ -r /proc/self/schedstat ] || { echo "SKIP: no /proc/PID/schedstat here"; exit 77; }

runtime=$(mktemp -d "${TMPDIR:-/tmp}/selvara-idle-XXXXXX")
chmod 700 "$runtime"
tmux_session_start
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    tmux_send main C-c
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  tmux_session_end
  rm -rf "$runtime"
}
trap cleanup EXIT

tm new-session -d -s idle -x 110 -y 45 -n hold "sleep $((seconds + 120))"
tmux_start_shell main "XDG_RUNTIME_DIR=$runtime TZ=UTC LC_ALL=C.UTF-8" || exit 1
# Started through sh so that its pid is known; DISPLAY and WAYLAND_DISPLAY
# are not in the shell's environment, so it draws on the terminal.
tmux_send main "sh -c 'echo \$\$ >$runtime/pid; exec \"\$0\"' '$program'" Enter
tmux_wait_for main "Location" || exit 1
tmux_send main Enter
tmux_wait_for main "m or right-click" || exit 1
tmux_wait_for main "moon " || exit 1  # the tip after the first tick
pid=$(cat "$runtime/pid")

# utime+stime ticks, on-CPU nanoseconds, voluntary and involuntary switches,
# summed over the threads.
counters() {
  local t ticks=0 ns=0 vol=0 invol=0 stat rest
  for t in /proc/"$pid"/task/*; do
    stat=$(cat "$t/stat" 2>/dev/null) || continue
    rest=${stat##*) }  # the fields after the command name
    read -r -a f <<<"$rest"
    ticks=$((ticks + f[11] + f[12]))  # fields 14 and 15 of stat
    read -r run _ <"$t/schedstat"
    ns=$((ns + run))
    vol=$((vol + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")))
    invol=$((invol + $(awk '/^nonvoluntary_ctxt_switches/ { print $2 }' "$t/status")))
  done
  echo "$ticks $ns $vol $invol"
}

read -r ticks0 ns0 vol0 invol0 < <(counters)
start=$(date +%s%N)
# The measured period; the tray is checked every second to be still there.
for _ in $(seq "$seconds"); do
  sleep 1
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the tray ended during the idle period"; exit 1; }
done
read -r ticks1 ns1 vol1 invol1 < <(counters)
end=$(date +%s%N)
screen main | grep -qF "moon " || { echo "FAIL: the tray no longer shows its tip"; exit 1; }

python3 - "$check" "$(getconf CLK_TCK)" "$start" "$end" "$ticks0" "$ticks1" "$ns0" "$ns1" \
  "$vol0" "$vol1" "$invol0" "$invol1" <<'PY'
import sys
check = sys.argv[1] == "yes"
hz, start, end, t0, t1, n0, n1, v0, v1, i0, i1 = (int(a) for a in sys.argv[2:])
period = (end - start) / 1e9
ticks_pct = (t1 - t0) / hz / period * 100
run_pct = (n1 - n0) / 1e9 / period * 100
wakeups = ((v1 - v0) + (i1 - i0)) / period
print(f"idle tray, terminal surface, {period:.0f} s:")
print(f"  CPU: {run_pct:.4f} % of one core on-CPU time ({(n1 - n0) / 1e6:.1f} ms), "
      f"{ticks_pct:.4f} % by utime+stime ({t1 - t0} ticks of {1000 / hz:.0f} ms)"
      f"   target <= 0.02 %: {'met' if run_pct <= 0.02 else 'NOT MET'}")
print(f"  wake-ups: {wakeups:.2f} a second ({v1 - v0} voluntary, {i1 - i0} involuntary switches)"
      f"   target 1 a second: {'met' if wakeups <= 1.05 else 'NOT MET'}")
if check and (v1 - v0) > 2 * period:
    print(f"FAIL: {v1 - v0} returns from a wait in {period:.0f} s; the tray waits for its one-second timer")
    sys.exit(1)
PY
