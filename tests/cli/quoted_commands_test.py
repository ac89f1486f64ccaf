#!/usr/bin/python3
"""The command lines the documents quote for a user to copy, against what the
programs accept, and the default place they quote against what the
programs print.

Read: the README and the Markdown pages of docs/ (fenced code blocks, inline
code spans, and the "exec" of status-bar modules), the manual pages (their
.EX blocks, roff escapes read), the user guide and the --help texts of the
three programs (their indented examples). A line is a command line when it starts with
selvara, selvara-status or selvara-autostart, after variable assignments.

- A synopsis (brackets, "...", a placeholder such as NAME or INSTANT, or
  alternatives with "|"): every option it names is one the program's --help
  lists.
- An example: it runs and succeeds, with its variable assignments, in a
  fresh home and configuration folder; a pipeline runs through sh where
  every command of it is installed. selvara itself is not started for a
  place (it would show its box and stay): its place is given to
  selvara-status, which reads places with the same code, and --help and
  --version are run.
- The default place: every "Harlsend" followed by coordinates reads as
  selvara-status prints the place with no arguments; and the places the
  user guide's table of examples says each command shows are those
  selvara-status prints for its arguments.

    quoted_commands_test.py SOURCE_FOLDER selvara selvara-status selvara-autostart
"""
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

source = sys.argv[1]
programs = {os.path.basename(p): os.path.realpath(p) for p in sys.argv[2:5]}
work = tempfile.mkdtemp(prefix="selvara-quoted-")
bin_dir = os.path.join(work, "bin")
os.mkdir(bin_dir)
for name, path in programs.items():
    os.symlink(path, os.path.join(bin_dir, name))
base_env = {"PATH": bin_dir + ":/usr/bin:/bin", "TZ": "UTC", "LC_ALL": "C.UTF-8"}
failures = []


def fail(message):
    print("FAIL:", message)
    failures.append(message)


