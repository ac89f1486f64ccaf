"""Writes tests/report/golden/status_cases.json: the status lines and the values behind them
for a table of places, UT instants, time zones and locales, computed by the reference model.

Run: /usr/bin/python3 tests/reference/make_golden.py
     /usr/bin/python3 tests/reference/make_golden.py --search   (lists the UT days of 2024 on
     which the Moon does not rise, transit or set at the default place)
"""

import datetime
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import reference as ref  # noqa: E402

OUTPUT = os.path.join(HERE, '..', 'report', 'golden', 'status_cases.json')

# Places as command-line arguments after the program name, with the point and the comma
# as decimal separator.
DEFAULT = []
HOME = (['Home', '59.91', '-10.75'], ['Home', '59,91', '-10,75'])
SOUTHPORT = (['Southport', '-33.87', '-151.21'], ['Southport', '-33,87', '-151,21'])
LONGYEAR = (['Longyear', '78.22', '-15.65'], ['Longyear', '78,22', '-15,65'])

# A UT day of 2024 on which the Moon does not rise at the default place (found with --search).
MOONLESS_DAY = '2024-01-03T09:15:00.000Z'

C, EN, DE = 'C.UTF-8', 'en_US.UTF-8', 'de_DE.UTF-8'
BERLIN, TOKYO, NEW_YORK = 'Europe/Berlin', 'Asia/Tokyo', 'America/New_York'


def place(arguments, locale):
    if isinstance(arguments, tuple):
        return list(arguments[1] if locale == DE else arguments[0])
    return list(arguments)


# name, place, instant (UT), zone, locale
CASES = (
    ('default-2004-12-21', DEFAULT, '2004-12-21T00:00:00.000Z', BERLIN, C),
    ('default-2024-03-15', DEFAULT, '2024-03-15T18:30:00.000Z', TOKYO, EN),
    ('default-2024-06-21', DEFAULT, '2024-06-21T12:00:00.000Z', NEW_YORK, DE),
    ('default-2024-12-21', DEFAULT, '2024-12-21T12:00:00.000Z', BERLIN, EN),
    ('default-2026-12-22', DEFAULT, '2026-12-22T05:00:00.000Z', TOKYO, C),
    ('home-2004-12-21', HOME, '2004-12-21T00:00:00.000Z', TOKYO, DE),
    ('home-2024-03-15', HOME, '2024-03-15T18:30:00.000Z', BERLIN, C),
    ('home-2024-06-21', HOME, '2024-06-21T12:00:00.000Z', BERLIN, DE),
    ('home-2024-12-21', HOME, '2024-12-21T12:00:00.000Z', NEW_YORK, EN),
    ('home-2026-12-22', HOME, '2026-12-22T05:00:00.000Z', BERLIN, EN),
    ('southport-2004-12-21', SOUTHPORT, '2004-12-21T00:00:00.000Z', NEW_YORK, C),
    ('southport-2024-03-15', SOUTHPORT, '2024-03-15T18:30:00.000Z', TOKYO, DE),
    ('southport-2024-06-21', SOUTHPORT, '2024-06-21T12:00:00.000Z', TOKYO, EN),
    ('southport-2024-12-21', SOUTHPORT, '2024-12-21T12:00:00.000Z', BERLIN, C),
    ('southport-2026-12-22', SOUTHPORT, '2026-12-22T05:00:00.000Z', NEW_YORK, EN),
    ('longyear-polar-day-2024-06-21', LONGYEAR, '2024-06-21T12:00:00.000Z', BERLIN, C),
    ('longyear-polar-night-2024-12-21', LONGYEAR, '2024-12-21T12:00:00.000Z', TOKYO, DE),
    ('longyear-polar-night-2004-12-21', LONGYEAR, '2004-12-21T00:00:00.000Z', NEW_YORK, EN),
    ('longyear-2024-03-15', LONGYEAR, '2024-03-15T18:30:00.000Z', NEW_YORK, C),
    ('moonless-day-berlin', DEFAULT, MOONLESS_DAY, BERLIN, DE),
    ('moonless-day-tokyo', DEFAULT, MOONLESS_DAY, TOKYO, EN),
    ('moonless-day-new-york', DEFAULT, MOONLESS_DAY, NEW_YORK, C),
    ('error-point-in-de-locale', HOME[0], '2024-03-15T18:30:00.000Z', BERLIN, DE),
)

EVENT_KEYS = ('moon_rise', 'moon_transit', 'moon_set', 'sun_rise', 'sun_transit', 'sun_set')
PHASE_KEYS = ('last_new_moon', 'first_quarter', 'full_moon', 'last_quarter', 'next_new_moon')


def parse_at(text):
    return datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%S.%fZ')


def make_case(name, arguments, at, zone, locale):
    env = ref.Environment(zone, locale)
    case = {'name': name, 'zone': zone, 'locale': locale, 'arguments': arguments, 'at': at}
    try:
        location = ref.LoadLocation(arguments, env)
    except ref.NumberConversionError as error:
        case['error'] = str(error)
        return case
    now = ref.DateTimeFromUtc(parse_at(at))
    status = ref.UpdateStatus(env, location, now)
    events = {key: ref.IsoUtc(t) for key, t in zip(PHASE_KEYS, status['phases'])}
    events.update({key: (None if t is None else ref.IsoUtc(t)) for key, t in zip(EVENT_KEYS, status['rise_set'])})
    case.update({
        'caption': location.Name,
        'lines': status['lines'][:13],
        'percent': status['percent'],
        'waxing': status['waxing'],
        'icon': status['icon'],
        'age_days': status['age_days'],
        'phase_angle': status['phase_angle'],
        'illuminated_fraction': status['illuminated_fraction'],
        'events': events,
    })
    return case


def check_case(case):
    """The polar, moonless and error cases must show what they were chosen for."""
    lines = case.get('lines')
    if case['name'].startswith('longyear-polar'):
        assert lines[10:13] == ['Rise: ---', 'Transit: ---', 'Set: ---'], (case['name'], lines[10:13])
    if case['name'].startswith('moonless-day'):
        assert lines[7] == 'Rise: ---' and '---' not in lines[8] and '---' not in lines[9], (case['name'], lines[7:10])
    if case['name'].startswith('error'):
        assert case['error'] == "'59.91' is not a valid floating point value", case


def search_moonless_days():
    env = ref.Environment(BERLIN, C)
    location = ref.LoadLocation([], env)
    start = int(ref.EncodeDate(2024, 1, 1))
    for day in range(start, start + 366):
        texts, _ = ref.RiseSetLines(env, location, float(day) + 0.5)
        if any('---' in text for text in texts[:3]):
            print(ref.IsoUtc(float(day))[:10], texts[:3])


def main():
    if '--search' in sys.argv[1:]:
        search_moonless_days()
        return 0
    started = time.time()
    cases = []
    for name, arguments, at, zone, locale in CASES:
        case = make_case(name, place(arguments, locale), at, zone, locale)
        check_case(case)
        cases.append(case)
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, 'w', encoding='utf-8') as out:
        json.dump(cases, out, indent=2, ensure_ascii=False)
        out.write('\n')
    print('wrote %d cases to %s in %.1f s' % (len(cases), os.path.normpath(OUTPUT), time.time() - started))
    return 0


if __name__ == '__main__':
    sys.exit(main())
