#!/usr/bin/env python3
"""The short accuracy table quoted in the README, the user guide and both
manual pages holds the figures of docs/accuracy.md, row for row, and each of
them points to that document. Run with the source folder as argument."""
import re
import sys
from pathlib import Path

src = Path(sys.argv[1])
failures = []

doc = (src / "docs/accuracy.md").read_text(encoding="utf-8")
short = doc[doc.index("## In short"):doc.index("## How it was measured")]
table = [line for line in short.splitlines() if line.startswith("|")]
rows = [[c.strip() for c in line.strip("|").split("|")] for line in table[2:]]
if len(rows) < 7:
    failures.append(f"docs/accuracy.md: the short table has {len(rows)} rows")

# The README quotes the Markdown table as it is.
readme = (src / "README.md").read_text(encoding="utf-8")
if "\n".join(table) not in readme:
    failures.append("README.md: the short table differs from the one in docs/accuracy.md")
if "docs/accuracy.md" not in readme:
    failures.append("README.md: no pointer to docs/accuracy.md")


def plain_label(label):
    return "Percentage" if label.startswith("Percentage") else label


def check_plain(name, text):
    """A plain-text copy: a line per row, the label then the five figures."""
    if "accuracy.md" not in text:
        failures.append(f"{name}: no pointer to accuracy.md")
    lines = [line.strip() for line in text.splitlines()]
    for cells in rows:
        label = plain_label(cells[0])
        want = [c.replace("\u2212", "-") for c in cells[1:]]
        found = [l for l in lines if re.match(re.escape(label) + r" {2,}[+\-0-9]", l)]
        if len(found) != 1:
            failures.append(f"{name}: {len(found)} lines for the row '{label}'")
            continue
        got = re.split(r" {2,}", found[0][len(label):].strip())
        if got != want:
            failures.append(f"{name}: row '{label}' reads {got}, docs/accuracy.md {want}")


check_plain("resources/Selvara.hlp", (src / "resources/Selvara.hlp").read_text(encoding="utf-8"))
for page in ("man/selvara.1", "man/selvara-status.1"):
    roff = (src / page).read_text(encoding="utf-8")
    section = roff[roff.index(".SH ACCURACY"):]
    section = section[:section.index("\n.SH ", 1)]
    check_plain(page, section.replace("\\-", "-"))

for f in failures:
    print("FAIL:", f)
if not failures:
    print("the quoted accuracy tables agree with docs/accuracy.md")
sys.exit(1 if failures else 0)
