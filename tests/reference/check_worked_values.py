"""Checks the reference model against the published worked values of angles, calendar,
nutation (Astronomical Algorithms, ch. 22), Sun (ch. 25), Moon (ch. 47), phases (ch. 49),
illumination (ch. 48), sidereal time and parallax (ch. 12, 40) and interpolation (ch. 3, 15).

A value published with d decimals passes when |got - want| <= half a unit of its last
decimal (plus a hair).  Run: /usr/bin/python3 tests/reference/check_worked_values.py
"""

import datetime
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from reference import *  # noqa: E402,F401,F403
import reference as ref  # noqa: E402

passed = 0
failed = []


def near(name, got, want, decimals):
    """want is the published decimal text; decimals taken from it unless told."""
    global passed
    tolerance = Fraction(1, 2) * Fraction(1, 10 ** decimals) * Fraction(1001, 1000)
    if abs(ref._exact(X(got)) - Fraction(want)) <= tolerance:
        passed += 1
    else:
        failed.append('%s: want %s, got %s' % (name, want, mpmath.nstr(X(got), 20)))


def value(name, want_text, got):
    """A value checked to the decimals of its published text."""
    decimals = len(want_text.split('.')[1]) if '.' in want_text else 0
    near(name, got, want_text, decimals)


def same(name, got, want):
    global passed
    if got == want:
        passed += 1
    else:
        failed.append('%s: want %r, got %r' % (name, want, got))


def truth(name, condition, detail=''):
    global passed
    if condition:
        passed += 1
    else:
        failed.append('%s %s' % (name, detail))


def raises(name, error, function, *args):
    global passed
    try:
        result = function(*args)
    except error:
        passed += 1
        return
    except Exception as other:  # noqa: BLE001
        failed.append('%s: want %s, got %s' % (name, error.__name__, type(other).__name__))
        return
    failed.append('%s: want %s, got the value %r' % (name, error.__name__, result))


def instant(name, got, want_text):
    """An instant published as 'YYYY-MM-DD HH:MM:SS.s' (UT), to a tenth of a second."""
    when = datetime.datetime.strptime(want_text, '%Y-%m-%d %H:%M:%S.%f')
    delta = when - datetime.datetime(1899, 12, 30)
    want_days = Fraction(delta.days) + Fraction(delta.seconds * 10 ** 6 + delta.microseconds, 86400 * 10 ** 6)
    got_seconds = (Fraction(got) - want_days) * 86400
    global passed
    if abs(got_seconds) <= Fraction(1, 20) * Fraction(1001, 1000):
        passed += 1
    else:
        failed.append('%s: want %s, got %s' % (name, want_text, IsoUtc(got)))


