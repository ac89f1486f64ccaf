#!/usr/bin/python3
"""selvara-status --calendar read as calendar programs read it.

  calendar_test.py file SELVARA_STATUS   the file against python3-icalendar,
                                         and every event against the report
                                         of --at a moment after it
  calendar_test.py khal SELVARA_STATUS   a year imported into khal, listed in
                                         two zones

Exits 77 (skipped) when python3-icalendar or khal is missing.
"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zoneinfo

try:
    import icalendar
except ImportError:
    print("skipped: python3-icalendar is not installed")
    sys.exit(77)

UTC = datetime.timezone.utc
AT = "2024-03-15T12:00:00Z"
# Commas, semicolons, a backslash and text of two, three and four octets a
# character, long enough that the description folds inside it.
PLACE = ["Köln,", "Süd;", "a\\b", "—", "Ώρα", "東京", "🌕🌕🌕", "50.94", "-6.96"]
# The key of each phase among the report's events and its status line.
PHASES = {
    "New moon": [("last_new_moon", 2, "Last new moon: ")],
    "First quarter": [("first_quarter", 3, "First quarter:       ")],
    "Full moon": [("full_moon", 4, "Full moon:          ")],
    "Last quarter": [("last_quarter", 5, "Last quarter:       ")],
}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(program, args, zone="UTC", locale="C.UTF-8"):
    env = {"TZ": zone, "LC_ALL": locale, "PATH": "/usr/bin:/bin"}
    # The sanitized suite's settings reach the program.
    env.update({k: v for k, v in os.environ.items() if k in ("ASAN_OPTIONS", "UBSAN_OPTIONS")})
    r = subprocess.run([program] + args, env=env, capture_output=True, timeout=60, check=False)
    if r.returncode != 0:
        raise SystemExit("%s %s: status %d: %s" % (program, args, r.returncode, r.stderr.decode(errors="replace")))
    return r.stdout


def events(calendar):
    return [e for e in calendar.walk("VEVENT")]


def start_of(event):
    return event["DTSTART"].dt


def check_file(program):
    raw = run(program, ["--calendar", "--at", AT] + PLACE)

    # Line ends, folding at 75 octets, and no fold inside a character: every
    # physical line is whole UTF-8 by itself.
    check(raw.endswith(b"\r\n"), "the file ends in CRLF")
    physical = raw[:-2].split(b"\r\n")
    check(all(b"\n" not in l and b"\r" not in l for l in physical), "no bare CR or LF")
    check(max(len(l) for l in physical) <= 75, "no line over 75 octets")
    for l in physical:
        try:
            l.decode("utf-8")
        except UnicodeDecodeError:
            check(False, "a fold inside a UTF-8 sequence: %r" % l)
    folded = [l for l in physical if l.startswith(b" ")]
    check(len(folded) >= 2, "the long description is folded")

    calendar = icalendar.Calendar.from_ical(raw)
    check(str(calendar["VERSION"]) == "2.0", "VERSION:2.0")
    check(str(calendar["CALSCALE"]) == "GREGORIAN", "CALSCALE:GREGORIAN")
    check(str(calendar["PRODID"]).startswith("-//Selvara//selvara-status "), "PRODID")
    # The place's caption, as the JSON report writes it, back unescaped.
    caption = json.loads(run(program, ["--json", "--at", AT] + PLACE))["location"]
    description = str(calendar["X-WR-CALDESC"])
    check("for " + caption + ". " in description, "the caption in the description: %r" % description)

    year = events(calendar)
    at = datetime.datetime(2024, 3, 15, 12, tzinfo=UTC)
    check(48 <= len(year) <= 52, "about 50 phases in a year: %d" % len(year))
    check(start_of(year[0]) <= at < start_of(year[4]), "begins with the lunation in progress at --at")
    check(str(year[0]["SUMMARY"]) == "New moon", "begins with the lunation's new moon")
    check(start_of(year[-1]) < datetime.datetime(2025, 3, 15, 12, tzinfo=UTC), "ends within 12 months")
    uids = [str(e["UID"]) for e in year]
    check(len(set(uids)) == len(uids), "every UID once")
    names = list(PHASES)
    for i, e in enumerate(year):
        check(str(e["SUMMARY"]) == names[i % 4], "phases in order: %d %s" % (i, e["SUMMARY"]))
        check(start_of(e).tzinfo is not None and start_of(e).utcoffset() == datetime.timedelta(0), "DTSTART in UTC")
        check(e["DTSTAMP"].dt == at, "DTSTAMP is --at")
        check("DTEND" not in e and e["DURATION"].dt == datetime.timedelta(0), "zero duration, no DTEND")
        check(str(e["TRANSP"]) == "TRANSPARENT", "TRANSP")
        if i > 0:
            check(start_of(e) > start_of(year[i - 1]), "instants increase")

    # The table: for every event, the report of --at a second after it shows
    # that instant for that phase, to the second as printed, in its JSON
    # (UTC) and in its status line (local time, here India, +05:30); a new
    # moon is also the next new moon a second before it.
    zone = zoneinfo.ZoneInfo("Asia/Kolkata")
    for e in year:
        start = start_of(e)
        moments = [(start + datetime.timedelta(seconds=1), PHASES[str(e["SUMMARY"])])]
        if str(e["SUMMARY"]) == "New moon":
            moments.append((start - datetime.timedelta(seconds=1), [("next_new_moon", 6, "New new moon: ")]))
        for moment, shown in moments:
            iso = moment.strftime("%Y-%m-%dT%H:%M:%SZ")
            report = json.loads(run(program, ["--json", "--at", iso], zone="Asia/Kolkata"))
            for key, line, prefix in shown:
                check(report["events"][key][:19] == start.strftime("%Y-%m-%dT%H:%M:%S"),
                      "%s at %s: %s, the file %s" % (key, iso, report["events"][key], start))
                local = start.astimezone(zone).strftime("%m/%d/%y %H:%M:%S")
                check(report["lines"][line] == prefix + local, "%r, the file %s" % (report["lines"][line], local))

    # The same phases, UIDs and instants at another place and in another
    # zone and locale: only the description names the place.
    other = run(program, ["--at", AT, "--calendar", "Home", "59,91", "-10,75"], zone="America/New_York",
                locale="de_DE.UTF-8")
    def unfolded_without_description(text):
        lines = text.replace(b"\r\n ", b"").split(b"\r\n")
        return [l for l in lines if not l.startswith(b"X-WR-CALDESC:")]
    check(unfolded_without_description(other) == unfolded_without_description(raw), "place and zone change no event")

    # A later file repeats the UIDs of the phases they share, at the same
    # instants: importing it updates them.
    later = events(icalendar.Calendar.from_ical(run(program, ["--at", "2024-09-01T00:00Z", "--calendar=6"])))
    by_uid = {str(e["UID"]): start_of(e) for e in year}
    shared = [e for e in later if str(e["UID"]) in by_uid]
    check(len(shared) >= 20, "the later file shares the months they overlap: %d" % len(shared))
    check(all(by_uid[str(e["UID"])] == start_of(e) for e in shared), "shared UIDs at the same instants")

    # Without --at: now, the current lunation, DTSTAMP the moment of the run.
    before = datetime.datetime.now(UTC).replace(microsecond=0)
    current = events(icalendar.Calendar.from_ical(run(program, ["--calendar", "1"])))
    after = datetime.datetime.now(UTC)
    check(before <= current[0]["DTSTAMP"].dt <= after, "DTSTAMP is now")
    check(start_of(current[0]) <= after and len(current) >= 4, "the lunation in progress now")


def check_khal(program):
    khal = shutil.which("khal", path="/usr/bin:/bin")
    if khal is None:
        print("skipped: khal is not installed")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as home:
        ics = os.path.join(home, "moon-phases.ics")
        with open(ics, "wb") as f:
            f.write(run(program, ["--calendar", "--at", AT] + PLACE))
        expected = events(icalendar.Calendar.from_ical(open(ics, "rb").read()))
        vdir = os.path.join(home, "calendar")
        os.mkdir(vdir)
        env = {"HOME": home, "XDG_CONFIG_HOME": home, "XDG_DATA_HOME": home, "LC_ALL": "C.UTF-8",
               "PATH": "/usr/bin:/bin"}
        # Imported once; each zone reads the same calendar with a database
        # of its own.
        for n, zone in enumerate(["Europe/Berlin", "America/New_York"]):
            config = os.path.join(home, "config%d" % n)
            with open(config, "w", encoding="utf-8") as f:
                f.write("[calendars]\n[[moon]]\npath = %s\ntype = calendar\n"
                        "[locale]\nlocal_timezone = %s\ndefault_timezone = %s\n"
                        "timeformat = %%H:%%M:%%S\ndateformat = %%Y-%%m-%%d\nlongdateformat = %%Y-%%m-%%d\n"
                        "datetimeformat = %%Y-%%m-%%d %%H:%%M:%%S\nlongdatetimeformat = %%Y-%%m-%%d %%H:%%M:%%S\n"
                        "[sqlite]\npath = %s\n" % (vdir, zone, zone, os.path.join(home, "khal%d.db" % n)))
            zone_env = dict(env, TZ=zone)
            if n == 0:
                r = subprocess.run([khal, "-c", config, "import", "--batch", ics], env=zone_env,
                                   capture_output=True, text=True, timeout=120, check=False)
                check(r.returncode == 0, "khal import: %s" % r.stderr)
            r = subprocess.run([khal, "-c", config, "list", "--format", "{start}|{end}|{title}", "--day-format", "",
                                "2024-03-01", "2025-04-01"], env=zone_env, capture_output=True, text=True,
                               timeout=120, check=False)
            check(r.returncode == 0, "khal list: %s" % r.stderr)
            listed = [l for l in r.stdout.splitlines() if l.strip()]
            tz = zoneinfo.ZoneInfo(zone)
            want = []
            for e in expected:
                local = start_of(e).astimezone(tz).strftime("%Y-%m-%d %H:%M:%S")
                want.append("%s|%s|%s" % (local, local, e["SUMMARY"]))
            check(listed == want, "khal in %s lists every phase at its local instant:\n%s\nwanted\n%s" %
                  (zone, "\n".join(listed[:6]), "\n".join(want[:6])))


def main():
    mode, program = sys.argv[1], sys.argv[2]
    if mode == "file":
        check_file(program)
    else:
        check_khal(program)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("ok")


main()
