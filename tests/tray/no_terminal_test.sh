#!/usr/bin/env bash
# Without a desktop and without a terminal nothing can be shown: the program
# says so in one line on standard error and ends with status 1, at once.
set -u
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$(mktemp -d)" timeout 10 "$program" </dev/null >/dev/null 2>"$err"
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: status $status, want 1"; cat "$err"; exit 1; }
[ "$(wc -l <"$err")" -eq 1 ] || { echo "FAIL: want one line on standard error:"; cat "$err"; exit 1; }
grep -q "no desktop and no terminal" "$err" || { echo "FAIL: unexpected message:"; cat "$err"; exit 1; }
echo "no terminal: ok"
