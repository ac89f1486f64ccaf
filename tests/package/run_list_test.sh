#!/usr/bin/env bash
# What scripts/run installs is what building and running need: its packages
# (scripts/setup --list run), with everything they depend on as apt resolves
# it from this machine's package lists, hold no package of the test set and
# no desktop shell, panel, status bar, compositor, virtual display or
# Node.js. Two packages of the test set come in all the same, as
# dependencies of the build's own: binutils (of g++) and python3 (of
# GLib's development tools, which Qt's development files pull in).
#
#   run_list_test.sh SOURCE_FOLDER
#
# Exit 77 (skipped) without apt-cache or package lists.
set -u
setup="$1/scripts/setup"
command -v apt-cache >/dev/null 2>&1 || { echo "apt-cache is not installed"; exit 77; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mapfile -t run < <("$setup" --list run)
mapfile -t test_set < <("$setup" --list test)
[ ${#run[@]} -gt 0 ] || { echo "FAIL: scripts/setup --list run printed nothing"; exit 1; }

# The packages apt would install for the run list, alternatives included
# (so more than it picks): every Depends and Pre-Depends, recursively.
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
            --no-enhances "${run[@]}" 2>/dev/null | grep -v '^[[:space:]<]' | sort -u)
[ "$(wc -l <<<"$closure")" -gt ${#run[@]} ] || { echo "apt-cache resolves no dependencies (no package lists?)"; exit 77; }

shared="binutils python3"
for p in "${test_set[@]}"; do
  printf '%s\n' "${run[@]}" | grep -qxF "$p" && continue
  case " $shared " in *" $p "*) continue ;; esac
  grep -qxF "$p" <<<"$closure" && fail "the run install pulls in $p of the test set"
done
# Whatever the lists say, none of these may come with the run install.
forbidden='^(plasma-.*|kwin-.*|gnome-shell.*|mutter|xfce4-.*|xfconf|xfdesktop4|lxqt-.*|sway|swaybg|waybar|weston|polybar|i3blocks|i3-wm|conky.*|xvfb|xserver-xorg-core|trayer|nodejs|npm|libnode[0-9]*|tmux|lintian|libgtest-dev|libbenchmark-dev|hyperfine)$'
grep -E "$forbidden" <<<"$closure" | sed 's/^/    /' | grep . && fail "the run install pulls in the packages above"

echo "run list: ${#run[@]} packages, $(wc -l <<<"$closure") with their dependencies and alternatives"
if [ "$failures" -ne 0 ]; then echo "run list: $failures check(s) failed"; exit 1; fi
echo "run list: all checks passed"
