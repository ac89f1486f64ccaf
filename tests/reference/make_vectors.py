"""Writes docs/vectors.json: status reports for other implementations to check against,
computed by the reference model (see docs/vectors.md for the format).

The cases are drawn with a fixed seed, so a run makes the same file again (given the
same tz database):

- random places in each latitude band, north and south, at random instants from 1600
  to 2400, in zones with and without daylight saving time and in the three locales;
- polar days and polar nights (all three Sun lines "---"), north and south;
- days on which the Moon stays above or below the horizon (all three Moon lines "---");
- UT days without a moonrise, without a moon transit and without a moonset, north and
  south;
- UT days on which daylight saving time begins or ends between the instants of the rise,
  transit and set lines, north and south;
- the default place, ignored short place arguments, a latitude or longitude of 0, the
  date line, exponents and many digits in the numbers, names of several words, and
  numbers that are not numbers in the locale (the error text), a latitude beyond 90
  degrees and a longitude beyond 360 (taken as they are).

Run: /usr/bin/python3 tests/reference/make_vectors.py            (a few minutes)
     /usr/bin/python3 tests/reference/make_vectors.py --counts   (the counts of the file written)
"""

import collections
import datetime
import json
import os
import random
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import reference as ref  # noqa: E402
from make_golden import make_case  # noqa: E402

OUTPUT = os.path.join(HERE, '..', '..', 'docs', 'vectors.json')
SEED = 20261222

C, EN, DE = 'C.UTF-8', 'en_US.UTF-8', 'de_DE.UTF-8'
LOCALES = (C, EN, DE)

# Zones with daylight saving time in their rules (now or in the past) and without it
# since their standard time began. Canonical zones whose rules have long been stable, so
# that a newer tz database gives the same local times.
DST_ZONES = ('Europe/Berlin', 'America/New_York', 'Australia/Sydney', 'Pacific/Auckland',
             'America/St_Johns', 'Europe/London')
NO_DST_ZONES = ('UTC', 'Asia/Kabul', 'Asia/Kathmandu', 'Africa/Nairobi', 'Asia/Jakarta')
ZONES = DST_ZONES + NO_DST_ZONES

NAMES = ('Aldmere', 'Fenwick Point', 'Station Nine', 'Tarn', 'Old Harbour Light', 'Kells', 'Brenna',
         'Lake Ossory', 'Cape Varn', 'Tromsø', 'Ice Camp Four', 'Mirrin', 'Sable Reach', 'Ostra')

FIRST_YEAR, LAST_YEAR = 1600, 2400
FIRST_DAY = int(ref.EncodeDate(FIRST_YEAR, 1, 1))
LAST_DAY = int(ref.EncodeDate(LAST_YEAR, 12, 31))
MS_PER_DAY = 86400000

# Latitude bands: (name, lowest |latitude|, highest |latitude|).
BANDS = (('mid', 0.0, 60.0), ('subpolar', 60.0, 66.5), ('polar', 66.5, 90.0))

MOON_ENTRIES = ((ref.MoonRise, 'moon_rise', 7), (ref.MoonTransit, 'moon_transit', 8), (ref.MoonSet, 'moon_set', 9))
NONE_LINES = ('Rise: ---', 'Transit: ---', 'Set: ---')
RISE_SET_KEYS = ('moon_rise', 'moon_transit', 'moon_set', 'sun_rise', 'sun_transit', 'sun_set')


def number_text(value, decimals, locale):
    text = '%.*f' % (decimals, value)
    return text.replace('.', ',') if locale == DE else text


def iso_at(day, ms_of_day):
    ms = day * MS_PER_DAY + ms_of_day
    dt = datetime.datetime(1899, 12, 30) + datetime.timedelta(milliseconds=ms)
    return dt.strftime('%Y-%m-%dT%H:%M:%S.') + '%03dZ' % (ms % 1000)


