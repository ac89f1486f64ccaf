#!/usr/bin/python3
"""selvara-autostart as a user runs it, in a home folder of the test's own.

Every entry it writes must pass desktop-file-validate, and its Exec line
must give back exactly the place's arguments three ways: split by a strict
reading of the Desktop Entry rules written here, by GLib's key file and
shell parser, and by GLib launching the entry as a session does (a stand-in
"selvara" on PATH records the arguments it is given). selvara-status, which
reads a place as the tray program does, must then show the place the
entry's comment names. Bad input is refused with a clear message and
leaves the folder as it was; --off removes the entry; a symbolic link in
the entry's place and a folder others can write are left alone; as root, a
real second local user gets the entry in that user's home only.

    autostart_test.py PATH-TO-selvara-autostart PATH-TO-selvara-status

Exit 77 (skipped) without desktop-file-validate or Python's GLib bindings.
"""
import json
import os
import pwd
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

AUTOSTART, STATUS = sys.argv[1], sys.argv[2]
NAME = "org.selvara.Selvara.desktop"

try:
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
except (ImportError, ValueError) as error:
    print("SKIP: Python's GLib bindings are missing:", error)
    sys.exit(77)
if shutil.which("desktop-file-validate") is None:
    print("SKIP: desktop-file-validate is not installed")
    sys.exit(77)

failures = []


def fail(message):
    print("FAIL:", message)
    failures.append(message)


scratch = tempfile.mkdtemp(prefix="selvara-autostart-")
os.chmod(scratch, 0o711)  # the second user reaches its home below it
home = os.path.join(scratch, "home")
os.mkdir(home, 0o700)
stub_dir = os.path.join(scratch, "bin")
os.mkdir(stub_dir)
recorded = os.path.join(scratch, "argv")
with open(os.path.join(stub_dir, "selvara"), "w") as stub:
    stub.write('#!/bin/sh\nfor a; do printf "%s\\0" "$a"; done >"$SELVARA_ARGV.part" && mv "$SELVARA_ARGV.part" "$SELVARA_ARGV"\n')
os.chmod(os.path.join(stub_dir, "selvara"), 0o755)


def environment(locale="C.UTF-8", **extra):
    env = {"PATH": stub_dir + ":/usr/bin:/bin", "HOME": home, "LC_ALL": locale, "TZ": "UTC",
           "SELVARA_ARGV": recorded}
    env.update(extra)
    return {k: v for k, v in env.items() if v is not None}


def run(args, locale="C.UTF-8", program=AUTOSTART, user=None, stdout=None, preexec_fn=None, **extra):
    command = [os.fsencode(a) if isinstance(a, str) else a for a in [program, *args]]
    if user is not None:
        command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--init-groups"] + command
    if stdout is not None:
        return subprocess.run(command, env=environment(locale, **extra), stdout=stdout, stderr=subprocess.PIPE,
                              preexec_fn=preexec_fn, timeout=30)
    return subprocess.run(command, env=environment(locale, **extra), capture_output=True, preexec_fn=preexec_fn,
                          timeout=30)


def folder_of(config_home=None):
    return os.path.join(config_home or os.path.join(home, ".config"), "autostart")


def snapshot(folder):
    """Every file in folder with its bytes: what bad input must not change."""
    if not os.path.isdir(folder):
        return None
    return {n: open(os.path.join(folder, n), "rb").read() if os.path.isfile(os.path.join(folder, n)) else "?"
            for n in sorted(os.listdir(folder))}


RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")


