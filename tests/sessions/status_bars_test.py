#!/usr/bin/python3
"""The status-bar recipes of docs/status-bars.md, each run as its bar runs it,
what the bar shows compared with what selvara-status prints:

- i3blocks with the recipe's block: the full_text and short_text it sends to
  i3bar;
- conky with the recipe's text on the console: the line it prints;
- xfce4-genmon's command, split as the plugin splits it (shell words, no
  shell): its <txt>, <tool> and <bar> tags read as XML;
- polybar with the recipe's module on a virtual X display: its pixels are
  those of the same bar showing the expected text as a custom/text module.

Each recipe is the first code block under the bar's heading.

    status_bars_test.py PATH-TO-selvara-status RECIPES

Exit 77 (skipped) when none of the bars or jq is installed; a bar that is
missing is said and left out.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

status_program, recipes_path = os.path.realpath(sys.argv[1]), sys.argv[2]
failures = []


def fail(message):
    print("FAIL:", message)
    failures.append(message)


def recipe(bar):
    """The first fenced code block under the heading '## BAR'."""
    text = open(recipes_path, encoding="utf-8").read()
    section = re.search(r"^## %s\n(.*?)(?=^## |\Z)" % re.escape(bar), text, re.S | re.M)
    block = section and re.search(r"^```[a-z]*\n(.*?)^```", section.group(1), re.S | re.M)
    if not block:
        fail(f"{recipes_path} has no code block under '## {bar}'")
        return None
    return block.group(1)


work = tempfile.mkdtemp(prefix="selvara-bars-")
bin_dir = os.path.join(work, "bin")
os.mkdir(bin_dir)
os.symlink(status_program, os.path.join(bin_dir, "selvara-status"))
env = {"PATH": bin_dir + ":/usr/bin:/bin", "HOME": work, "TZ": "UTC", "LC_ALL": "C.UTF-8"}


def report():
    return json.loads(subprocess.run(["selvara-status", "--json"], env=env, capture_output=True, check=True).stdout)


def reports_around(action):
    """action's result with the reports just before and after it: what the
    bar shows must be one of them (a minute may turn meanwhile)."""
    before = report()
    result = action()
    return result, [before, report()]


if shutil.which("jq") is None or not any(shutil.which(b) for b in ("i3blocks", "conky", "polybar")):
    print("jq or every bar is missing")
    sys.exit(77)

# i3blocks: its output is the i3bar protocol, a header, then an endless array
# of arrays of blocks, one array a line.
if shutil.which("i3blocks") and (block := recipe("i3blocks")):
    config = os.path.join(work, "i3blocks.conf")
    open(config, "w").write(block)

    def i3blocks_moon():
        bar = subprocess.Popen(["i3blocks", "-c", config], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
        try:
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                line = bar.stdout.readline()
                if not line:
                    break
                if line.startswith("{"):
                    continue
                # "[[]" opens the endless array with an empty one; each
                # further array comes after a comma.
                line = line.strip().removeprefix(",").removeprefix("[[").removeprefix("[")
                try:
                    blocks = json.loads("[" + line if line else "[]")
                except ValueError:
                    continue
                for b in blocks if isinstance(blocks, list) else []:
                    if b.get("name") == "moon" and b.get("full_text"):
                        return b
            return None
        finally:
            bar.kill()
            bar.wait()

    shown, wanted = reports_around(i3blocks_moon)
    if shown is None:
        fail("i3blocks sent no moon block with a full_text")
    elif not any(shown.get("full_text") == r["text"] and shown.get("short_text") == f"{r['percentage']}%"
                 for r in wanted):
        fail(f"i3blocks shows {shown}, want full_text {wanted[0]['text']!r} and short_text "
             f"'{wanted[0]['percentage']}%'")
    else:
        print("i3blocks:", shown["full_text"], "/", shown["short_text"])
elif not shutil.which("i3blocks"):
    print("note: i3blocks is not installed")

# conky on the console, once.
if shutil.which("conky") and (text := recipe("conky")):
    config = os.path.join(work, "conky.conf")
    open(config, "w").write("conky.config = { out_to_x = false, out_to_console = true, update_interval = 60, "
                            "total_run_times = 1 }\n" + text)
    run, wanted = reports_around(lambda: subprocess.run(["conky", "-c", config], env=env, capture_output=True,
                                                        text=True, timeout=30))
    printed = [l.rstrip() for l in run.stdout.splitlines() if l.strip()]
    want = [["Moon: " + r["lines"][0].rstrip()] for r in wanted]
    if printed not in want:
        fail(f"conky printed {printed}, want {want[0]} (status {run.returncode}, {run.stderr.strip()!r})")
    else:
        print("conky:", printed[0])
elif not shutil.which("conky"):
    print("note: conky is not installed")

# xfce4-genmon: the command is split into words as the plugin does, with no
# shell of its own; the output's tags are read as XML.
if command := recipe("xfce4-genmon"):
    run, wanted = reports_around(lambda: subprocess.run(shlex.split(command.strip()), env=env, capture_output=True,
                                                        text=True, timeout=30))
    try:
        tags = ET.fromstring("<genmon>" + run.stdout + "</genmon>")
        got = {t.tag: t.text for t in tags}
    except ET.ParseError as error:
        got = {"error": str(error)}
    want = [{"txt": r["text"], "tool": r["tooltip"], "bar": str(r["percentage"])} for r in wanted]
    if got not in want:
        fail(f"the genmon command gives {got}, want {want[0]} (status {run.returncode}, {run.stderr.strip()!r})")
    else:
        print("xfce4-genmon:", got["txt"], "/ bar", got["bar"])

# polybar on a virtual X display: the recipe's bar, then the same bar with
# the expected text as a custom/text module, each drawn and taken from the
# screen.
if shutil.which("polybar") and shutil.which("Xvfb") and shutil.which("import") and (module := recipe("polybar")):
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "640x100x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    display = ":" + xvfb.stdout.readline().strip()
    xenv = dict(env, DISPLAY=display)
    bar_head = "[bar/moon]\nwidth = 100%\nheight = 24\nbackground = #202020\nforeground = #f0f0f0\n" \
               "modules-left = moon\n\n"

    def shot(config_text, name):
        config = os.path.join(work, name + ".ini")
        open(config, "w").write(bar_head + config_text)
        bar = subprocess.Popen(["polybar", "-c", config, "-l", "warning", "moon"], env=xenv,
                               stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, name + ".log"), "w"))
        picture = os.path.join(work, name + ".png")
        try:
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline:
                time.sleep(0.5)
                if subprocess.run(["import", "-window", "root", "-crop", "640x24+0+0", "+repage", picture],
                                  env=xenv, capture_output=True).returncode != 0:
                    continue
                colours = subprocess.run(["convert", picture, "-format", "%k", "info:"], capture_output=True,
                                         text=True).stdout.strip()
                if colours.isdigit() and int(colours) > 2:
                    time.sleep(0.5)  # and drawn in full
                    subprocess.run(["import", "-window", "root", "-crop", "640x24+0+0", "+repage", picture],
                                   env=xenv, capture_output=True)
                    return picture
            return None
        finally:
            bar.kill()
            bar.wait()

    try:
        drawn, wanted = reports_around(lambda: shot(module, "recipe"))
        if drawn is None:
            fail("polybar drew no text with the recipe's module: " +
                 open(os.path.join(work, "recipe.log")).read().strip())
        else:
            same = False
            for r in wanted:
                reference = shot("[module/moon]\ntype = custom/text\ncontent = %s\n" % r["lines"][0].rstrip(),
                                 "reference")
                differ = subprocess.run(["compare", "-metric", "AE", drawn, reference or drawn, "null:"],
                                        capture_output=True, text=True).stderr.strip()
                if reference is not None and differ == "0":
                    same = True
                    break
            if same:
                print("polybar:", wanted[0]["lines"][0].rstrip())
            else:
                fail(f"polybar's bar with the recipe differs from one showing {wanted[0]['lines'][0]!r} "
                     f"({differ} pixels)")
    finally:
        xvfb.kill()
        xvfb.wait()
elif not shutil.which("polybar"):
    print("note: polybar is not installed")

shutil.rmtree(work, ignore_errors=True)
if failures:
    print(f"status bars: {len(failures)} check(s) failed")
    sys.exit(1)
print("status bars: all checks passed")