class Drawer:
    """The random choices of the cases, in the order they are made."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.count = 0

    def locale(self):
        self.count += 1
        return LOCALES[self.count % 3]

    def zone(self):
        return self.rng.choice(ZONES)

    def name(self):
        return self.rng.choice(NAMES)

    def latitude(self, band, south):
        _, low, high = next(b for b in BANDS if b[0] == band)
        value = self.rng.uniform(low, high)
        # Keep the band's edges inside the band once rounded to two decimals.
        value = min(max(value, low + 0.01 if low else 0.0), high - 0.01)
        return -value if south else value

    def longitude(self):
        return self.rng.uniform(-180.0, 180.0)

    def day(self, first=FIRST_DAY, last=LAST_DAY):
        return self.rng.randint(first, last)

    def ms_of_day(self):
        return self.rng.randrange(MS_PER_DAY)

    def arguments(self, latitude, longitude, locale):
        decimals = self.rng.choice((2, 2, 2, 3, 4))
        return self.name().split(' ') + [number_text(latitude, decimals, locale), number_text(longitude, decimals, locale)]


def band_of(latitude):
    a = abs(latitude)
    for name, low, high in BANDS:
        if low <= a <= high:
            return name
    return 'beyond-90'


def tags_of(case, latitude, zone):
    """What a case shows, read from its lines: the band, the hemisphere, the zone's
    daylight saving time, and the lines without an event."""
    tags = [band_of(latitude), 'north' if latitude > 0 else 'south' if latitude < 0 else 'equator']
    tags.append('dst-zone' if zone in DST_ZONES else 'no-dst-zone')
    at = datetime.datetime.strptime(case['at'], '%Y-%m-%dT%H:%M:%S.%fZ').replace(tzinfo=datetime.timezone.utc)
    if at.astimezone(ref.zoneinfo.ZoneInfo(zone)).dst():
        tags.append('dst-in-force')
    shown = [parse_iso(case['events'][key]) for key in RISE_SET_KEYS if case['events'][key] is not None]
    if len({t.astimezone(ref.zoneinfo.ZoneInfo(zone)).utcoffset() for t in shown}) > 1:
        tags.append('offset-changes-on-the-day')
    lines = case['lines']
    if tuple(lines[10:13]) == NONE_LINES:
        tags.append(sun_none_kind(case['at'], latitude))
    if tuple(lines[7:10]) == NONE_LINES:
        tags.append('moon-no-events')
    else:
        for (_, key, index), text in zip(MOON_ENTRIES, NONE_LINES):
            if lines[index] == text:
                tags.append('no-' + key.replace('_', ''))
    return tags


def parse_iso(text):
    return datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%S.%fZ').replace(tzinfo=datetime.timezone.utc)


def sun_none_kind(at, latitude):
    """'polar-day' when the Sun's declination has the sign of the latitude, else 'polar-night'."""
    t = ref.DateTimeFromUtc(datetime.datetime.strptime(at, '%Y-%m-%dT%H:%M:%S.%fZ'))
    sun = ref.BodyPosition()
    ref.ComputeSunPosition(sun, t)
    return 'polar-day' if (sun.Declination > 0) == (latitude > 0) else 'polar-night'


