#!/usr/bin/python3
"""Prints the rows of the local-clock table in tests/astro/local_time_test.cpp.

For each zone and local clock time: the universal time of that local time, the
standard offset in force (minutes to add to local time, positive west), whether
daylight saving time is in force, and the abbreviation of the time in force.
Computed with Python's zoneinfo from the system's tz database; a local time
that occurs twice is read as the earlier instant and a skipped one with the
offset in force before the change (fold=0).
"""
from datetime import datetime, timezone
from zoneinfo import ZoneInfo
import pathlib

CASES = [
    # Standard offsets changed during the year.
    ("America/Whitehorse", (2020, 1, 15, 12, 0)), ("America/Whitehorse", (2020, 6, 15, 12, 0)),
    ("America/Whitehorse", (2020, 10, 31, 23, 30)), ("America/Whitehorse", (2020, 11, 1, 0, 30)),
    ("America/Whitehorse", (2020, 12, 15, 12, 0)),
    ("America/Dawson", (2020, 6, 15, 12, 0)), ("America/Dawson", (2020, 12, 15, 12, 0)),
    ("Asia/Amman", (2022, 1, 15, 15, 0)), ("Asia/Amman", (2022, 7, 15, 15, 0)),
    ("Asia/Amman", (2022, 11, 15, 15, 0)),
    ("Asia/Damascus", (2022, 7, 15, 15, 0)), ("Asia/Damascus", (2022, 11, 15, 15, 0)),
    ("Europe/Istanbul", (2016, 1, 15, 12, 0)), ("Europe/Istanbul", (2016, 7, 15, 12, 0)),
    ("Europe/Istanbul", (2016, 11, 15, 12, 0)),
    ("America/Ciudad_Juarez", (2022, 7, 15, 12, 0)), ("America/Ciudad_Juarez", (2022, 11, 15, 12, 0)),
    ("America/Ciudad_Juarez", (2022, 12, 15, 12, 0)), ("America/Ciudad_Juarez", (2023, 7, 15, 12, 0)),
    ("Pacific/Apia", (2011, 6, 15, 12, 0)), ("Pacific/Apia", (2011, 12, 29, 12, 0)),
    ("Pacific/Apia", (2011, 12, 31, 12, 0)), ("Pacific/Apia", (2012, 6, 15, 12, 0)),
    # Ordinary zones.
    ("Europe/Berlin", (2004, 12, 21, 12, 0)), ("Europe/Berlin", (2004, 6, 21, 12, 0)),
    ("America/New_York", (2004, 12, 21, 12, 0)), ("America/New_York", (2004, 7, 4, 12, 0)),
    ("Asia/Kolkata", (2004, 12, 21, 12, 0)),
    ("Australia/Sydney", (2024, 1, 15, 12, 0)), ("Australia/Sydney", (2024, 7, 15, 12, 0)),
    ("Europe/London", (2004, 12, 21, 12, 0)), ("Europe/London", (2004, 6, 21, 12, 0)),
    # Days of a change, north and south: before, skipped or repeated, after.
    ("Europe/Berlin", (2024, 3, 31, 1, 30)), ("Europe/Berlin", (2024, 3, 31, 2, 30)),
    ("Europe/Berlin", (2024, 3, 31, 3, 30)),
    ("Europe/Berlin", (2024, 10, 27, 1, 30)), ("Europe/Berlin", (2024, 10, 27, 2, 30)),
    ("Europe/Berlin", (2024, 10, 27, 3, 30)),
    ("America/New_York", (2024, 3, 10, 2, 30)), ("America/New_York", (2024, 11, 3, 1, 30)),
    ("Australia/Sydney", (2024, 4, 7, 1, 30)), ("Australia/Sydney", (2024, 4, 7, 2, 30)),
    ("Australia/Sydney", (2024, 4, 7, 3, 30)),
    ("Australia/Sydney", (2024, 10, 6, 1, 30)), ("Australia/Sydney", (2024, 10, 6, 2, 30)),
    ("Australia/Sydney", (2024, 10, 6, 3, 30)),
]


def minutes_west(delta):
    return -round(delta.total_seconds() / 60)


def main():
    version = pathlib.Path("/usr/share/zoneinfo/tzdata.zi").read_text().splitlines()[0]
    print(f"      // tz database {version.split()[-1]}")
    for zone, fields in CASES:
        local = datetime(*fields, fold=0, tzinfo=ZoneInfo(zone))
        ut = local.astimezone(timezone.utc)
        offset, dst = local.utcoffset(), local.dst()
        standard = minutes_west(offset - dst)
        print(f'      {{"{zone}", Local({", ".join(map(str, fields))}), '
              f'Utc({ut.year}, {ut.month}, {ut.day}, {ut.hour}, {ut.minute}, 0), '
              f'{standard}, {"true" if dst.total_seconds() else "false"}, "{local.tzname()}"}},')


if __name__ == "__main__":
    main()
