#!/usr/bin/python3
"""Runs a status program over the published vectors and compares its reports with them,
as docs/vectors.md tells another implementation to: the caption and the thirteen lines
as exact texts, the eleven instants to within a millisecond (null where a line shows no
event), and for a place whose numbers do not read, exit status 2 and the error text on
standard error.

    check_vectors.py PROGRAM VECTORS_FILE

PROGRAM is called as TZ=zone LC_ALL=locale PROGRAM --at AT --json -- ARGUMENTS...
Prints one line per differing case and a summary; exits 1 when a case differs.
"""

import datetime
import json
import os
import subprocess
import sys

EVENT_KEYS = ('last_new_moon', 'first_quarter', 'full_moon', 'last_quarter', 'next_new_moon',
              'moon_rise', 'moon_transit', 'moon_set', 'sun_rise', 'sun_transit', 'sun_set')


def milliseconds(text):
    """Milliseconds since 1600-01-01 of an instant written YYYY-MM-DDTHH:MM:SS.mmmZ."""
    t = datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%S.%fZ')
    return (t - datetime.datetime(1600, 1, 1)) // datetime.timedelta(milliseconds=1)


def differences(case, program):
    env = dict(os.environ, TZ=case['zone'], LC_ALL=case['locale'])
    command = [program, '--at', case['at'], '--json', '--'] + case['arguments']
    run = subprocess.run(command, env=env, capture_output=True, timeout=60)
    out, err = run.stdout.decode('utf-8', 'replace'), run.stderr.decode('utf-8', 'replace')
    if 'error' in case:
        found = []
        if run.returncode != 2:
            found.append('exit status %d, want 2' % run.returncode)
        if case['error'] not in err:
            found.append('standard error %r lacks %r' % (err, case['error']))
        return found
    if run.returncode != 0:
        return ['exit status %d: %s' % (run.returncode, err.strip())]
    report = json.loads(out)
    found = []
    if report.get('location') != case['caption']:
        found.append('caption %r, want %r' % (report.get('location'), case['caption']))
    got_lines = report.get('lines', [])
    for i, want in enumerate(case['lines']):
        got = got_lines[i] if i < len(got_lines) else None
        if got != want:
            found.append('line %d %r, want %r' % (i, got, want))
    if len(got_lines) != len(case['lines']):
        found.append('%d lines, want %d' % (len(got_lines), len(case['lines'])))
    events = report.get('events', {})
    for key in EVENT_KEYS:
        want, got = case['events'][key], events.get(key)
        if (want is None) != (got is None):
            found.append('%s %s, want %s' % (key, got, want))
        elif want is not None and abs(milliseconds(got) - milliseconds(want)) > 1:
            found.append('%s %s, want %s' % (key, got, want))
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, path = sys.argv[1], sys.argv[2]
    with open(path, encoding='utf-8') as f:
        vectors = json.load(f)
    if vectors.get('format') != 'selvara-status-vectors' or vectors.get('version') != 1:
        print('%s: not a version 1 vectors file' % path)
        return 1
    failed = 0
    for case in vectors['cases']:
        found = differences(case, program)
        if found:
            failed += 1
            print('%s: %s' % (case['name'], '; '.join(found)))
    print('vectors: %d cases, %d differ' % (len(vectors['cases']), failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