def fresh_env(extra=None):
    home = tempfile.mkdtemp(dir=work)
    env = dict(base_env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    env.update(extra or {})
    return env


def run(argv, env=None, **kw):
    return subprocess.run(argv, env=env or fresh_env(), capture_output=True, text=True, timeout=60, **kw)


helps = {name: run([name, "--help"]).stdout for name in programs}

# Where the command lines are, as (where, line).
quoted = []
PROGRAM = re.compile(r"^(?:[A-Z_][A-Z0-9_]*=\S*\s+)*(selvara(?:-status|-autostart)?)(?:\s|$)")


def take(where, line):
    line = line.strip()
    if PROGRAM.match(line):
        quoted.append((where, line))


for path in [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md"))):
    where = os.path.relpath(path, source)
    text = open(path, encoding="utf-8").read()
    for language, block in re.findall(r"^```([a-z]*)\n(.*?)^```", text, re.S | re.M):
        if language == "json":
            for command in re.findall(r'"exec":\s*"((?:[^"\\]|\\.)*)"', block):
                take(where + " (module)", json.loads('"' + command + '"'))
        elif language in ("", "sh", "console"):
            for line in block.splitlines():
                take(where, line)
    prose = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    for span in re.findall(r"`([^`\n]+)`", prose):
        if " " in span.strip():  # a program's name alone is no command line
            take(where + " (inline)", span)

ROFF = [(r"\-", "-"), (r"\(aq", "'"), (r"\(dq", '"'), (r"\e", "\\"), (r"\ ", " "), (r"\&", "")]
for path in sorted(glob.glob(os.path.join(source, "man", "*.1"))):
    where = os.path.relpath(path, source)
    for block in re.findall(r"^\.EX\n(.*?)^\.EE", open(path, encoding="utf-8").read(), re.S | re.M):
        for line in block.splitlines():
            for escape, plain in ROFF:
                line = line.replace(escape, plain)
            take(where, line)
            for command in re.findall(r'"exec":\s*"([^"]*)"', line):
                take(where + " (module)", command)

# The user guide's examples, indented; where a column of what they show
# follows (three blanks or more), the command alone.
for line in open(os.path.join(source, "resources", "Selvara.hlp"), encoding="utf-8").read().splitlines():
    if line.startswith("    "):
        take("resources/Selvara.hlp", re.split(r"\s{3,}", line.strip())[0])
        command, *shown = re.split(r"\s{3,}", line.strip())
        if shown and PROGRAM.match(command) and command.split()[0] == "selvara":
            got = run(["selvara-status", "--json", "--", *shlex.split(command)[1:]])
            location = json.loads(got.stdout)["location"] if got.returncode == 0 else got.stderr.strip()
            if location != shown[0]:
                fail(f"resources/Selvara.hlp: '{command}' is said to show '{shown[0]}', selvara-status gives "
                     f"'{location}'")

for name, text in helps.items():
    for line in text.splitlines():
        if line.startswith("  "):
            take(name + " --help", line)

SYNOPSIS = re.compile(r"\[|\]|\.\.\.|\s\|\s--|\b[A-Z]{2,}(?:_[A-Z]+)*\b(?!=)")
seen = set()
checked = 0
for where, line in quoted:
    if (where.split(" ")[0], line) in seen:
        continue
    seen.add((where.split(" ")[0], line))
    checked += 1
    words = shlex.split(line)
    assignments = {}
    while words and re.match(r"^[A-Z_][A-Z0-9_]*=", words[0]):
        key, value = words.pop(0).split("=", 1)
        assignments[key] = value
    program = words[0]
    rest = PROGRAM.sub("", line.split(" | ")[0] if " | --" not in line else line, count=1)
    if SYNOPSIS.search(rest):
        for option in re.findall(r"(?<![\w-])--?[a-z][a-z-]*", rest):
            if option not in helps[program]:
                fail(f"{where}: '{line}' names {option}, which '{program} --help' does not list")
        continue
    env = fresh_env(assignments)
    if "|" in words:
        tools = [shlex.split(part)[0] for part in line.split("|")[1:]]
        missing = [t for t in tools if shutil.which(t, path=env["PATH"]) is None]
        if missing:
            print(f"note: {where}: '{line}' not run, {missing} not installed")
            continue
        result = run(["sh", "-c", line], env)
    elif program == "selvara" and words[1:] not in (["--help"], ["--version"]):
        result = run(["selvara-status", "--json", "--", *words[1:]], env)
    else:
        result = run(words, env)
    if result.returncode != 0 or not result.stdout.strip():
        fail(f"{where}: '{line}' gives status {result.returncode}: {result.stderr.strip()[:300]}")

# The default place, as the programs print it.
printed = json.loads(run(["selvara-status", "--json"]).stdout)["location"]
texts = {os.path.relpath(p, source): open(p, encoding="utf-8").read()
         for p in [os.path.join(source, "README.md"), os.path.join(source, "resources", "Selvara.hlp")]
         + glob.glob(os.path.join(source, "docs", "*.md")) + glob.glob(os.path.join(source, "man", "*.1"))}
texts.update({name + " --help": text for name, text in helps.items()})
places = 0
for where, text in texts.items():
    for match in re.finditer(r"Harlsend,?\s*[-\d.,]+\s*[NS]?,?\s*[-\d.,]+\s*[EW]?", text):
        places += 1
        quoted_place = re.sub(r"\s+", " ", match.group(0))
        if quoted_place != printed:
            fail(f"{where}: the default place is quoted as '{quoted_place}'; the programs print '{printed}'")

shutil.rmtree(work, ignore_errors=True)
print(f"quoted commands: {checked} command lines, {places} quotes of the default place")
if checked < 10 or places < 5:
    fail("too few command lines or quotes of the default place found: is the reading of the documents broken?")
if failures:
    print(f"quoted commands: {len(failures)} check(s) failed")
    sys.exit(1)
print("quoted commands: all checks passed")
