#!/usr/bin/python3
"""Checks the icon an X window carries (_NET_WM_ICON, read with xprop)
against a picture: every size offered must be the picture scaled by
nearest neighbour (each pixel the source pixel under its centre), clear
pixels clear.

    window_icon.py WINDOW-ID XPM

Prints the sizes found; status 1 with the faults when there is no icon or a
pixel differs.
"""
import subprocess
import sys


def read_xpm(path):
    """The picture of an XPM file as rows of ARGB numbers (None: 0)."""
    strings = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if line.startswith('"'):
                strings.append(line[1:line.index('"', 1)])
    width, height, colours, cpp = (int(v) for v in strings[0].split()[:4])
    table = {}
    for entry in strings[1:1 + colours]:
        key, words = entry[:cpp], entry[cpp:].split()
        value = words[words.index("c") + 1]
        table[key] = 0 if value.lower() == "none" else 0xFF000000 | int(value.lstrip("#"), 16)
    rows = strings[1 + colours:1 + colours + height]
    return width, height, [[table[row[x * cpp:(x + 1) * cpp]] for x in range(width)] for row in rows]


def main(window, xpm):
    out = subprocess.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"],
                         capture_output=True, text=True).stdout
    if "=" not in out:
        print("window %s has no _NET_WM_ICON: %s" % (window, out.strip()), file=sys.stderr)
        return 1
    values = [int(v) for v in out.split("=", 1)[1].replace("\n", " ").split(",") if v.strip()]
    width, height, rows = read_xpm(xpm)
    sizes, faults, at = [], 0, 0
    while at + 2 <= len(values):
        w, h = values[at], values[at + 1]
        pixels = values[at + 2:at + 2 + w * h]
        at += 2 + w * h
        if len(pixels) != w * h:
            print("the %dx%d icon is cut short" % (w, h), file=sys.stderr)
            return 1
        sizes.append("%dx%d" % (w, h))
        for y in range(h):
            sy = (2 * y + 1) * height // (2 * h)
            for x in range(w):
                sx = (2 * x + 1) * width // (2 * w)
                got, want = pixels[y * w + x] & 0xFFFFFFFF, rows[sy][sx]
                if (got >> 24) == 0 and (want >> 24) == 0:
                    continue
                if got != want:
                    faults += 1
                    if faults <= 5:
                        print("%dx%d pixel (%d, %d): want %08X got %08X" % (w, h, x, y, want, got), file=sys.stderr)
    if not sizes:
        print("window %s has an empty _NET_WM_ICON" % window, file=sys.stderr)
        return 1
    if faults:
        print("%d pixels differ" % faults, file=sys.stderr)
        return 1
    print(" ".join(sizes))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