class Builder:
    def __init__(self, seed):
        self.draw = Drawer(seed)
        self.cases = []
        self.serial = collections.Counter()

    def add(self, kind, arguments, day, ms_of_day, zone, locale, latitude):
        self.serial[kind] += 1
        name = '%s-%03d' % (kind, self.serial[kind])
        case = make_case(name, arguments, iso_at(day, ms_of_day), zone, locale)
        if 'error' not in case:
            case['tags'] = tags_of(case, latitude, zone)
        self.cases.append(case)
        return case

    def place(self, band, south):
        locale = self.draw.locale()
        latitude, longitude = self.draw.latitude(band, south), self.draw.longitude()
        arguments = self.draw.arguments(latitude, longitude, locale)
        env = ref.Environment(ZONES[0], locale)
        return locale, arguments, ref.LoadLocation(arguments, env), float(ref.to_double(
            ref.TextToNumber(arguments[-2], env.decimal_separator)))

    def random_cases(self, band, south, count):
        for _ in range(count):
            locale, arguments, _, latitude = self.place(band, south)
            self.add('%s-%s' % (band, 'south' if south else 'north'), arguments, self.draw.day(),
                     self.draw.ms_of_day(), self.draw.zone(), locale, latitude)

    def polar_sun_cases(self, south, polar_day, count):
        """Instants within three weeks of a solstice at latitudes beyond 68 degrees, kept
        where all three Sun lines are "---"."""
        kind = 'polar-%s-%s' % ('day' if polar_day else 'night', 'south' if south else 'north')
        month = 6 if polar_day != south else 12
        made = 0
        while made < count:
            locale = self.draw.locale()
            latitude = self.draw.rng.uniform(68.0, 89.9) * (-1 if south else 1)
            longitude = self.draw.longitude()
            arguments = self.draw.arguments(latitude, longitude, locale)
            year = self.draw.rng.randint(FIRST_YEAR, LAST_YEAR - 1)
            solstice = int(ref.EncodeDate(year, month, 21))
            day = solstice + self.draw.rng.randint(-21, 21)
            case = self.add(kind, arguments, day, self.draw.ms_of_day(), self.draw.zone(), locale, latitude)
            wanted = 'polar-day' if polar_day else 'polar-night'
            if wanted in case['tags']:
                made += 1
            else:
                self.drop(kind)

    def drop(self, kind):
        self.cases.pop()
        self.serial[kind] -= 1

    def moon_gap_cases(self, entry_index, south, count):
        """UT days on which one Moon line is "---" while the others show times: found by
        walking forward day by day from a random day at a random place of the mid band."""
        entry, key, index = MOON_ENTRIES[entry_index]
        kind = 'no-%s-%s' % (key.replace('_', ''), 'south' if south else 'north')
        made = 0
        while made < count:
            locale, arguments, location, latitude = self.place('mid', south)
            day = self.draw.day(FIRST_DAY, LAST_DAY - 60)
            for d in range(day, day + 60):
                try:
                    if ref._day_search(entry, d, location) is None:
                        break
                except ref.ArithmeticFault:
                    continue
            else:
                continue
            case = self.add(kind, arguments, d, self.draw.ms_of_day(), self.draw.zone(), locale, latitude)
            if ('no-' + key.replace('_', '')) in case['tags']:
                made += 1
            else:
                self.drop(kind)

    def moon_none_cases(self, south, count):
        """UT days on which the Moon does not cross its standard altitude at a high
        latitude, so that all three Moon lines are "---"."""
        kind = 'moon-no-events-%s' % ('south' if south else 'north')
        made = 0
        while made < count:
            locale, arguments, location, latitude = self.place(self.draw.rng.choice(('subpolar', 'polar')), south)
            if abs(latitude) < 62:
                continue
            day = self.draw.day(FIRST_DAY, LAST_DAY - 30)
            for d in range(day, day + 30):
                try:
                    ref.MoonRise(float(d), location.Latitude, location.Longitude)
                except ref.ArithmeticFault:
                    break
            else:
                continue
            case = self.add(kind, arguments, d, self.draw.ms_of_day(), self.draw.zone(), locale, latitude)
            if 'moon-no-events' in case['tags']:
                made += 1
            else:
                self.drop(kind)

    def special_cases(self):
        """Places and numbers chosen by hand; instants and zones drawn."""
        draw = self.draw
        specials = (
            # kind, arguments in the C / en_US locales, in de_DE, latitude
            ('default-place', [], [], 55.03),
            ('default-place', ['Tarn'], ['Tarn'], 55.03),
            ('default-place', ['12.5', '-3.25'], ['12,5', '-3,25'], 55.03),
            ('equator', ['Equator', '0', '-32.5'], ['Equator', '0', '-32,5'], 0.0),
            ('equator', ['Quito', '-0', '78.51'], ['Quito', '-0', '78,51'], 0.0),
            ('prime-meridian', ['Meridian', 'Mark', '51.4779', '0'], ['Meridian', 'Mark', '51,4779', '0'], 51.4779),
            ('date-line', ['Date', 'Line', '-17.5', '180'], ['Date', 'Line', '-17,5', '180'], -17.5),
            ('date-line', ['Date', 'Line', '65.75', '-180'], ['Date', 'Line', '65,75', '-180'], 65.75),
            ('north-pole', ['Pole', '90', '0'], ['Pole', '90', '0'], 90.0),
            ('south-pole', ['Pole', '-90', '-45'], ['Pole', '-90', '-45'], -90.0),
            ('exponent', ['Sable', 'Reach', '4.5e1', '-1.2E+2'], ['Sable', 'Reach', '4,5e1', '-1,2E+2'], 45.0),
            ('many-digits', ['Kells', '53.123456789012345', '6.98765432109876'],
             ['Kells', '53,123456789012345', '6,98765432109876'], 53.123456789012345),
            ('blanks-in-number', ['Brenna', ' 47.25 ', ' -8.5'], ['Brenna', ' 47,25 ', ' -8,5'], 47.25),
            ('long-name', ['The', 'Old', 'Harbour', 'Light', 'of', 'Cape', 'Varn', '-41.29', '-174.78'],
             ['The', 'Old', 'Harbour', 'Light', 'of', 'Cape', 'Varn', '-41,29', '-174,78'], -41.29),
        )
        for kind, point, comma, latitude in specials:
            locale = draw.locale()
            arguments = comma if locale == DE else point
            self.add(kind, list(arguments), draw.day(), draw.ms_of_day(), draw.zone(), locale, latitude)
        # Numbers that are not numbers in the locale: the error text, no report.
        for arguments, locale in ((['Home', '59.91', '-10.75'], DE), (['Home', '59,91', '-10,75'], C),
                                  (['Home', '59,91', '-10,75'], EN), (['Home', '59.91', '10.75W'], C),
                                  (['Home', 'north', '-10.75'], EN)):
            self.add('error', arguments, draw.day(), draw.ms_of_day(), draw.zone(), locale, 0.0)
        # The first and the last day of the range.
        for day in (FIRST_DAY, LAST_DAY):
            locale, arguments, _, latitude = self.place(draw.rng.choice(('mid', 'subpolar', 'polar')),
                                                        draw.rng.random() < 0.5)
            self.add('range-end', arguments, day, draw.ms_of_day(), draw.zone(), locale, latitude)


    def offset_change_cases(self, zone, south, count):
        """UT days on which the zone's offset changes between the instants of the rise,
        transit and set lines, at a place of the mid band on the zone's side of the
        equator: the day of a change of daylight saving time found in a random year."""
        kind = 'offset-change-%s' % zone.split('/')[-1].lower()
        tz = ref.zoneinfo.ZoneInfo(zone)
        made = 0
        while made < count:
            locale, arguments, _, latitude = self.place('mid', south)
            year = self.draw.rng.randint(1990, LAST_YEAR)
            first = int(ref.EncodeDate(year, 1, 1))
            changes = []
            for d in range(first, first + 365):
                at = datetime.datetime(1899, 12, 30, tzinfo=datetime.timezone.utc) + datetime.timedelta(days=d)
                if at.astimezone(tz).utcoffset() != (at + datetime.timedelta(days=1)).astimezone(tz).utcoffset():
                    changes.append(d)
            if not changes:
                continue
            day = self.draw.rng.choice(changes)
            case = self.add(kind, arguments, day, self.draw.ms_of_day(), zone, locale, latitude)
            if 'offset-changes-on-the-day' in case['tags']:
                made += 1
            else:
                self.drop(kind)

    def out_of_range_cases(self):
        """A latitude beyond 90 degrees and a longitude beyond 360: taken as they are."""
        for point, comma in ((['Beyond', '100', '400'], ['Beyond', '100', '400']),
                             (['Beyond', '-95.5', '-720.25'], ['Beyond', '-95,5', '-720,25'])):
            locale = self.draw.locale()
            arguments = comma if locale == DE else point
            latitude = float(arguments[-2].replace(',', '.'))
            self.add('out-of-range', list(arguments), self.draw.day(), self.draw.ms_of_day(), self.draw.zone(),
                     locale, latitude)


