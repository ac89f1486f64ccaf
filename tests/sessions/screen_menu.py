#!/usr/bin/env python3
"""Checks a menu's text as read from the screen by OCR against the entries it must show.

    screen_menu.py OCR-TEXT NOW-LINES EARLIER-LINES

OCR-TEXT is what tesseract read from a screenshot of the open menu, one
line a row. NOW-LINES and EARLIER-LINES are the thirteen status lines
selvara-status printed for now and for a few seconds ago (a minute or a
percent may turn over between the menu's drawing and now). Each status
line, then Help, About... and Exit, must be read on a row of its own, in
that order; a row may carry more before or after the text (the entry's
picture, read as a stray character or three). Spaces are not compared: the columns a menu
aligns its text in read as one space or several. A row matches when it
differs from the entry in at most one character in ten (OCR mistakes a
character now and then). Prints each entry that is not read and exits 1 if
any is missing.
"""
import difflib
import sys


def squeezed(text):
    return "".join(text.split())


def close(want, row):
    # The entry's picture may stand before the text (up to three stray
    # characters) or after it.
    for skip in range(4):
        head = row[skip : skip + len(want)]
        if head == want or difflib.SequenceMatcher(None, want, head).ratio() >= 0.9:
            return True
    return False


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        rows = [squeezed(r) for r in f if r.strip()]
    with open(sys.argv[2], encoding="utf-8") as f:
        now = [r.rstrip("\n") for r in f]
    with open(sys.argv[3], encoding="utf-8") as f:
        earlier = [r.rstrip("\n") for r in f]
    if len(now) != 13 or len(earlier) != 13:
        print(f"selvara-status printed {len(now)} and {len(earlier)} lines, want 13")
        return 1
    entries = [(a, b) for a, b in zip(now, earlier)] + [(c, c) for c in ("Help", "About...", "Exit")]
    missing = []
    at = 0
    for a, b in entries:
        wants = {squeezed(a), squeezed(b)}
        for i in range(at, len(rows)):
            if any(close(w, rows[i]) for w in wants if w):
                at = i + 1
                break
        else:
            missing.append(a.strip() or "(an empty line)")
    for m in missing:
        print(f"not on the screen: [{m}]")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
