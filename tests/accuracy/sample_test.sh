#!/usr/bin/env bash
# Runs scripts/accuracy on a small sample against the built selvara-status:
# it must finish, and its document must hold every row of every table, with
# every phase instant and percentage of each band matched by the ephemeris.
# Its figures are not judged here. A program whose output is no report must
# make it fail, not write a table.
#   sample_test.sh SOURCE_DIR SELVARA_STATUS MODULES_DIR
set -euo pipefail
src=$1 status=$2 modules=$3

for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
doc="$tmp/accuracy.md"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$src/scripts/accuracy" --cases 20 --seed 7 --jobs 4 --status "$status" --modules "$modules" --out "$doc" \
  >"$tmp/out" 2>&1 || { rc=$?; cat "$tmp/out" >&2; fail "scripts/accuracy ended with status $rc"; }
[ -s "$doc" ] || fail "no document written"
grep -qE 'NaN|undefined|Infinity' "$doc" && fail "the document holds a number that is none: $(grep -m1 -E 'NaN|undefined|Infinity' "$doc")"

# One table of figures and one of counts per band, with these cases in it.
declare -A band_cases=([low]=7 [sub]=7 [polar]=6)
titles=('|latitude| ≤ 60°' '60° < |latitude| ≤ 66.5°' '|latitude| > 66.5° (polar)')
keys=(low sub polar)
phases=('Last new moon' 'First quarter' 'Full moon' 'Last quarter' 'Next new moon')
events=('Moon rise' 'Moon transit' 'Moon set' 'Sun rise' 'Sun transit' 'Sun set')
for i in 0 1 2; do
  n=${band_cases[${keys[$i]}]}
  section=$(awk -v h="## ${titles[$i]}: $n cases" '$0 == h {on = 1; next} on && /^## / {exit} on' "$doc")
  [ -n "$section" ] || fail "no section '${titles[$i]}: $n cases'"
  for row in "${phases[@]}" 'Illuminated percentage'; do
    # The figures row: every case of the band matched.
    grep -qE "^\| $row \| $n \| [^|]+ \| [^|]+ \| [^|]+ \|$" <<<"$section" ||
      fail "${titles[$i]}: row '$row' missing or not matched in all $n cases"
  done
  for row in "${events[@]}"; do
    grep -qE "^\| $row \| [0-9]+ \| [^|]+ \| [^|]+ \| [^|]+ \|$" <<<"$section" || fail "${titles[$i]}: row '$row' missing"
  done
  for row in "${phases[@]}" "${events[@]}"; do
    # The counts row: the four counts add up to the band's cases.
    line=$(grep -E "^\| $row \| [0-9]+ \| [0-9]+ \| [0-9]+ \| [0-9]+ \|$" <<<"$section") ||
      fail "${titles[$i]}: counts row '$row' missing"
    sum=$(awk -F'|' '{print $3 + $4 + $5 + $6}' <<<"$line")
    [ "$sum" -eq "$n" ] || fail "${titles[$i]}: counts of '$row' add up to $sum, not $n"
  done
done

# The short table that the README, the help and the manual pages quote.
for row in 'Phase instants' 'Sun rise and set' 'Sun transit' 'Moon transit' 'Moon rise' 'Moon set' 'Percentage (points)'; do
  grep -qE "^\| ${row//[()]/.} \|( [^|]+ \|){5}$" "$doc" || fail "short table: row '$row' missing"
done

# A program that prints no report: the script fails and says why.
if "$src/scripts/accuracy" --cases 3 --jobs 1 --status /bin/true --modules "$modules" --out "$tmp/bad.md" \
    >"$tmp/bad" 2>&1; then
  fail "scripts/accuracy passed with a program that prints nothing"
fi
grep -q 'printed no JSON' "$tmp/bad" || { cat "$tmp/bad" >&2; fail "no reason given for the bad program"; }
[ ! -e "$tmp/bad.md" ] || fail "a document was written from a bad program"
echo "accuracy sample: 20 cases, every row present"