def strict_exec_arguments(path):
    """The Exec line of the entry's [Desktop Entry] group split by the
    Desktop Entry rules, refusing anything they do not allow: string escapes
    other than \\s \\n \\t \\r \\\\, an unquoted reserved character, a
    backslash in quotes before anything but " ` $ \\ or a ` or $ in quotes
    without one, a field code other than %%."""
    group, exec_value = None, None
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.startswith("[") and line.endswith("]"):
            group = line[1:-1]
        elif group == "Desktop Entry" and line.startswith("Exec="):
            if exec_value is not None:
                raise ValueError("two Exec keys")
            exec_value = line[len("Exec="):]
    if exec_value is None:
        raise ValueError("no Exec key")
    value, i = "", 0
    while i < len(exec_value):
        c = exec_value[i]
        if c == "\\":
            nxt = exec_value[i + 1:i + 2]
            if nxt not in ("s", "n", "t", "r", "\\"):
                raise ValueError(f"string escape \\{nxt}")
            value += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[nxt]
            i += 2
        else:
            value += c
            i += 1
    arguments, i = [], 0
    while i < len(value):
        if value[i] == " ":
            i += 1
            continue
        word = ""
        if value[i] == '"':
            i += 1
            while True:
                if i >= len(value):
                    raise ValueError("an unclosed quote")
                c = value[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if value[i + 1:i + 2] not in ('"', "`", "$", "\\"):
                        raise ValueError("a backslash before " + repr(value[i + 1:i + 2]) + " in quotes")
                    word += value[i + 1]
                    i += 2
                elif c in "`$":
                    raise ValueError(f"an unescaped {c!r} in quotes")
                else:
                    word += c
                    i += 1
            if i < len(value) and value[i] != " ":
                raise ValueError("text right after a closing quote")
        else:
            while i < len(value) and value[i] != " ":
                if value[i] in RESERVED:
                    raise ValueError(f"an unquoted reserved character {value[i]!r}")
                word += value[i]
                i += 1
        out, j = "", 0
        while j < len(word):
            if word[j] == "%":
                if word[j + 1:j + 2] != "%":
                    raise ValueError("a field code %" + word[j + 1:j + 2])
                out += "%"
                j += 2
            else:
                out += word[j]
                j += 1
        arguments.append(out)
    return arguments


def glib_arguments(path):
    keys = GLib.KeyFile()
    keys.load_from_file(path, GLib.KeyFileFlags.NONE)
    ok, argv = GLib.shell_parse_argv(keys.get_string("Desktop Entry", "Exec").replace("%%", "%"))
    return argv


def launched_arguments(path):
    """The program's name and the arguments GLib's launcher gives it, as a
    session starts the entry (the stand-in found on PATH records them)."""
    if os.path.exists(recorded):
        os.unlink(recorded)
    saved = dict(os.environ)
    os.environ.clear()
    os.environ.update(environment())
    try:
        app = Gio.DesktopAppInfo.new_from_filename(path)
        if app is None:
            raise ValueError("GLib does not read the entry as an application")
        app.launch([], None)
    finally:
        os.environ.clear()
        os.environ.update(saved)
    for _ in range(200):
        if os.path.exists(recorded):
            data = open(recorded, "rb").read()
            return ["selvara"] + [a.decode("utf-8") for a in data.split(b"\0")[:-1]]
        time.sleep(0.05)
    raise ValueError("the launched program recorded nothing")


def check_entry(label, path, want_place, locale):
    try:
        mode = stat.S_IMODE(os.lstat(path).st_mode)
    except OSError:
        fail(f"{label}: no entry at {path}")
        return
    if mode != 0o600:
        fail(f"{label}: the entry has mode {mode:o}, want 600 (it tells where the user lives)")
    check = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    if check.returncode != 0 or check.stdout.strip() or check.stderr.strip():
        fail(f"{label}: desktop-file-validate: {check.stdout}{check.stderr}")
    want = ["selvara", *want_place]
    for how, reader in (("the Desktop Entry rules", strict_exec_arguments), ("GLib's parser", glib_arguments),
                        ("GLib's launcher", launched_arguments)):
        try:
            got = reader(path)
        except (ValueError, GLib.Error) as error:
            fail(f"{label}: {how} cannot read the Exec line: {error}")
            continue
        if got != want:
            fail(f"{label}: {how} gives {got!r}, want {want!r}")
    # The place the tray program will read from those arguments is the one
    # the entry's comment names.
    comment = [l for l in open(path, encoding="utf-8") if l.startswith("# Written by selvara-autostart")]
    report = run(["--json", "--at", "2004-12-21T00:00Z", "--", *want_place], locale=locale, program=STATUS)
    shown = json.loads(report.stdout)["location"] if report.returncode == 0 else None
    if len(comment) != 1 or comment[0] != f"# Written by selvara-autostart for the place {shown}.\n":
        fail(f"{label}: the comment {comment!r} does not name the place selvara reads, {shown!r}")


# Places as users give them: each must come back word for word.
good = [
    ("plain", ["Home", "59.91", "-10.75"], ["Home", "59.91", "-10.75"], "C.UTF-8"),
    ("words with blanks", ["Old Harbour", "Light", "40.71", "74.01"], None, "C.UTF-8"),
    ("shell and quoting characters",
     ['Quo"te', "back`tick", "$HOME", "${x}", "C:\\dir\\", "\\\\", "single'q", "a;b|c&d<e>f~g*h?#(i)", "0", "0"],
     None, "C.UTF-8"),
    ("percent and field codes", ["100%", "%f", "%%U", "%", "1", "2"], None, "C.UTF-8"),
    ("non-ASCII", ["Ümlaut", "Ærø", "東京", "🌕", "-33.87", "-151.21"], None, "C.UTF-8"),
    ("option-like words stay the name", ["--help", "-x", "1", "2"], None, "C.UTF-8"),
    ("'--' ends the options", ["--", "--off", "1", "2"], ["--off", "1", "2"], "C.UTF-8"),
    ("blanks round the numbers, an exponent, an empty word", ["", " spaced ", " 5.5e1 ", "-1E-2 "], None, "C.UTF-8"),
    ("a comma locale", ["Berlin", "52,52", "-13,405"], None, "de_DE.UTF-8"),
]
folder = folder_of()
for label, args, want, locale in good:
    result = run(args, locale)
    if result.returncode != 0:
        fail(f"{label}: status {result.returncode}: {result.stderr.decode(errors='replace')}")
        continue
    # What was done names the place as selvara shows it (a backslash as it is).
    place = args[1:] if args[0] == "--" else args
    report = run(["--json", "--at", "2004-12-21T00:00Z", "--", *place], locale=locale, program=STATUS)
    said = f"Selvara starts at your login at {json.loads(report.stdout)['location']}.\n".encode()
    if not result.stdout.startswith(said):
        fail(f"{label}: it said {result.stdout!r}, want {said!r} first")
    check_entry(label, os.path.join(folder, NAME), want if want is not None else args, locale)
    left = [n for n in os.listdir(folder) if n != NAME]
    if left:
        fail(f"{label}: files left beside the entry: {left}")
if stat.S_IMODE(os.stat(folder).st_mode) != 0o700 or stat.S_IMODE(os.stat(os.path.dirname(folder)).st_mode) != 0o700:
    fail("the folders made for the entry are not 0700")

# Bad input: refused with status 2 and a message naming the problem, the
# earlier entry kept byte for byte, no file left over, no control
# character sent to the terminal.
bad = [
    ("no place", [], "NAME... LATITUDE LONGITUDE", "C.UTF-8"),
    ("two words", ["Home", "55.03"], "NAME... LATITUDE LONGITUDE", "C.UTF-8"),
    ("a mistyped option", ["--of"], "unknown option '--of'", "C.UTF-8"),
    ("a bad latitude", ["Home", "x55.03", "1"], "'x55.03' is not a valid floating point value", "C.UTF-8"),
    ("a letter after the longitude", ["Home", "55.03", "1.25W"], "'1.25W' is not a valid floating point value", "C.UTF-8"),
    ("a point where the locale has a comma", ["Berlin", "52.5", "13.4"], "'52.5' is not", "de_DE.UTF-8"),
    ("a comma where the locale has a point", ["Home", "55,03", "1"], "'55,03' is not", "C.UTF-8"),
    ("a line break", ["Line\nbreak", "1", "2"], "a line break", "C.UTF-8"),
    ("a carriage return", ["Line\rbreak", "1", "2"], "a line break", "C.UTF-8"),
    ("a tab", ["Tab\there", "1", "2"], "control character (U+0009)", "C.UTF-8"),
    ("an escape sequence", ["\x1b]0;title\x07", "1", "2"], "control character (U+001B)", "C.UTF-8"),
    ("a C1 control", ["next\u0085line", "1", "2"], "control character (U+0085)", "C.UTF-8"),
    ("DEL", ["del\x7f", "1", "2"], "control character (U+007F)", "C.UTF-8"),
    ("bytes that are not UTF-8", [b"caf\xe9", "1", "2"], "not UTF-8", "C.UTF-8"),
    ("a line break in the latitude", ["Home", "1\n", "2"], "is not a valid floating point value", "C.UTF-8"),
]
before = snapshot(folder)
for label, args, message, locale in bad:
    result = run(args, locale)
    err = result.stderr.decode("utf-8", errors="replace")
    if result.returncode != 2:
        fail(f"{label}: status {result.returncode}, want 2")
    if message not in err:
        fail(f"{label}: the message {err!r} does not say {message!r}")
    if any(ch in err.rstrip("\n").replace("\n", "") for ch in "\x1b\x07\r\t\x7f\u0085"):
        fail(f"{label}: control characters reach the terminal: {err!r}")
    if snapshot(folder) != before:
        fail(f"{label}: the autostart folder changed")

# --off removes the entry; again, there is nothing to do; with no folder
# at all neither.
result = run(["--off"])
if result.returncode != 0 or os.path.lexists(os.path.join(folder, NAME)):
    fail(f"--off: status {result.returncode}, entry still there: {os.path.lexists(os.path.join(folder, NAME))}")
for label, extra in (("--off again", {}), ("--off without a folder", {"XDG_CONFIG_HOME": os.path.join(scratch, "none")})):
    result = run(["--off"], **extra)
    if result.returncode != 0 or b"nothing to remove" not in result.stdout:
        fail(f"{label}: status {result.returncode}, {result.stdout!r} {result.stderr!r}")
if os.path.exists(os.path.join(scratch, "none")):
    fail("--off made a folder")

# XDG_CONFIG_HOME, when absolute, is where the entry goes (made with its
# parents); a relative one is ignored for HOME/.config.
config = os.path.join(scratch, "deep", "config")
result = run(["Here", "1", "2"], XDG_CONFIG_HOME=config)
if result.returncode != 0 or not os.path.isfile(os.path.join(folder_of(config), NAME)):
    fail(f"XDG_CONFIG_HOME: status {result.returncode}, no entry in {folder_of(config)}")
result = run(["Here", "1", "2"], XDG_CONFIG_HOME="relative/config")
if result.returncode != 0 or not os.path.isfile(os.path.join(folder, NAME)) or os.path.exists("relative"):
    fail("a relative XDG_CONFIG_HOME is not ignored")
run(["--off"])

# A symbolic link in the entry's place is neither followed nor replaced nor
# removed; its target stays as it was.
target = os.path.join(scratch, "elsewhere.desktop")
open(target, "w").write("precious\n")
os.symlink(target, os.path.join(folder, NAME))
for args in (["Home", "1", "2"], ["--off"]):
    result = run(args)
    if result.returncode != 1 or b"symbolic link" not in result.stderr:
        fail(f"{args} over a symbolic link: status {result.returncode}, {result.stderr!r}")
    if open(target).read() != "precious\n" or not os.path.islink(os.path.join(folder, NAME)):
        fail(f"{args} over a symbolic link changed the link or its target")
os.unlink(os.path.join(folder, NAME))

# A folder every user can write is not written in.
os.chmod(folder, 0o777)
result = run(["Home", "1", "2"])
if result.returncode != 1 or b"every user" not in result.stderr or os.listdir(folder):
    fail(f"a world-writable folder: status {result.returncode}, {result.stderr!r}, {os.listdir(folder)}")
os.chmod(folder, 0o700)

# No temporary file is left by an error or a signal. A file size limit of
# 4 KiB under a name of 512 KiB: refused with a clear error (status 1), the
# old entry kept. SIGTERM, SIGINT and SIGHUP at moments through the
# writing of such an entry: the old entry or the new one, nothing else.
run(["Home", "1", "2"])
before = snapshot(folder)
long_name = ["w" * 65536] * 8
limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
result = run([*long_name, "1", "2"], preexec_fn=limit)
if result.returncode != 1 or b"File too large" not in result.stderr or snapshot(folder) != before:
    fail(f"a 4 KiB file size limit: status {result.returncode}, {result.stderr[-200:]!r}, "
         f"{sorted(snapshot(folder) or [])}")
new_entry = None
for attempt in range(40):
    command = [AUTOSTART, *long_name, "1", str(attempt % 5)]
    child = subprocess.Popen(command, env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep((attempt % 10) * 0.0005)
    child.send_signal((signal.SIGTERM, signal.SIGINT, signal.SIGHUP)[attempt % 3])
    child.wait(timeout=30)
    left = sorted(n for n in os.listdir(folder) if n != NAME)
    if left:
        fail(f"a signal at attempt {attempt} left {left}")
        break
run(["--off"])

# Standard output on /dev/full: status 1, and the error says the entry was
# written (it is there); the same for its removal.
with open("/dev/full", "wb") as full:
    result = run(["Home", "1", "2"], stdout=full)
    if result.returncode != 1 or b"was written" not in result.stderr or not os.path.isfile(os.path.join(folder, NAME)):
        fail(f"/dev/full: status {result.returncode}, {result.stderr!r}")
    result = run(["--off"], stdout=full)
    if result.returncode != 1 or b"was removed" not in result.stderr or os.path.exists(os.path.join(folder, NAME)):
        fail(f"/dev/full with --off: status {result.returncode}, {result.stderr!r}")

# Help and version.
result = run(["--help"])
if result.returncode != 0 or not all(t in result.stdout for t in (b"NAME... LATITUDE LONGITUDE", b"--off", b"autostart")):
    fail(f"--help: status {result.returncode}, {result.stdout[:200]!r}")
result = run(["--version"])
if result.returncode != 0 or not result.stdout.startswith(b"selvara-autostart "):
    fail(f"--version: {result.stdout!r}")

# A real second local user: the entry lands in that user's home, found from
# the account when HOME is not set, and nowhere else; root pointed at that
# home by HOME writes nothing there.
if os.geteuid() == 0 and shutil.which("useradd") and shutil.which("setpriv"):
    user_name = f"selvara-as{os.getpid() % 100000}"
    other_home = os.path.join(scratch, "other")
    made = False
    for _ in range(50):  # another test may hold the account files' lock
        added = subprocess.run(["useradd", "--system", "--home-dir", other_home, "--shell", "/usr/sbin/nologin",
                                user_name], capture_output=True)
        if added.returncode == 0:
            made = True
            break
        time.sleep(0.2)
    if not made:
        fail(f"useradd {user_name}: {added.stderr!r}")
    else:
        try:
            user = pwd.getpwnam(user_name)
            os.mkdir(other_home, 0o700)
            os.chown(other_home, user.pw_uid, user.pw_gid)
            own_before = snapshot(folder)
            result = run(["Their", "Place", "10", "20"], user=user, HOME=None)
            entry = os.path.join(other_home, ".config", "autostart", NAME)
            if result.returncode != 0 or not os.path.isfile(entry):
                fail(f"second user: status {result.returncode}, {result.stderr!r}, no entry in their home")
            else:
                if os.stat(entry).st_uid != user.pw_uid:
                    fail("second user: the entry is not theirs")
                check_entry("second user", entry, ["Their", "Place", "10", "20"], "C.UTF-8")
            if snapshot(folder) != own_before:
                fail("second user: the first user's folder changed")
            theirs = snapshot(os.path.dirname(entry))
            result = run(["Root", "1", "2"], HOME=other_home)
            if result.returncode != 1 or b"belongs to another user" not in result.stderr:
                fail(f"root with the other user's HOME: status {result.returncode}, {result.stderr!r}")
            if snapshot(os.path.dirname(entry)) != theirs:
                fail("root with the other user's HOME changed their folder")
        finally:
            subprocess.run(["userdel", user_name], capture_output=True)
else:
    print("note: not root; the second user is not checked")

shutil.rmtree(scratch, ignore_errors=True)
if failures:
    print(f"autostart: {len(failures)} check(s) failed")
    sys.exit(1)
print("autostart: all checks passed")
