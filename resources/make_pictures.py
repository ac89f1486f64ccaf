#!/usr/bin/env python3
"""Draws the Moon pictures of Selvara as XPM files: the 28 phase icons
PHASE1..PHASE28 (16 x 16) and the main icon MAINICON (32 x 32); and the
main icon for the icon theme's scalable size, selvara.svg.

Run from anywhere with python3; the files are written beside this script.
With --png DIR it also writes each picture as a PNG scaled up 16 times (the
transparent pixels as a light check), to look at them.

The disc is a circle; the lit part is bounded by the limb on one side and by
the terminator on the other, the terminator being a half-ellipse whose
semi-minor axis is |t| times the radius (t = 1 - 2k for a lit fraction k of
the disc's area: a circle's half minus or plus a half-ellipse). A pixel is in
the disc when its centre is, and lit when more than half of it lies on the
lit side of the terminator; a lone pixel at a horn's tip, with no side
neighbour of its own colour, takes the other colour. The waxing icons 2..14
are drawn; each waning icon 30 - n is the mirror of the waxing icon n, so
that an observer south of the equator, who sees the Moon turned round, gets
the mirror picture by taking icon 30 - n for n.

The colours are chosen to stand out on light and on dark panels alike
(WCAG 2.x contrast of relative luminances, against panels of #EEEEEE and
#2B2B2B): the dark colour, of luminance about 0.20, has a contrast above 3:1
against both panels, and the lit colour above 3:1 against the dark one. A
colour 3:1 lighter than one that stands out on the dark panel is too light
to stand out on the light one, so the lit limb cannot; the gibbous and the
full Moon, whose limb is mostly lit, therefore have their outline drawn in
the dark colour (with_rim), and every picture keeps two colours and
transparency.
"""

import os
import struct
import sys
import zlib

DARK = "#6F7C99"   # the unlit disc, a mid grey-blue
LIT = "#FFE680"    # the lit part, a warm pale yellow

# Lit fraction of the disc for the waxing icons 2..14: the middle of the band
# of rounded percentages that selects the icon, icon 8 (the quarter) exactly
# one half.
WAXING_FRACTION = {
    2: 0.165, 3: 0.235, 4: 0.295, 5: 0.355, 6: 0.405, 7: 0.445, 8: 0.5,
    9: 0.545, 10: 0.585, 11: 0.635, 12: 0.695, 13: 0.755, 14: 0.825,
}

SUBSAMPLES = 8  # per pixel side, for the lit test
ROUNDING = 0.2  # pixels between the outermost pixel centres and the circle


def radius(diameter):
    """The circle drawn for a disc of that many pixels across: a little
    inside the outermost pixels, so that the outline has the short flat runs
    at top, bottom and sides that make a small disc look round."""
    return diameter / 2 - ROUNDING