def counts_table(cases):
    """The counts of docs/vectors.md as Markdown: cases by latitude band and hemisphere,
    then by what they show, by locale and by century."""
    hemispheres = ('north', 'south', 'equator')
    bands = collections.Counter()
    shows = collections.Counter()
    for case in cases:
        if 'error' in case:
            shows['error: a number that does not read'] += 1
            continue
        tags = case['tags']
        band = tags[0]
        hemisphere = next(t for t in tags if t in hemispheres)
        bands[band, hemisphere] += 1
        for tag in tags[2:]:
            shows[tag] += 1
        shows['locale ' + case['locale']] += 1
        year = int(case['at'][:4]) // 100 * 100
        shows['years %d-%d' % (year, min(year + 99, LAST_YEAR))] += 1
    out = ['| band | north | south | equator | all |', '|---|---|---|---|---|']
    for band, low, high in BANDS:
        row = [bands[band, h] for h in hemispheres]
        out.append('| %s (%g-%g) | %s | %d |' % (band, low, high, ' | '.join(map(str, row)), sum(row)))
    row = [bands['beyond-90', h] for h in hemispheres]
    if sum(row):
        out.append('| beyond 90 | %s | %d |' % (' | '.join(map(str, row)), sum(row)))
    out.append('| all | %s | %d |' % (' | '.join(str(sum(n for (_, hh), n in bands.items() if hh == h)) for h in hemispheres),
                                      sum(bands.values())))
    out += ['', '| cases that show | cases |', '|---|---|']
    out += ['| %s | %d |' % (key, n) for key, n in sorted(shows.items())]
    out.append('| all cases | %d |' % len(cases))
    return '\n'.join(out)


