#!/usr/bin/env python3
"""The program's record of platform calls (the SELVARA_RECORD file), for the
shell tests: calls found by name, arguments by name, and numbers by the
constants of the platform's and the tray's headers (WM_COMMAND, not 273).

The record is JSON, a line each: a call as it starts,
  {"at": ms, "call": n, "name": "PostMessageA", "args": {"window": 256, ...}}
and, once it returns, its result: {"at": ms, "call": n, "result": 1}.

  calls.py RECORD has NAME [FILTER...]      status 0 when a call matches
  calls.py RECORD count NAME [FILTER...]    how many calls match
  calls.py RECORD values NAME FIELD[,FIELD...] [FILTER...]
                                            the fields of each matching call,
                                            tab-separated, a line each
  calls.py RECORD size                      how many calls there are
  calls.py RECORD show [N]                  the last N calls (all of them
                                            without N), one a line

NAME is a call's name, or several separated by "|". FIELD is an argument's
name, else "result", "at" (the call's time in ms) or "name" (the call's). A FILTER is
ARG=VALUE (VALUE a number, a constant, null, or a text), ARG<FILE (a text
equal to FILE's contents, for texts longer than an argument can be) or
ARG~REGEX (the whole value matches: a text as it is, a number in decimal). --from N (anywhere) looks only at the
calls from the Nth on, counted from 0 as size counts them. A record that does
not exist yet has no calls.
"""

import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HEADERS = [ROOT / "platform" / "core" / "user32.h", ROOT / "tray" / "tray.h"]


def constants():
    """The integer constants of the headers, by name."""
    found = {}
    pattern = re.compile(r"^inline constexpr [\w ]+? (\w+) = (.+);")
    for header in HEADERS:
        for line in header.read_text(encoding="utf-8").splitlines():
            m = pattern.match(line)
            if not m:
                continue
            text = m.group(2)
            signed = text.startswith("static_cast<int>(")
            text = text.removeprefix("static_cast<int>(").removesuffix(")").rstrip("uU")
            try:
                value = int(text, 0)
            except ValueError:
                continue
            if signed and value >= 1 << 31:
                value -= 1 << 32
            found[m.group(1)] = value
    return found


def read_record(path):
    """The calls in the order they started, each with its result folded in."""
    calls, by_number = [], {}
    try:
        data = Path(path).read_bytes().decode("utf-8", errors="surrogateescape")
    except FileNotFoundError:
        return calls
    for line in data.splitlines():
        try:
            entry = json.loads(line)
        except ValueError:
            continue  # a line still being written
        if not isinstance(entry, dict):
            continue
        if "name" in entry:
            entry.setdefault("args", {})
            by_number[entry.get("call")] = entry
            calls.append(entry)
        elif entry.get("call") in by_number and "result" in entry:
            by_number[entry["call"]]["result"] = entry["result"]
    return calls


def printed(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return str(int(value))
    if isinstance(value, int):
        return str(value)
    return str(value).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def field(call, name):
    """An argument of that name, else the call's time, name or result."""
    if name in call["args"]:
        return call["args"][name]
    return call.get(name) if name in ("at", "name", "result") else None


class Filter:
    def __init__(self, text, known):
        m = re.match(r"^(\w+)([=~<])(.*)$", text, re.S)
        if not m:
            raise SystemExit(f"calls.py: not a filter: {text!r}")
        self.name, self.kind, self.text = m.groups()
        self.regex = re.compile(self.text, re.S) if self.kind == "~" else None
        if self.kind == "<":
            self.text = Path(self.text).read_bytes().decode("utf-8", errors="surrogateescape")
        self.number = None
        if self.kind == "=":
            if self.text in known:
                self.number = known[self.text]
            elif re.fullmatch(r"-?(0x[0-9A-Fa-f]+|[0-9]+)", self.text):
                self.number = int(self.text, 0)

    def matches(self, call):
        if self.name not in call["args"] and self.name not in ("at", "result"):
            return False  # a call without that argument matches no filter of it
        value = field(call, self.name)
        if self.regex is not None:
            return self.regex.fullmatch(value if isinstance(value, str) else printed(value)) is not None
        if value is None:
            return self.text == "null"
        if isinstance(value, int):
            return self.number is not None and value == self.number
        return value == self.text


def shown(call):
    args = ", ".join(f"{k}={json.dumps(v, ensure_ascii=False)}" for k, v in call["args"].items())
    text = f'{call.get("at", 0)} {call["name"]}({args})'
    if "result" in call:
        text += f' = {json.dumps(call["result"], ensure_ascii=False)}'
    return text.replace("\n", "\\n")


def main(argv):
    start = 0
    if "--from" in argv:
        i = argv.index("--from")
        start = int(argv[i + 1])
        del argv[i:i + 2]
    if len(argv) < 2:
        raise SystemExit(__doc__)
    path, command, rest = argv[0], argv[1], argv[2:]
    calls = read_record(path)
    sys.stdout.reconfigure(errors="surrogateescape")
    out = sys.stdout
    if command == "size":
        print(len(calls))
        return 0
    if command == "show":
        tail = calls[-int(rest[0]):] if rest else calls
        out.write("".join(shown(c) + "\n" for c in tail))
        return 0
    if command not in ("has", "count", "values") or not rest:
        raise SystemExit(__doc__)
    names = set(rest[0].split("|"))
    fields = rest[1].split(",") if command == "values" else []
    known = constants()
    filters = [Filter(t, known) for t in rest[2 if command == "values" else 1:]]
    chosen = [c for c in calls[start:] if c["name"] in names and all(f.matches(c) for f in filters)]
    if command == "has":
        return 0 if chosen else 1
    if command == "count":
        print(len(chosen))
        return 0
    for c in chosen:
        out.write("\t".join(printed(field(c, f)) for f in fields) + "\n")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BrokenPipeError:
        sys.exit(0)