def disc_mask(size, diameter):
    """True where the pixel's centre lies inside the disc."""
    r = radius(diameter)
    c = size / 2
    return [[(x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 <= r * r
             for x in range(size)] for y in range(size)]


def lit_right(u, v, t):
    """The point (u, v), in radii from the centre with u to the right, lies
    on the lit side of the terminator u = t * sqrt(1 - v^2), the lit part on
    the right. Beyond the circle the test goes on smoothly (the terminator
    meets the limb at the poles), so the parts of a limb pixel outside the
    circle count with the side of the limb they belong to."""
    return u > t * max(0.0, 1 - v * v) ** 0.5


def draw(size, diameter, fraction):
    """Rows of 'd' (dark), 'l' (lit) and '.' (outside), the lit part of the
    given fraction of the disc's area on the right."""
    inside = disc_mask(size, diameter)
    r = radius(diameter)
    c = size / 2
    t = 1 - 2 * fraction
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if not inside[y][x]:
                row.append(".")
                continue
            if fraction <= 0:
                row.append("d")
                continue
            if fraction >= 1:
                row.append("l")
                continue
            lit = 0
            for j in range(SUBSAMPLES):
                for i in range(SUBSAMPLES):
                    u = (x + (i + 0.5) / SUBSAMPLES - c) / r
                    v = (y + (j + 0.5) / SUBSAMPLES - c) / r
                    if lit_right(u, v, t):
                        lit += 1
            row.append("l" if 2 * lit > SUBSAMPLES * SUBSAMPLES else "d")
        rows.append("".join(row))
    return without_strays(rows)


def without_strays(rows):
    """The rows with every disc pixel that has no side neighbour of its own
    colour inside the disc turned to the other colour: at the poles the
    terminator's horns are thinner than a pixel, and a lone pixel there reads
    as a stray dot, not as the tip of a horn."""
    h, w = len(rows), len(rows[0])
    grid = [list(row) for row in rows]
    for y in range(h):
        for x in range(w):
            ch = rows[y][x]
            if ch == ".":
                continue
            same = [rows[y + dy][x + dx] == ch
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                    if 0 <= x + dx < w and 0 <= y + dy < h and rows[y + dy][x + dx] != "."]
            if same and not any(same):
                grid[y][x] = "l" if ch == "d" else "d"
    return ["".join(row) for row in grid]


def outer_ring(rows):
    """(x, y) of the disc pixels on its outline: those sharing an edge with a
    transparent pixel or with the picture's border."""
    h, w = len(rows), len(rows[0])
    ring = []
    for y in range(h):
        for x in range(w):
            if rows[y][x] == ".":
                continue
            if any(not (0 <= x + dx < w and 0 <= y + dy < h) or rows[y + dy][x + dx] == "."
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                ring.append((x, y))
    return ring


def with_rim(rows):
    """The rows with the disc's outline drawn dark: a lit limb is as light as
    a light panel and would vanish into it, so where the lit part holds most
    of the limb (the gibbous and the full Moon) the limb is drawn in the dark
    colour, a one-pixel rim round the lit part."""
    grid = [list(row) for row in rows]
    for x, y in outer_ring(rows):
        grid[y][x] = "d"
    return ["".join(row) for row in grid]


def mirror(rows):
    return [row[::-1] for row in rows]


def xpm_text(name, rows):
    size_w, size_h = len(rows[0]), len(rows)
    lines = ["/* XPM */",
             "static const char *%s[] = {" % name,
             "/* columns rows colours chars-per-pixel */",
             '"%d %d 3 1",' % (size_w, size_h),
             '". c None",',
             '"d c %s",' % DARK,
             '"l c %s",' % LIT]
    lines += ['"%s"%s' % (row, "," if i + 1 < len(rows) else "")
              for i, row in enumerate(rows)]
    lines.append("};")
    return "\n".join(lines) + "\n"


def pictures():
    """Name -> rows of every picture this script draws."""
    result = {}
    fractions = {1: 0.0, **WAXING_FRACTION, 15: 1.0}
    waxing = {}
    for n, fraction in fractions.items():
        rows = draw(16, 14, fraction)
        waxing[n] = with_rim(rows) if fraction > 0.5 else rows
    for n in range(1, 16):
        result["PHASE%d" % n] = waxing[n]
    for n in range(16, 29):
        result["PHASE%d" % n] = mirror(waxing[30 - n])
    result["MAINICON"] = mirror(draw(32, 30, 0.5))
    return result


def png_bytes(rows, scale):
    """A PNG of the rows scaled up, transparency shown as a light check."""
    colours = {"d": DARK, "l": LIT}
    width, height = len(rows[0]) * scale, len(rows) * scale
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            ch = rows[y // scale][x // scale]
            if ch in colours:
                h = colours[ch]
                raw += bytes(int(h[k:k + 2], 16) for k in (1, 3, 5))
            else:
                raw += bytes((200, 200, 200) if ((x // 4 + y // 4) % 2)
                             else (235, 235, 235))

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def svg_text():
    """The program icon for the icon theme's scalable size: MAINICON's disc
    drawn as a circle, 30 of 32 units across, its left half lit. The dark
    disc is drawn whole and the lit half over it, so that no seam of the
    panel shows between the halves at any scale."""
    c, r = 16, 15
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="32" height="32" viewBox="0 0 32 32">',
        '  <title>Selvara</title>',
        '  <circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (c, c, r, DARK),
        '  <path d="M %d %d A %d %d 0 0 0 %d %d Z" fill="%s"/>' % (c, c - r, r, r, c, c + r, LIT),
        '</svg>',
    ]) + "\n"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    png_dir = None
    if len(argv) == 3 and argv[1] == "--png":
        png_dir = argv[2]
    elif len(argv) != 1:
        sys.stderr.write("usage: make_pictures.py [--png DIR]\n")
        return 2
    for name, rows in pictures().items():
        with open(os.path.join(here, name + ".xpm"), "w", encoding="ascii", newline="\n") as f:
            f.write(xpm_text(name, rows))
        if png_dir:
            os.makedirs(png_dir, exist_ok=True)
            with open(os.path.join(png_dir, name + ".png"), "wb") as f:
                f.write(png_bytes(rows, 16))
    with open(os.path.join(here, "selvara.svg"), "w", encoding="ascii", newline="\n") as f:
        f.write(svg_text())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