def tz_version():
    try:
        with open('/usr/share/zoneinfo/tzdata.zi', encoding='utf-8') as f:
            return f.readline().split()[-1]
    except OSError:
        return 'unknown'


def main():
    if '--counts' in sys.argv[1:]:
        with open(OUTPUT, encoding='utf-8') as f:
            print(counts_table(json.load(f)['cases']))
        return 0
    started = time.time()
    builder = Builder(SEED)
    for band, count in (('mid', 45), ('subpolar', 20), ('polar', 20)):
        for south in (False, True):
            builder.random_cases(band, south, count)
    for south in (False, True):
        for polar_day in (True, False):
            builder.polar_sun_cases(south, polar_day, 8)
    for south in (False, True):
        builder.moon_none_cases(south, 4)
        for entry_index in range(3):
            builder.moon_gap_cases(entry_index, south, 4)
    builder.special_cases()
    for zone, south in (('Europe/Berlin', False), ('America/New_York', False), ('Australia/Sydney', True),
                        ('Pacific/Auckland', True)):
        builder.offset_change_cases(zone, south, 2)
    builder.out_of_range_cases()

    document = {
        'format': 'selvara-status-vectors',
        'version': 1,
        'generator': 'tests/reference/make_vectors.py',
        'seed': SEED,
        'tz_database': tz_version(),
        'cases': builder.cases,
    }
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, 'w', encoding='utf-8') as out:
        json.dump(document, out, indent=1, ensure_ascii=False)
        out.write('\n')
    print('wrote %d cases to %s in %.0f s' % (len(builder.cases), os.path.normpath(OUTPUT), time.time() - started))
    print(counts_table(builder.cases))
    return 0


if __name__ == '__main__':
    sys.exit(main())
