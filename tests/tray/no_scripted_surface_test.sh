#!/usr/bin/env bash
# The scripted surface is for tests only: neither the tray program nor the
# desktop half's library it is built from may carry it. The name is first
# looked for in a test program that links it, so that a name spelled wrong or
# a binary without its symbol table cannot pass unseen.
#
# Usage: no_scripted_surface_test.sh SELVARA DESKTOP-LIBRARY TEST-PROGRAM
set -euo pipefail

tray_program=$1
desktop_library=$2
test_program=$3
command -v nm >/dev/null || { echo "SKIP: nm (binutils) not installed"; exit 77; }

fail() { echo "FAIL: $*" >&2; exit 1; }

name=platform::ScriptedSurface
test_symbols=$(nm -C "$test_program")
grep -q -- "$name::" <<<"$test_symbols" || fail "$test_program has no symbol $name: no symbol table to check"
for binary in "$tray_program" "$desktop_library"; do
  found=$(nm -C "$binary" 2>/dev/null | grep -- "$name" || true)
  [ -z "$found" ] || fail "$binary carries the scripted surface:"$'\n'"$found"
done
echo "no $name in $(basename "$tray_program") or $(basename "$desktop_library")"
