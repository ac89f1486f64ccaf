#!/usr/bin/env bash
# selvara-status is built from the report core and the run-time half alone:
# none of the desktop half's windows, menus, boxes, notification icon or
# pictures may be linked into it, nor the terminal or desktop libraries the
# surfaces draw with. The same names are first looked for in the tray program,
# which must carry them all, so that a name spelled wrong or a binary without
# its symbol table cannot pass unseen.
#
# Usage: links_no_desktop_test.sh SELVARA-STATUS SELVARA
set -euo pipefail

status_program=$1
tray_program=$2
command -v nm >/dev/null || { echo "SKIP: nm (binutils) not installed"; exit 77; }
command -v readelf >/dev/null || { echo "SKIP: readelf (binutils) not installed"; exit 77; }

fail() { echo "FAIL: $*" >&2; exit 1; }

# The desktop half's window, menu, box and notification-icon calls, its XPM
# reader and its table of embedded pictures.
desktop_names=(CreateWindowExA TrackPopupMenu Shell_NotifyIconA MessageBoxA ParseXpm EmbeddedPictures)

tray_symbols=$(nm -C "$tray_program")
status_symbols=$(nm -C "$status_program")

for name in "${desktop_names[@]}"; do
  grep -qw -- "platform::$name" <<<"$tray_symbols" || fail "the tray program has no symbol platform::$name"
done
grep -qw -- "selvara::ComputeStatusFast" <<<"$status_symbols" ||
  fail "$status_program has no symbol selvara::ComputeStatusFast: no symbol table to check"

for name in "${desktop_names[@]}"; do
  found=$(grep -w -- "platform::$name" <<<"$status_symbols" || true)
  [ -z "$found" ] || fail "selvara-status links the desktop half's $name:"$'\n'"$found"
done

# Nor does it need the terminal library or Qt at run time.
needed=$(readelf -d "$status_program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
  case $library in
    libncurses* | libtinfo* | libQt* | libxcb*) fail "selvara-status needs $library" ;;
  esac
done
echo "selvara-status: no desktop symbol of ${#desktop_names[@]}; needs: $(echo $needed)"