def main():
    # --- Angles and calendar ------------------------------------------------------------
    for x, want in (('-30', 330), ('360', 0), ('720', 0), ('540', 180), ('180', 180), ('-180', 180),
                    ('-360.5', '359.5')):
        same('NormalizeDegrees(%s)' % x, NormalizeDegrees(C(x)), C(str(want)))
    same('NormalizeDegrees(359.999) stays', NormalizeDegrees(C('359.999')), C('359.999'))
    same('NormalizeDegrees(-1e-20) is exactly 360', NormalizeDegrees(C('-1e-20')), mpf(360))

    same('SinDeg(390) equals SinDeg(30)', SinDeg(390), SinDeg(30))
    value('SinDeg(30)', '0.5', SinDeg(30))
    value('CosDeg(-60)', '0.5', CosDeg(-60))
    value('TanDeg(45)', '1', TanDeg(45))
    truth('TanDeg(90) is very large and finite', abs(TanDeg(90)) > mpf('1e15') and mpmath.isfinite(TanDeg(90)))

    near('ArcSinDeg(0.5)', ArcSinDeg(C('0.5')), '30', 12)
    near('ArcCosDeg(0)', ArcCosDeg(0), '90', 15)
    near('ArcCosDeg(0.5)', ArcCosDeg(C('0.5')), '60', 12)
    raises('ArcSinDeg(1)', DivisionByZero, ArcSinDeg, 1)
    raises('ArcSinDeg(-1)', DivisionByZero, ArcSinDeg, -1)
    raises('ArcCosDeg(1)', DivisionByZero, ArcCosDeg, 1)
    raises('ArcCosDeg(1.0000001)', InvalidOperation, ArcCosDeg, C('1.0000001'))
    raises('ArcSinDeg(-2)', InvalidOperation, ArcSinDeg, -2)

    for y, x, want in ((1, 1, '45'), (1, -1, '135'), (-1, -1, '225'), (-1, 1, '-45'), (0, -1, '180')):
        near('ArcTan2Deg(%d, %d)' % (y, x), ArcTan2Deg(y, x), want, 15)
    raises('ArcTan2Deg(1, 0)', DivisionByZero, ArcTan2Deg, 1, 0)
    raises('ArcTan2Deg(0, 0)', InvalidOperation, ArcTan2Deg, 0, 0)

    for t, want in ((36526.0, '2451544.5'), (0.0, '2415018.5'), (-115859.0, '0'), (-115858.5, '2299160.0')):
        same('DateTimeToJulian(%s)' % t, DateTimeToJulian(t), C(want))
    same('DateTimeToJulian of an instant later on 1582-10-14', DateTimeToJulian(-115858.75), C('2299159.75'))
    for j, want in (('2451545.0', 36526.5), ('2299160.5', -115858.0), ('2299160.0', 0.0)):
        same('JulianToDateTime(%s)' % j, JulianToDateTime(C(j)), want)
    for date, want in (((1582, 10, 14), -115859.0), ((1582, 10, 15), -115858.0), ((1899, 12, 30), 0.0),
                       ((2000, 1, 1), 36526.0)):
        same('EncodeDate%r' % (date,), EncodeDate(*date), want)

    # Time zone offset at the instant, also for a zone without daylight-saving rules.
    winter, summer = DateTimeFromUtc(datetime.datetime(2024, 1, 15, 12)), DateTimeFromUtc(datetime.datetime(2024, 7, 15, 12))
    same('UtcBiasMinutes Tokyo', UtcBiasMinutes(Environment('Asia/Tokyo', 'C.UTF-8'), winter), -540)
    same('UtcBiasMinutes Berlin winter', UtcBiasMinutes(Environment('Europe/Berlin', 'C.UTF-8'), winter), -60)
    same('UtcBiasMinutes Berlin summer', UtcBiasMinutes(Environment('Europe/Berlin', 'C.UTF-8'), summer), -120)
    same('UtcBiasMinutes New York summer', UtcBiasMinutes(Environment('America/New_York', 'C.UTF-8'), summer), 240)
    # The offset of the UT instant, not of a wall-clock time that reads like it: just after
    # a change the two differ (Berlin 2024-03-31 01:00 UT, Sydney 2024-04-06 16:00 UT,
    # ten hours in which the UT reading is a local time before the change).
    for zone, fields, want in (('Europe/Berlin', (2024, 3, 31, 0, 59), -60), ('Europe/Berlin', (2024, 3, 31, 1, 1), -120),
                               ('Europe/Berlin', (2024, 10, 27, 0, 59), -120), ('Europe/Berlin', (2024, 10, 27, 1, 1), -60),
                               ('Australia/Sydney', (2024, 4, 6, 15, 59), -660), ('Australia/Sydney', (2024, 4, 6, 16, 1), -600),
                               ('Australia/Sydney', (2024, 10, 5, 15, 59), -600), ('Australia/Sydney', (2024, 10, 5, 16, 1), -660)):
        same('UtcBiasMinutes %s %04d-%02d-%02d %02d:%02d UT' % ((zone,) + fields),
             UtcBiasMinutes(Environment(zone, 'C.UTF-8'), DateTimeFromUtc(datetime.datetime(*fields))), want)
    # A local midnight shows the date alone; other instants in each locale's pattern.
    berlin_midnight = DateTimeFromUtc(datetime.datetime(2024, 3, 14, 23))
    same('FormatLocalDateTime local midnight',
         FormatLocalDateTime(Environment('Europe/Berlin', 'de_DE.UTF-8'), berlin_midnight), '15.03.2024')
    same('FormatLocalDateTime local midnight, C locale',
         FormatLocalDateTime(Environment('Europe/Berlin', 'C.UTF-8'), berlin_midnight), '03/15/24')
    afternoon = DateTimeFromUtc(datetime.datetime(2024, 7, 15, 17, 5, 9))
    same('FormatLocalDateTime en_US afternoon',
         FormatLocalDateTime(Environment('America/New_York', 'en_US.UTF-8'), afternoon), '07/15/2024 01:05:09 PM')
    same('FormatLocalDateTime summer offset at the instant',
         FormatLocalDateTime(Environment('Europe/Berlin', 'C.UTF-8'), afternoon), '07/15/24 19:05:09')
    same('FormatLocalDateTime keeps seconds unrounded',
         FormatLocalDateTime(Environment('Asia/Tokyo', 'C.UTF-8'),
                             DateTimeFromUtc(datetime.datetime(2024, 1, 1, 3, 4, 5, 999000))), '01/01/24 12:04:05')

    # --- Nutation, 1987-04-10 00:00 -------------------------------------------------------
    trace = {}
    p = BodyPosition(Longitude=300, Latitude=0, Distance=C('123456.789'), Parallax=C('0.25'))
    ApplyNutation(p, 31877.0, trace)
    value('1987-04-10 T', '-0.127296372', trace['T'])
    value('1987-04-10 DeltaPsi (arcsec)', '-3.7909', trace['DeltaPsi'] * 3600)
    value('1987-04-10 DeltaEps (arcsec)', '9.4417', trace['DeltaEps'])
    value('1987-04-10 Eps0 (arcsec)', '84387.4074', trace['Eps0'])
    value('1987-04-10 Eps', '23.4435692', trace['Eps'])
    value('1987-04-10 lon 300: Longitude', '299.998947', p.Longitude)
    value('1987-04-10 lon 300: RightAscension', '-57.819001', p.RightAscension)
    value('1987-04-10 lon 300: Declination', '-20.154213', p.Declination)
    same('ApplyNutation leaves Distance, Latitude, Parallax',
         (p.Distance, p.Latitude, p.Parallax), (C('123456.789'), mpf(0), C('0.25')))
    p = BodyPosition(Longitude=0, Latitude=0)
    ApplyNutation(p, 31877.0)
    value('1987-04-10 lon 0: Longitude', '359.998947', p.Longitude)
    value('1987-04-10 lon 0: RightAscension', '-0.000966', p.RightAscension)
    value('1987-04-10 lon 0: Declination', '-0.000419', p.Declination)
    p = BodyPosition(Longitude=100, Latitude=2)
    trace = {}
    ApplyNutation(p, -115859.0, trace)
    value('before 1582-10-15: T', '-67.1196', trace['T'])
    truth('before 1582-10-15: finite record',
          all(mpmath.isfinite(v) for v in (p.Longitude, p.RightAscension, p.Declination)))

    # --- Sun ------------------------------------------------------------------------------
    trace = {}
    sun = BodyPosition()
    ComputeSunPosition(sun, 36526.5, trace)
    value('Sun J2000 C', '-0.084302', trace['C'])
    value('Sun J2000 Theta', '280.382148', trace['Theta'])
    value('Sun J2000 R', '0.98330845', trace['R'])
    value('Sun J2000 Distance', '147100848.8', sun.Distance)
    value('Sun J2000 Longitude', '280.372493', sun.Longitude)
    value('Sun J2000 RightAscension', '-78.717723', sun.RightAscension)
    value('Sun J2000 Declination', '-23.032389', sun.Declination)
    trace = {}
    sun = BodyPosition()
    ComputeSunPosition(sun, 33890.0, trace)
    value('Sun 1992-10-13 T', '-0.072183436', trace['T'])
    value('Sun 1992-10-13 L0 reduced', '201.807187', NormalizeDegrees(trace['L0']))
    value('Sun 1992-10-13 M reduced', '278.993956', NormalizeDegrees(trace['M']))
    value('Sun 1992-10-13 e', '0.016711651', trace['e'])
    value('Sun 1992-10-13 C', '-1.897321', trace['C'])
    value('Sun 1992-10-13 Theta', '199.909865', trace['Theta'])
    value('Sun 1992-10-13 R', '0.99766195', trace['R'])
    value('Sun 1992-10-13 Distance', '149248102.4', sun.Distance)
    value('Sun 1992-10-13 longitude before nutation', '199.904161', trace['LongitudeBeforeNutation'])
    value('Sun 1992-10-13 nutation in longitude (arcsec)', '15.908', trace['DeltaPsi'] * 3600)
    value('Sun 1992-10-13 true obliquity', '23.4401444', trace['Eps'])
    value('Sun 1992-10-13 Longitude', '199.908579', sun.Longitude)
    value('Sun 1992-10-13 RightAscension', '198.380467', sun.RightAscension)
    value('Sun 1992-10-13 Declination', '-7.784981', sun.Declination)
    same('Sun Latitude is exactly 0', sun.Latitude, mpf(0))

    # --- Moon -----------------------------------------------------------------------------
    same('Table 47.A SumL coefficients', sum(r[4] for r in MOON_LONGITUDE_DISTANCE_TERMS), 8279751)
    same('Table 47.A SumR coefficients', sum(r[5] for r in MOON_LONGITUDE_DISTANCE_TERMS), -28257908)
    same('Table 47.A zero SumR rows', [i + 1 for i, r in enumerate(MOON_LONGITUDE_DISTANCE_TERMS) if r[5] == 0],
         [15, 29, 34, 37, 39, 45, 46, 51, 53, 54, 55, 56, 58, 59])
    same('Table 47.A zero SumL rows', [i + 1 for i, r in enumerate(MOON_LONGITUDE_DISTANCE_TERMS) if r[4] == 0], [60])
    same('Table 47.A |M| = 2 rows', [i + 1 for i, r in enumerate(MOON_LONGITUDE_DISTANCE_TERMS) if abs(r[1]) == 2],
         [32, 34, 35, 43, 44, 57])
    same('Table 47.B SumB coefficients', sum(r[4] for r in MOON_LATITUDE_TERMS), 6044003)
    same('Table 47.B |M| = 2 rows', [i + 1 for i, r in enumerate(MOON_LATITUDE_TERMS) if abs(r[1]) == 2], [44, 60])

    trace = {}
    moon = BodyPosition()
    ComputeMoonPosition(moon, 33706.0, trace)
    value('Moon 1992-04-12 T', '-0.077221081', trace['T'])
    for key, want in (('Lp', '134.290186'), ('D', '113.842309'), ('M', '97.643514'), ('Mp', '5.150839'),
                      ('F', '219.889726'), ('A1', '109.568478'), ('A2', '123.783225'), ('A3', '229.531639')):
        value('Moon 1992-04-12 %s reduced' % key, want, NormalizeDegrees(trace[key]))
    value('Moon 1992-04-12 E', '1.000194', trace['E'])
    value('Moon 1992-04-12 SumL', '-1127526.4', trace['SumL'])
    value('Moon 1992-04-12 SumB', '-3229126.8', trace['SumB'])
    value('Moon 1992-04-12 SumR', '-16590875.5', trace['SumR'])
    value('Moon 1992-04-12 longitude before nutation', '133.162660', NormalizeDegrees(trace['LongitudeBeforeNutation']))
    value('Moon 1992-04-12 Latitude', '-3.229127', moon.Latitude)
    value('Moon 1992-04-12 Distance', '368409.68', moon.Distance)
    value('Moon 1992-04-12 nutation in longitude (arcsec)', '16.597', trace['DeltaPsi'] * 3600)
    value('Moon 1992-04-12 true obliquity', '23.4406354', trace['Eps'])
    value('Moon 1992-04-12 Longitude', '133.167270', moon.Longitude)
    value('Moon 1992-04-12 RightAscension', '134.688474', moon.RightAscension)
    value('Moon 1992-04-12 Declination', '13.768365', moon.Declination)
    trace = {}
    moon = BodyPosition()
    ComputeMoonPosition(moon, 36526.5, trace)
    same('Moon J2000 E', trace['E'], mpf(1))
    value('Moon J2000 SumL', '5002262.0', trace['SumL'])
    value('Moon J2000 SumB', '5171280.0', trace['SumB'])
    value('Moon J2000 SumR', '17444255.5', trace['SumR'])
    value('Moon J2000 longitude before nutation', '223.318721', trace['LongitudeBeforeNutation'])
    value('Moon J2000 Latitude', '5.171280', moon.Latitude)
    value('Moon J2000 Distance', '402444.82', moon.Distance)
    value('Moon J2000 Longitude', '223.314854', moon.Longitude)
    value('Moon J2000 RightAscension', '222.443705', moon.RightAscension)
    value('Moon J2000 Declination', '-10.897519', moon.Declination)

    # --- Phases ---------------------------------------------------------------------------
    for kind, want in ((0, '2000-01-06 18:14:45.4'), (1, '2000-01-14 13:35:09.0'), (2, '2000-01-21 04:41:27.4'),
                       (3, '2000-01-28 07:57:50.2')):
        instant('PhaseInstant(%d, 2000-01-01)' % kind, PhaseInstant(kind, 36526.0), want)
    trace = {}
    got = PhaseInstant(0, EncodeDate(1977, 2, 15), trace)
    instant('PhaseInstant(0, 1977-02-15)', got, '1977-02-18 03:37:41.4')
    same('PhaseInstant(0, 1977-02-15) k', trace['k'], mpf(-283))
    x = EncodeDate(2004, 12, 21)
    last_new = PreviousPhase(0, x)
    instant('PreviousPhase(0, 2004-12-21)', last_new, '2004-12-12 01:30:02.9')
    instant('NextPhase(1, last new moon)', NextPhase(1, last_new), '2004-12-18 16:40:46.3')
    instant('NextPhase(2, last new moon)', NextPhase(2, last_new), '2004-12-26 15:07:22.1')
    instant('NextPhase(3, last new moon)', NextPhase(3, last_new), '2005-01-03 17:46:41.9')
    instant('NextPhase(0, 2004-12-21)', NextPhase(0, x), '2005-01-10 12:03:49.4')
    same('PreviousPhase before 1582 ends with 0', PreviousPhase(0, EncodeDate(1500, 1, 1)), 0.0)
    # Bracketing and spacing of successive phases, sampled from 1900 to 2100.
    worst = []
    for step in range(0, 73050, 997):
        x = EncodeDate(1900, 1, 1) + step + 0.37
        for kind in range(4):
            before, after = PreviousPhase(kind, x), NextPhase(kind, x)
            following = NextPhase(kind, to_double(X(after) + Fraction(1, 86400)))
            if not (before <= x <= after and after - before <= 29.93 and 29.17 <= following - after <= 29.93):
                worst.append((x, kind, before, after, following))
    truth('PreviousPhase <= x <= NextPhase, spacing 29.17..29.93 days', not worst, repr(worst[:3]))

    # --- Age, phase angle, illumination ---------------------------------------------------
    for t, age, angle, fraction, distance in ((33706.0, '9.091143', '69.075288', '0.678570', '368409.68'),
                                              (33719.0, '22.233674', '-90.890041', '0.492233', '404095.08'),
                                              (36526.5, '24.850184', '-122.659406', '0.230178', None)):
        value('MoonAge(%s)' % t, age, MoonAge(t))
        value('PhaseAngle(%s)' % t, angle, PhaseAngle(t))
        value('IlluminatedFraction(%s)' % t, fraction, IlluminatedFraction(t))
        if distance:
            value('MoonDistance(%s)' % t, distance, MoonDistance(t))

    # --- Sidereal time and topocentric place ----------------------------------------------
    value('SiderealTime(1987-04-10)', '197.693195', SiderealTime(31877.0))
    value('SiderealTime(J2000)', '280.46061837', SiderealTime(36526.5))
    same('ObserverPlace at latitude 0, height 0', ObserverPlace(0, 0), (mpf(0), mpf(1)))
    t = 33706.0
    # With the Moon on the meridian (H = 0) the right ascension stays, and the declination
    # decreases exactly when rho sin phi' / rho cos phi' exceeds tan(declination).
    for latitude, longitude in ((C('55.03'), C('1.25')), (C('-33.87'), C('-151.21')), (C('13.0'), 0), (C('-80'), 5)):
        moon = BodyPosition()
        ComputeMoonPosition(moon, t)
        moon.RightAscension = SiderealTime(t) - X(longitude)
        dec = moon.Declination
        TopocentricCorrection(moon, t, latitude, longitude, 0)
        rho_sin, rho_cos = ObserverPlace(latitude, 0)
        label = 'H = 0 at latitude %s' % mpmath.nstr(latitude, 5)
        same(label + ': RightAscension unchanged', moon.RightAscension, SiderealTime(t) - X(longitude))
        same(label + ': declination decreases iff south of the zenith',
             moon.Declination < dec, rho_sin / rho_cos > mpmath.tan(dec * PI / 180))
    once, twice = BodyPosition(), BodyPosition()
    ComputeMoonPosition(once, t)
    ComputeMoonPosition(twice, t)
    TopocentricCorrection(once, t, C('55.03'), C('1.25'), 0)
    TopocentricCorrection(twice, t, C('55.03'), C('1.25'), 0)
    TopocentricCorrection(twice, t, C('55.03'), C('1.25'), 0)
    truth('A second TopocentricCorrection corrects again', twice.Declination != once.Declination)

    # --- Interpolation and rise/transit/set -----------------------------------------------
    same('InterpolateAngle(359, 1, 3, 0.5)', InterpolateAngle(359, 1, 3, C('0.5')), mpf(2))
    same('InterpolateAngle n = 0 is y2', InterpolateAngle(10, 20, 40, 0), mpf(20))
    same('InterpolateAngle n = 1 is y2 + b', InterpolateAngle(10, 20, 40, 1), mpf(40))
    same('InterpolateAngle(-350 step)', InterpolateAngle(0, -350, -340, 0), mpf(-350))
    whole, with_time = SunRise(45366.0, C('55.03'), C('1.25')), SunRise(45366.75, C('55.03'), C('1.25'))
    same('A time of day gives the Sun events of the whole day', with_time, whole)
    raises('Polar night: Sun transit fails too', ArithmeticFault, SunTransit, EncodeDate(2024, 12, 21),
           C('78.22'), C('-15.65'))
    raises('Polar day: Sun rise fails', ArithmeticFault, SunRise, EncodeDate(2024, 6, 21), C('78.22'), C('-15.65'))
    raises('Latitude 90: every call fails', ArithmeticFault, MoonTransit, EncodeDate(2024, 3, 15), 90, 0)

    # --- Status texts built on the above ---------------------------------------------------
    c_env, de_env = Environment('Europe/Berlin', 'C.UTF-8'), Environment('Europe/Berlin', 'de_DE.UTF-8')
    for arguments, env, want in (([], c_env, 'Harlsend 55.03N 1.25W'), (['x'], c_env, 'Harlsend 55.03N 1.25W'),
                                 (['10', '20'], c_env, 'Harlsend 55.03N 1.25W'),
                                 (['Home', '59.91', '-10.75'], c_env, 'Home 59.91N 10.75E'),
                                 (['Old', 'Harbour', 'Light', '40.71', '74.01'], c_env, 'Old Harbour Light 40.71N 74.01W'),
                                 (['Zero', '0', '-0'], c_env, 'Zero 0 0'),
                                 (['South', '-33.87', '151.21'], c_env, 'South 33.87S 151.21W'),
                                 (['Home', '59,91', '-10,75'], de_env, 'Home 59,91N 10,75E'),
                                 ([], de_env, 'Harlsend 55,03N 1,25W')):
        same('Caption %r %s' % (arguments, env.locale), LoadLocation(arguments, env).Name, want)
    for arguments, env, bad in ((['Home', '59.91', '-10,75'], de_env, '59.91'), (['Home', '59,91', '10.75'], de_env, '10.75'),
                                (['Home', '59.91N', '10.75W'], c_env, '59.91N'), (['Home', '59.91', 'x'], c_env, 'x')):
        try:
            LoadLocation(arguments, env)
            failed.append('LoadLocation %r: want an error' % arguments)
        except NumberConversionError as error:
            same('LoadLocation error %r' % arguments, str(error), "'%s' is not a valid floating point value" % bad)
    for age, want in (('1.25', 'Age: 1 days, 6 hours, 0 minutes.'), ('0.5', 'Age: 0 days, 12 hours, 0 minutes.'),
                      ('3.9999999999', 'Age: 4 days, 0 hours, 0 minutes.')):
        same('AgeLine(%s)' % age, AgeLine(C(age)), want)
    for percent, waxing_name, waning_name in ((4, 'New moon ', 'New moon '), (5, 'Crescent moon ', 'Old moon '),
                                              (45, 'Crescent moon ', 'Old moon '), (46, 'First quarter ', 'Last quarter '),
                                              (54, 'First quarter ', 'Last quarter '), (55, 'Gibbous moon ', 'Waning moon '),
                                              (95, 'Gibbous moon ', 'Waning moon '), (96, 'Full moon ', 'Full moon ')):
        same('PhaseName(%d)' % percent, (PhaseName(percent, False), PhaseName(percent, True)), (waxing_name, waning_name))
    for percent, waxing_icon, waning_icon in ((0, 1, 1), (12, 1, 1), (13, 2, 28), (46, 7, 23), (86, 14, 16),
                                              (87, 15, 15), (100, 15, 15)):
        same('IconNumber(%d)' % percent, (IconNumber(percent, False), IconNumber(percent, True)), (waxing_icon, waning_icon))
    same('Round(12.5) ties to even', Round(C('12.5')), 12)

    print('worked values: %d passed, %d failed' % (passed, len(failed)))
    for line in failed:
        print('  FAIL ' + line)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
