#!/usr/bin/env bash
# The Debian package, built as scripts/package builds it and checked as a
# user's machine would take it: its control fields, its files, the programs
# run from a root the package is unpacked into (without touching the
# system), the desktop entries, metadata and manual pages through their
# validators, and the icons' PNG files. It starts nothing at login for every
# user: no autostart entry under /etc, and the maintainer scripts take the
# one that releases up to 0.1.0 shipped away. With SELVARA_PACKAGE_INSTALL=1
# the package is also installed with apt-get, run from PATH, removed and
# purged, and installed as an upgrade over a package of the old layout, as
# shipped and with its autostart entry changed by the administrator.
#
#   package_test.sh SOURCE_FOLDER WORK_FOLDER
#
# Exit 77 (skipped) when not root or when dpkg-deb or cpack is missing.
set -u
source_dir=$1
work=$2

[ "$(id -u)" -eq 0 ] || { echo "the package test runs as root"; exit 77; }
for tool in dpkg-deb cpack dpkg-shlibdeps objdump python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  if [ "$failures" -eq 0 ]; then echo "package: all checks passed"; exit 0; fi
  echo "package: $failures check(s) failed"
  exit 1
}

mkdir -p "$work"
scratch=$(mktemp -d "$work/run-XXXXXX")
server="selvara-package-$$"
installed_here=0
cleanup() {
  tmux -L "$server" kill-server >/dev/null 2>&1
  if [ "$installed_here" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq selvara >/dev/null 2>&1
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The package, from the script a developer runs.
if ! "$source_dir/scripts/package" "$work/build" >"$scratch/package.out" 2>"$scratch/package.log"; then
  tail -40 "$scratch/package.log"
  fail "scripts/package failed"
  finish
fi
deb=$(tail -1 "$scratch/package.out")
[ -f "$deb" ] || { fail "scripts/package printed '$deb', which is no file"; finish; }
echo "package: $deb"
version=$(sed -n 's/^project(Selvara VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "selvara" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Section)" = "utils" ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
has_dependency() { echo ", $depends," | grep -qE ", $1( \([^)]*\))?,"; }
has_dependency tzdata || fail "Depends lacks tzdata"
# Qt's Wayland plugin serves Wayland-only sessions alone: recommended.
has_dependency qt6-wayland && fail "Depends names qt6-wayland, which only a Wayland-only session needs"
[ "$(field Recommends)" = "qt6-wayland" ] || fail "Recommends is '$(field Recommends)', not qt6-wayland"
has_dependency libstdc\\+\\+6 || fail "Depends lacks libstdc++6"
has_dependency libc6 || fail "Depends lacks libc6"

# Files: what must be there, and nothing else in bin or from the tests and
# the benchmarks.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$scratch/files"
for path in /usr/bin/selvara /usr/bin/selvara-status /usr/bin/selvara-autostart /usr/share/selvara/Selvara.hlp \
            /usr/share/applications/org.selvara.Selvara.desktop \
            /usr/share/metainfo/org.selvara.Selvara.metainfo.xml \
            /usr/share/man/man1/selvara.1.gz /usr/share/man/man1/selvara-status.1.gz \
            /usr/share/man/man1/selvara-autostart.1.gz \
            /usr/share/doc/selvara/copyright /usr/share/doc/selvara/changelog.gz \
            /usr/share/selvara/vectors.json /usr/share/doc/selvara/vectors.md.gz; do
  grep -qxF "$path" "$scratch/files" || fail "the package lacks $path"
done
# The measured accuracy, which the guide and the manual pages point to.
grep -qxF /usr/share/doc/selvara/accuracy.md "$scratch/files" || fail "the package lacks /usr/share/doc/selvara/accuracy.md"
icon_sizes="16 22 24 32 48 64 128 256"
for n in $icon_sizes; do
  grep -qxF "/usr/share/icons/hicolor/${n}x${n}/apps/selvara.png" "$scratch/files" || fail "the package lacks the ${n}x${n} icon"
done
grep -qxF "/usr/share/icons/hicolor/scalable/apps/selvara.svg" "$scratch/files" || fail "the package lacks the scalable icon"
bins=$(grep '^/usr/bin/.' "$scratch/files" | LC_ALL=C sort | tr '\n' ' ')
[ "$bins" = "/usr/bin/selvara /usr/bin/selvara-autostart /usr/bin/selvara-status " ] || fail "bin holds $bins"
grep -iE 'test|bench|demo|gtest|gmock|\.a$|\.h$|cmake' "$scratch/files" | sed 's/^/    unexpected: /' | grep . && fail "the package holds files of the build or the tests"
grep -vE '^/usr/' "$scratch/files" | grep -v '^/$' | sed 's/^/    outside \/usr: /' | grep . && fail "the package puts files outside /usr"
grep -q '/autostart/' "$scratch/files" && fail "the package holds an autostart entry, which would start Selvara for every user"

# No configuration files; the three scripts in which dpkg-maintscript-helper
# takes the old autostart entry away, each valid sh.
dpkg-deb -e "$deb" "$scratch/control"
[ -s "$scratch/control/conffiles" ] && fail "the package lists configuration files: $(cat "$scratch/control/conffiles")"
for script in preinst postinst postrm; do
  file="$scratch/control/$script"
  if [ ! -x "$file" ]; then fail "the package has no executable $script"; continue; fi
  sh -n "$file" || fail "$script is not valid sh"
  grep -qxF 'dpkg-maintscript-helper rm_conffile /etc/xdg/autostart/selvara.desktop 0.2.0~ selvara -- "$@"' "$file" ||
    fail "$script does not take the old autostart entry away"
done

# Unpacked into a root of its own: every library a program links to
# directly comes from a package the Depends line names.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for program in "$root/usr/bin/selvara" "$root/usr/bin/selvara-status" "$root/usr/bin/selvara-autostart"; do
  env -u LD_LIBRARY_PATH ldd "$program" >"$scratch/ldd" || fail "ldd cannot read $(basename "$program")"
  while read -r needed; do
    library=$(sed -n "s|^[[:space:]]*$needed => \(/[^ ]*\) .*|\1|p" "$scratch/ldd")
    # The dynamic loader, needed by name, is listed by its path alone.
    [ -n "$library" ] || library=$(sed -n "s|^[[:space:]]*\(/[^ ]*/$needed\) (.*|\1|p" "$scratch/ldd")
    [ -n "$library" ] || { fail "$(basename "$program") needs $needed, which is not found"; continue; }
    owner=""
    for candidate in "$library" "${library#/usr}" "/usr$library"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | grep -v "^diversion by " | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then fail "no package holds $library, which $(basename "$program") needs"
    elif ! has_dependency "$(printf '%s' "$owner" | sed 's/[+.]/\\&/g')"; then
      fail "$(basename "$program") needs $library of $owner, which Depends does not name"
    fi
  done < <(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
done

run_unpacked() { env -u LD_LIBRARY_PATH PATH="$root/usr/bin:/usr/bin:/bin" TZ=UTC LC_ALL=C.UTF-8 "$@"; }
got=$(run_unpacked selvara-status --version)
[ "$got" = "selvara-status $version" ] || fail "selvara-status --version printed '$got'"
# check_json WHAT COMMAND...: the command's output parses as JSON.
check_json() {
  local what=$1; shift
  "$@" >"$scratch/out.json" || fail "$what: exit status $?"
  python3 -m json.tool "$scratch/out.json" >/dev/null || fail "$what: the output is not JSON"
}
check_json "unpacked --json" run_unpacked selvara-status --json
got=$(run_unpacked selvara --version)
[ "$got" = "selvara $version" ] || fail "selvara --version printed '$got'"
# The packaged selvara-autostart writes a user's entry that validates.
run_unpacked env XDG_CONFIG_HOME="$scratch/config" selvara-autostart Home 59.91 -10.75 >/dev/null ||
  fail "the unpacked selvara-autostart failed"
user_entry="$scratch/config/autostart/org.selvara.Selvara.desktop"
grep -qxF 'Exec=selvara "Home" "59.91" "-10.75"' "$user_entry" 2>/dev/null || fail "the unpacked selvara-autostart wrote no entry for Home"
got=$(run_unpacked selvara-status --json --at 2004-12-21T00:00Z Home 59.91 -10.75 |
      python3 -c 'import json,sys; r=json.load(sys.stdin); print(r["location"], len(r["lines"]), r["icon"])')
[ "$got" = "Home 59.91N 10.75E 13 13" ] || fail "unpacked --json --at: got '$got', want 'Home 59.91N 10.75E 13 13'"

# The status vectors the package ships are those of the source tree, their
# description reads, and the packaged selvara-status gives every report in
# them.
cmp -s "$root/usr/share/selvara/vectors.json" "$source_dir/docs/vectors.json" ||
  fail "the packaged vectors.json is not docs/vectors.json"
zcat "$root/usr/share/doc/selvara/vectors.md.gz" | cmp -s - "$source_dir/docs/vectors.md" ||
  fail "the packaged vectors.md.gz is not docs/vectors.md"
env -u LD_LIBRARY_PATH python3 "$source_dir/tests/package/check_vectors.py" "$root/usr/bin/selvara-status" \
    "$root/usr/share/selvara/vectors.json" >"$scratch/vectors.out" 2>&1 ||
  { tail -20 "$scratch/vectors.out"; fail "the packaged selvara-status differs from the packaged vectors"; }
tail -1 "$scratch/vectors.out"

# The tray program in a terminal finds its user guide in ../share/selvara
# beside its bin folder, where the package puts it.
if command -v tmux >/dev/null 2>&1 && [ ! -e /usr/share/selvara/Selvara.hlp ] && [ ! -e /usr/local/share/selvara/Selvara.hlp ]; then
  tm() { tmux -L "$server" "$@"; }
  wait_for() {
    for _ in $(seq 100); do
      tm capture-pane -p -t tray | grep -qF -- "$1" && return 0
      sleep 0.1
    done
    fail "'$1' did not appear on the tray program's screen"
    tm capture-pane -p -t tray | grep -v '^[[:space:]]*$' | sed 's/^/    | /'
    return 1
  }
  runtime="$scratch/runtime"
  mkdir -m 700 "$runtime"
  tm new-session -d -s idle -x 100 -y 40 "sleep 600"
  term=$(tm show-options -gv default-terminal)
  tm new-window -d -n tray \
    "env -i HOME=${HOME:-/tmp} PATH=$root/usr/bin:/usr/bin:/bin TERM=$term XDG_RUNTIME_DIR=$runtime TZ=UTC LC_ALL=C.UTF-8 SELVARA_SURFACE=terminal selvara; echo \"ended with \$?\"; sleep 600"
  if wait_for "Location"; then
    tm send-keys -t tray Enter
    wait_for "%" && tm send-keys -t tray m &&
      wait_for "About..." && tm send-keys -t tray End Up Up Enter &&
      wait_for "CONTENTS" && tm send-keys -t tray q C-c &&
      wait_for "ended with 0"
  fi
  tm kill-server >/dev/null 2>&1
else
  echo "note: the tray program's user guide not checked (no tmux, or a guide is installed on this machine)"
fi

# lintian, as pedantic as it gets: every error or warning it gives must be
# one that docs/packaging.md explains (a table of `tag` rows under "Lintian
# tags that stay"); the other tags it gives are shown. A row whose tag is
# followed by a release's code name, as `tag` (trixie), is given on that
# release alone, and is missed only there.
if command -v lintian >/dev/null 2>&1; then
  tag_rows=$(sed -n '/^## Lintian tags that stay/,/^## /p' "$source_dir/docs/packaging.md")
  explained=$(sed -n 's/^| `\([a-z0-9.+-]*\)`.*/\1/p' <<<"$tag_rows")
  this_release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
  expected=$(sed -n -e "s/^| \`\([a-z0-9.+-]*\)\` ($this_release) |.*/\1/p" -e 's/^| `\([a-z0-9.+-]*\)` |.*/\1/p' <<<"$tag_rows")
  lintian --pedantic --display-info --display-experimental --fail-on none "$deb" >"$scratch/lintian.out" 2>&1 ||
    fail "lintian could not check the package (status $?)"
  grep -v 'root privileges is not recommended' "$scratch/lintian.out" | sed 's/^/    lintian: /'
  while read -r tag; do
    grep -qxF "$tag" <<<"$explained" || fail "lintian: $tag is not explained in docs/packaging.md"
  done < <(sed -n 's/^[EW]: selvara[^:]*: \([^ ]*\).*/\1/p' "$scratch/lintian.out" | sort -u)
  for tag in $expected; do
    grep -qE "^[EWIPX]: selvara[^:]*: $tag( |\$)" "$scratch/lintian.out" ||
      fail "docs/packaging.md explains $tag, which lintian no longer gives: take it out"
  done
else
  echo "note: lintian is not installed"
fi

# The validators, where they are installed: not even a hint (such as more
# than one main category) on the entries.
if command -v desktop-file-validate >/dev/null 2>&1; then
  for entry in "$root/usr/share/applications/org.selvara.Selvara.desktop" "$user_entry"; do
    out=$(desktop-file-validate "$entry" 2>&1); rc=$?
    [ -n "$out" ] && echo "$out"
    { [ $rc -eq 0 ] && [ -z "$out" ]; } || fail "desktop-file-validate finds fault with $(basename "$entry")"
  done
else
  echo "note: desktop-file-validate is not installed"
fi
grep -qx 'Icon=selvara' "$root/usr/share/applications/org.selvara.Selvara.desktop" || fail "the desktop entry does not name the icon selvara"
metainfo="$root/usr/share/metainfo/org.selvara.Selvara.metainfo.xml"
if command -v appstreamcli >/dev/null 2>&1; then
  # Selvara has no home page to name: AppStream 1.0 warns of the missing
  # homepage link (older releases do not look for one); any other warning or
  # error fails.
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1); rc=$?
  echo "$out"
  if [ $rc -ne 0 ]; then
    issues=$(echo "$out" | grep -E '^[EW]: ' | grep -v ': url-homepage-missing$')
    { [ -z "$issues" ] && echo "$out" | grep -qE '^W: .*: url-homepage-missing$'; } || fail "appstreamcli rejects the metainfo"
  fi
else
  echo "note: appstreamcli is not installed"
fi
# The check's status is taken after its text ends (a "||" on the first line
# would take the text's first line for its alternative).
if ! python3 - "$metainfo" "$version" "$root/usr/share/applications/org.selvara.Selvara.desktop" <<'EOF'; then
import sys, xml.etree.ElementTree as ET
component = ET.parse(sys.argv[1]).getroot()
want = sys.argv[2]
checks = {
    "id": component.findtext("id") == "org.selvara.Selvara",
    "launchable": component.findtext("launchable") == "org.selvara.Selvara.desktop",
    "binaries": sorted(b.text for b in component.iter("binary")) == ["selvara", "selvara-autostart", "selvara-status"],
    "newest release is " + want: component.find("releases/release").get("version") == want,
}
# The categories are the desktop entry's, one of them a main category.
entry = open(sys.argv[3], encoding="utf-8").read()
desktop = [c for line in entry.splitlines() if line.startswith("Categories=") for c in line[11:].split(";") if c]
appstream = [c.text for c in component.iter("category")]
main = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics", "Network", "Office",
        "Science", "Settings", "System", "Utility"}
checks["the categories " + str(appstream) + " are the desktop entry's " + str(desktop)] = appstream == desktop
checks["one main category in " + str(desktop)] = len([c for c in desktop if c in main]) == 1
for name, ok in checks.items():
    if not ok:
        print("metainfo:", name, "does not hold")
sys.exit(0 if all(checks.values()) else 1)
EOF
  fail "the metainfo does not match the package"
fi
zcat "$root/usr/share/doc/selvara/changelog.gz" | head -1 | grep -qF "selvara ($version) " ||
  fail "the changelog's newest entry is not $version"
for page in selvara selvara-status selvara-autostart; do
  file="$root/usr/share/man/man1/$page.1.gz"
  zcat "$file" | grep -q "^\.TH .* \"Selvara $version\"" || fail "$page.1 does not name version $version"
  if command -v groff >/dev/null 2>&1; then
    out=$(zcat "$file" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$out" ] || { echo "$out"; fail "groff warns on $page.1"; }
  fi
done

# The icons: PNG files of the size their folder names, with whole chunks,
# and no colours beyond the two of the picture and transparency; each a
# round disc drawn at its size, its left half lit, the 32 pixel one the
# program's MAINICON picture and the 16 pixel one the disc of the phase
# icons (the last quarter, PHASE22); and the scalable icon well-formed, in
# the picture's colours.
python3 - "$root/usr/share/icons/hicolor" "$source_dir/resources" $icon_sizes <<'EOF' || fail "an icon file is not as it should be"
import math, re, struct, sys, zlib
import xml.etree.ElementTree as ET
folder, pictures, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
bad = 0

def read_xpm(name):
    """Rows of (r, g, b) or None (transparent) of resources/NAME.xpm."""
    strings = re.findall(r'"([^"]*)"', open(f"{pictures}/{name}.xpm").read())
    width, height, count = (int(v) for v in strings[0].split()[:3])
    colours = {}
    for entry in strings[1:1 + count]:
        value = entry[1:].split()[-1]
        colours[entry[0]] = None if value.lower() == "none" else bytes.fromhex(value[1:])
    return [[colours[ch] for ch in row] for row in strings[1 + count:1 + count + height]]

main_icon = read_xpm("MAINICON")
want_colours = {c for row in main_icon for c in row if c is not None}
expected = {32: main_icon, 16: read_xpm("PHASE22")}

for n in sizes:
    path = f"{folder}/{n}x{n}/apps/selvara.png"
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            print(path, "bad CRC in", kind); bad += 1
        chunks.setdefault(kind, []).append(body)
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][0][:10])
    if (width, height, depth, colour) != (n, n, 8, 3):
        print(path, "is", width, "x", height, "depth", depth, "colour type", colour); bad += 1; continue
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    rows = [raw[y * (n + 1):(y + 1) * (n + 1)] for y in range(n)]
    if len(raw) != n * (n + 1) or any(r[0] != 0 for r in rows):
        print(path, "has rows of the wrong length or filter"); bad += 1; continue
    palette, alpha = chunks[b"PLTE"][0], chunks[b"tRNS"][0]
    used = {(palette[3 * i:3 * i + 3], alpha[i] if i < len(alpha) else 255) for r in rows for i in r[1:]}
    opaque = {c for c, a in used if a == 255}
    clear = [a for c, a in used if a == 0]
    if len(opaque) != 2 or not clear or len(used) != 3:
        print(path, "uses", sorted(used)); bad += 1; continue
    if opaque != want_colours:
        print(path, "has the colours", sorted(c.hex() for c in opaque), "not MAINICON's"); bad += 1
    picture = [[palette[3 * i:3 * i + 3] if (alpha[i] if i < len(alpha) else 255) else None for i in r[1:]]
               for r in rows]
    if n in expected and picture != expected[n]:
        print(path, "is not the", n, "pixel picture it should be"); bad += 1
    # Round: the same under a quarter turn; as wide as 30/32 of the side
    # give or take the margin's rounding; its area that of its circle.
    opaque_at = [[p is not None for p in r] for r in picture]
    if opaque_at != [list(r) for r in zip(*opaque_at[::-1])]:
        print(path, "is not the same under a quarter turn"); bad += 1
    across = max(sum(r) for r in opaque_at)
    if abs(across - n * 30 / 32) > 1.5:
        print(path, "has a disc", across, "pixels across"); bad += 1
    area = sum(map(sum, opaque_at))
    if abs(area - math.pi * (across / 2) ** 2) > math.pi * across / 2:  # half a pixel round the edge
        print(path, "has a disc of", area, "pixels,", across, "across"); bad += 1
    # The left half lit, the right half dark: one colour each side of the
    # middle, the left one the lit (lighter) one.
    left = {p for r in picture for p in r[:n // 2] if p is not None}
    right = {p for r in picture for p in r[n // 2:] if p is not None}
    if len(left) != 1 or len(right) != 1 or sum(min(left)) <= sum(min(right)):
        print(path, "is not lit on the left half"); bad += 1

svg = f"{folder}/scalable/apps/selvara.svg"
try:
    root = ET.parse(svg).getroot()
except (OSError, ET.ParseError) as error:
    print(svg, "does not read as XML:", error); sys.exit(1)
if root.tag != "{http://www.w3.org/2000/svg}svg":
    print(svg, "is no SVG drawing but", root.tag); bad += 1
fills = {bytes.fromhex(e.get("fill")[1:]) for e in root.iter() if (e.get("fill") or "").startswith("#")}
if fills != want_colours:
    print(svg, "is drawn in", sorted(f.hex() for f in fills), "not in MAINICON's colours"); bad += 1
sys.exit(1 if bad else 0)
EOF
# The scalable icon drawn at 32 pixels by a real SVG renderer covers
# MAINICON's disc: opaque pixels of the picture are drawn, transparent ones
# not wholly, and those inside the edge (wholly covered, and so are their
# four neighbours) are the picture's colour.
if command -v rsvg-convert >/dev/null 2>&1 && command -v convert >/dev/null 2>&1; then
  rsvg-convert -w 32 -h 32 "$root/usr/share/icons/hicolor/scalable/apps/selvara.svg" -o "$scratch/svg32.png" &&
    convert "$scratch/svg32.png" -depth 8 "rgba:$scratch/svg32.rgba" || fail "rsvg-convert cannot draw the scalable icon"
  python3 - "$scratch/svg32.rgba" "$source_dir/resources/MAINICON.xpm" <<'EOF' || fail "the scalable icon does not draw as MAINICON"
import re, sys
raw = open(sys.argv[1], "rb").read()
strings = re.findall(r'"([^"]*)"', open(sys.argv[2]).read())
count = int(strings[0].split()[2])
colours = {e[0]: (None if e.split()[-1].lower() == "none" else bytes.fromhex(e.split()[-1][1:])) for e in strings[1:1 + count]}
rows = strings[1 + count:1 + count + 32]
def pixel(x, y):
    return raw[4 * (32 * y + x):4 * (32 * y + x) + 4] if 0 <= x < 32 and 0 <= y < 32 else bytes(4)
wrong = []
for y in range(32):
    for x in range(32):
        r, g, b, a = pixel(x, y)
        want = colours[rows[y][x]]
        inside = all(pixel(x + dx, y + dy)[3] == 255 for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)))
        if (want is None and a == 255) or (want is not None and a == 0) or (inside and bytes((r, g, b)) != want):
            wrong.append((x, y, bytes((r, g, b, a)).hex()))
if len(raw) != 32 * 32 * 4 or wrong:
    print("scalable icon at 32 pixels:", len(raw), "bytes; differs at", wrong[:8])
    sys.exit(1)
EOF
else
  echo "note: rsvg-convert is not installed; the scalable icon is not drawn"
fi

# On the machine itself, only when asked: apt-get installs the package with
# its dependencies, the programs run from PATH, and the package is removed
# and purged; then it is installed over a package of the old layout, whose
# login entry for every user must go on the upgrade.
old_entry=/etc/xdg/autostart/selvara.desktop
apt_q() {
  DEBIAN_FRONTEND=noninteractive apt-get "$@" -y -qq >"$scratch/apt.log" 2>&1 && return 0
  tail -20 "$scratch/apt.log"
  return 1
}
# The old layout: the package as releases up to 0.1.0 shipped it, reduced
# to what matters here, its autostart entry as a configuration file.
make_old_package() {
  local tree="$scratch/old"
  rm -rf "$tree"
  mkdir -p "$tree/DEBIAN" "$tree/etc/xdg/autostart"
  printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Selvara' \
    'Comment=Show the phase of the Moon in the notification area' 'Exec=selvara' 'TryExec=selvara' \
    'Icon=selvara' 'Terminal=false' 'StartupNotify=false' 'NoDisplay=true' 'X-GNOME-Autostart-enabled=true' \
    'X-KDE-autostart-after=panel' 'X-LXQt-Need-Tray=true' >"$tree/etc/xdg/autostart/selvara.desktop"
  echo "$old_entry" >"$tree/DEBIAN/conffiles"
  printf '%s\n' 'Package: selvara' 'Version: 0.1.0' "Architecture: $(dpkg --print-architecture)" \
    'Maintainer: The Selvara developers <selvara@users.noreply.invalid>' 'Section: utils' 'Priority: optional' \
    'Description: phase of the Moon in the notification area (old layout)' >"$tree/DEBIAN/control"
  dpkg-deb --root-owner-group --build "$tree" "$scratch/selvara_0.1.0.deb" >/dev/null
}
# upgrade_from_old CHANGED: the old package installed, its entry changed by
# the administrator when CHANGED is 1, then the new one installed over it,
# removed and purged.
upgrade_from_old() {
  local changed=$1 what="the upgrade over the old layout" bak="$old_entry.dpkg-bak"
  [ "$changed" -eq 1 ] && what="$what with a changed entry"
  DEBIAN_FRONTEND=noninteractive dpkg -i "$scratch/selvara_0.1.0.deb" >"$scratch/dpkg.log" 2>&1 ||
    { tail -20 "$scratch/dpkg.log"; fail "$what: dpkg -i of the old package failed"; return; }
  installed_here=1
  [ -f "$old_entry" ] || { fail "$what: the old package put no $old_entry"; return; }
  [ "$changed" -eq 1 ] && echo "X-Changed-By-The-Administrator=true" >>"$old_entry"
  apt_q install "$deb" || { fail "$what: apt-get install failed"; return; }
  [ "$(dpkg-query -W -f='${Version}' selvara)" = "$version" ] || fail "$what: selvara $version is not installed"
  [ -e "$old_entry" ] && fail "$what: $old_entry is still there, so Selvara starts for every user"
  dpkg-query -W -f='${Conffiles}' selvara | grep -q autostart && fail "$what: dpkg still lists the autostart entry"
  if [ "$changed" -eq 1 ]; then
    grep -q X-Changed-By-The-Administrator "$bak" 2>/dev/null || fail "$what: the administrator's entry is not kept as $bak"
  else
    [ -e "$bak" ] && fail "$what: an unchanged entry was kept as $bak"
  fi
  compgen -G "$old_entry.dpkg-*" | grep -v 'dpkg-bak$' | sed 's/^/    left: /' | grep . &&
    fail "$what: dpkg-maintscript-helper left files behind"
  apt_q remove selvara || fail "$what: apt-get remove failed"
  apt_q purge selvara || fail "$what: apt-get purge failed"
  installed_here=0
  [ -e "$bak" ] && fail "$what: purge left $bak"
  echo "package: $what checked"
}

if [ "${SELVARA_PACKAGE_INSTALL:-0}" = "1" ]; then
  if dpkg-query -W -f='${Status}' selvara 2>/dev/null | grep -q 'install ok installed'; then
    fail "selvara is already installed on this machine; the install check leaves it alone"
  elif ls "$old_entry"* >/dev/null 2>&1; then
    fail "$old_entry (or a kept copy of it) is on this machine already; the install check leaves it alone"
  elif ! apt_q install "$deb"; then
    fail "apt-get install $deb failed"
  else
    installed_here=1
    echo "package: installed with apt-get"
    hash -r
    if command -v man >/dev/null 2>&1; then
      for page in selvara-status selvara-autostart; do
        man -w "$page" >/dev/null 2>&1 || fail "man does not find the installed $page page"
      done
    fi
    for program in selvara-status selvara-autostart; do
      [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program on PATH"
      got=$(env -u LD_LIBRARY_PATH "$program" --version)
      [ "$got" = "$program $version" ] || fail "installed $program --version printed '$got'"
    done
    [ -e "$old_entry" ] && fail "the installed package starts Selvara at login for every user ($old_entry)"
    check_json "installed --json" env -u LD_LIBRARY_PATH selvara-status --json
    if apt_q remove selvara; then
      [ ! -e /usr/bin/selvara-status ] || fail "apt-get remove left /usr/bin/selvara-status"
      [ ! -e /usr/bin/selvara-autostart ] || fail "apt-get remove left /usr/bin/selvara-autostart"
    else
      fail "apt-get remove selvara failed"
    fi
    apt_q purge selvara || fail "apt-get purge selvara failed"
    installed_here=0
    make_old_package
    upgrade_from_old 0
    upgrade_from_old 1
    ls "$old_entry"* >/dev/null 2>&1 && fail "the machine is not as it was: $(ls "$old_entry"*)"
  fi
fi

finish
