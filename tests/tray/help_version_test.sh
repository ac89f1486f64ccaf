#!/usr/bin/env bash
# selvara --help and selvara --version, each as the only argument, print to
# standard output and end with status 0 at once: no surface is needed (no
# display, no terminal), no box is shown and the single-instance guard is
# not touched (the runtime folder stays empty). Any other list of arguments
# is a place as always: with neither a desktop nor a terminal those end
# with the one line that says so, and in a real terminal (tmux) the
# "Location" box shows them as the place.
#
#   help_version_test.sh PATH-TO-selvara VERSION
set -u
program=$1
version=$2
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d /tmp/selvara-help-XXXXXX)
chmod 700 "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ARGS...: the program with no display and no terminal, a runtime
# folder of its own; leaves out, err, status and runtime.
run() {
  runtime=$(mktemp -d "$scratch/runtime-XXXXXX")
  env -u DISPLAY -u WAYLAND_DISPLAY -u SELVARA_SURFACE XDG_RUNTIME_DIR="$runtime" LC_ALL=C.UTF-8 \
    timeout 10 "$program" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
}

run --help
[ "$status" -eq 0 ] || fail "--help: status $status, want 0"
[ -s "$scratch/err" ] && { fail "--help wrote to standard error:"; cat "$scratch/err"; }
[ -z "$(ls -A "$runtime")" ] || fail "--help left files in the runtime folder: $(ls -A "$runtime")"
head -1 "$scratch/out" | grep -qF "Usage: selvara [NAME... LATITUDE LONGITUDE]" || fail "--help does not start with the usage line"
for text in "--version" "Harlsend 55.03N 1.25W" "WEST positive" "decimal separator" \
            "SELVARA_SURFACE=desktop" "SELVARA_SURFACE=terminal" "selvara-status" "selvara-autostart" "Location"; do
  grep -qF -- "$text" "$scratch/out" || fail "--help does not mention '$text'"
done
[ "$(awk 'length > 80' "$scratch/out" | wc -l)" -eq 0 ] || fail "--help has lines wider than 80 columns"

run --version
[ "$status" -eq 0 ] || fail "--version: status $status, want 0"
[ "$(cat "$scratch/out")" = "selvara $version" ] || fail "--version printed '$(cat "$scratch/out")', want 'selvara $version'"
[ -s "$scratch/err" ] && fail "--version wrote to standard error"
[ -z "$(ls -A "$runtime")" ] || fail "--version left files in the runtime folder"

# A full standard output is an error of its own, not a success.
if [ -w /dev/full ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program" --help </dev/null >/dev/full 2>"$scratch/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--help to a full output: status $status, want 1"
  grep -qF "cannot write" "$scratch/err" || fail "--help to a full output says nothing"
fi

# Everything else is a place and goes on to the start of the tray program.
place_lists=("--helpx" "-h" "help" "--help --version" "--help 1 2" "--version Old Harbour 40.71 74.01" "--Help")
for list in "${place_lists[@]}"; do
  read -r -a words <<<"$list"
  run "${words[@]}"
  if [ "$status" -ne 1 ] || ! grep -qF "no desktop and no terminal" "$scratch/err"; then
    fail "selvara $list: status $status, want the tray's start (status 1, no desktop and no terminal)"
    sed 's/^/    out: /' "$scratch/out"; sed 's/^/    err: /' "$scratch/err"
  fi
  [ -s "$scratch/out" ] && fail "selvara $list printed to standard output"
done

# In a terminal, such words are the place the Location box shows.
source "$here/../lib/tmux_session.sh"
if tmux_need; then
  tmux_session_start
  trap 'tmux_session_end; rm -rf "$scratch"' EXIT
  tm new-session -d -s help -x 100 -y 30 -n idle "sleep 600"
  term=$(tm show-options -gv default-terminal)
  cases=("--help 1 2|--help 1N 2W" "--helpx|Harlsend 55.03N 1.25W" "--version Old Harbour 40.71 -74.01|--version Old Harbour 40.71N 74.01E")
  n=0
  for entry in "${cases[@]}"; do
    n=$((n + 1))
    runtime=$(mktemp -d "$scratch/runtime-XXXXXX")
    tm new-window -d -n "case$n" "env -i PATH=/usr/bin:/bin TERM=$term XDG_RUNTIME_DIR=$runtime TZ=UTC LC_ALL=C.UTF-8 SELVARA_SURFACE=terminal '$program' ${entry%%|*}; sleep 600"
    tmux_wait_for "case$n" "Location" && tmux_wait_for "case$n" "${entry#*|}" ||
      fail "selvara ${entry%%|*}: the Location box does not show '${entry#*|}'"
  done
else
  trap 'rm -rf "$scratch"' EXIT
fi

if [ "$failures" -eq 0 ]; then echo "help and version: ok"; exit 0; fi
echo "help and version: $failures check(s) failed"
exit 1
