"""Independent reference model of the Moon status computation (Astronomical Algorithms,
ch. 7, 12, 13, 15, 22, 25, 40, 47, 48, 49), written in Python to cross-check the C++ code.

The C++ program computes every intermediate in 80-bit extended precision.  This model
emulates that with mpmath at a 64-bit significand: every arithmetic operation and every
elementary function rounds to 64 bits, to nearest with ties to even.  Named decimal
constants are the 64-bit values nearest to their decimals; whole numbers are exact.
DateTime values (days since 1899-12-30 00:00) are Python floats, i.e. IEEE doubles, and
every narrowing from extended to DateTime rounds to nearest.

Arithmetic faults (square root of a negative number, a division by zero, 0/0, a
float-to-integer conversion out of range, an overflow) raise ArithmeticFault at the
operation that causes them.  Only the rise/transit/set lines catch it, per body.

Run with /usr/bin/python3 (needs python3-mpmath).
"""

import datetime
import re
import zoneinfo
from decimal import Decimal, Context, ROUND_HALF_EVEN
from fractions import Fraction

import mpmath
import mpmath.libmp as libmp
from mpmath import mp, mpf

mp.prec = 64


# ----------------------------------------------------------------------------------------
# Numeric floor: extended values, faults, rounding
# ----------------------------------------------------------------------------------------

class ArithmeticFault(Exception):
    """An arithmetic fault raised at the operation that causes it."""


class InvalidOperation(ArithmeticFault):
    pass


class DivisionByZero(ArithmeticFault):
    pass


class Overflow(ArithmeticFault):
    pass


# Largest finite 80-bit extended value: (2 - 2^-63) * 2^16383.
EXTENDED_MAX = mpf(libmp.from_man_exp(2**64 - 1, 16384 - 64))

INT64_MIN, INT64_MAX = -2**63, 2**63 - 1
INT32_MIN, INT32_MAX = -2**31, 2**31 - 1


def X(v):
    """An int, a float (IEEE double) or an mpf as an extended value (exact for doubles)."""
    return v if isinstance(v, mpf) else mpf(v)


def C(text):
    """A named decimal constant: the 64-bit-significand value nearest to its decimals."""
    q = Fraction(text)
    return mpf(libmp.from_rational(q.numerator, q.denominator, 64, 'n'))


def to_double(x):
    """Narrow an extended value to a 64-bit DateTime, rounding to nearest (ties to even)."""
    x = X(x)
    if abs(x) > mpf(libmp.from_man_exp(2**53 - 1, 1024 - 53)):
        # Beyond the largest double even after rounding would be an overflow.
        y = libmp.to_float(x._mpf_, strict=False, rnd='n')
        if y in (float('inf'), float('-inf')):
            raise Overflow('overflow narrowing to double')
        return y
    return libmp.to_float(x._mpf_, strict=True, rnd='n')


def check_overflow(x):
    if abs(x) > EXTENDED_MAX:
        raise Overflow('floating point overflow')
    return x


def Divide(a, b):
    """a / b for a divisor that is not a constant: a zero divisor raises."""
    a, b = X(a), X(b)
    if b == 0:
        if a == 0:
            raise InvalidOperation('invalid floating point operation (0/0)')
        raise DivisionByZero('floating point division by zero')
    return check_overflow(a / b)


def SquareRoot(x):
    x = X(x)
    if x < 0:
        raise InvalidOperation('invalid floating point operation (square root of a negative number)')
    return mpmath.sqrt(x)


def _exact(x):
    """The exact rational value of an extended value."""
    sign, man, exp, bc = X(x)._mpf_
    if not man:
        if X(x)._mpf_ != libmp.fzero:
            raise InvalidOperation('invalid floating point operation (not a number)')
        return Fraction(0)
    value = Fraction(man) * (Fraction(2) ** exp)
    return -value if sign else value


def _checked(n, lo, hi):
    if n < lo or n > hi:
        raise InvalidOperation('invalid floating point operation (integer conversion out of range)')
    return n


def Round(x, lo=INT64_MIN, hi=INT64_MAX):
    """Nearest integer, ties to even, as a signed integer (64-bit unless told)."""
    q = _exact(x)
    fl = q.numerator // q.denominator
    rest = q - fl
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and fl % 2 == 1):
        fl += 1
    return _checked(fl, lo, hi)


def Trunc(x, lo=INT64_MIN, hi=INT64_MAX):
    """Toward zero, as a signed integer (64-bit unless told)."""
    q = _exact(x)
    n = abs(q.numerator) // q.denominator
    return _checked(-n if q < 0 else n, lo, hi)


def Int(x):
    """Toward zero, the result an extended float."""
    x = X(x)
    return mpmath.floor(x) if x >= 0 else mpmath.ceil(x)


def Frac(x):
    x = X(x)
    return x - Int(x)


# ----------------------------------------------------------------------------------------
# Angles (Astronomical Algorithms, ch. 1 and 13 conventions)
# ----------------------------------------------------------------------------------------

PI = C('3.14159265358979323851')
HALF_PI = C('1.57079632679489661926')


def DegToRad(d):
    return (X(d) * PI) / 180


def RadToDeg(r):
    return (X(r) * 180) / PI


def NormalizeDegrees(x):
    x = X(x)
    n = Round(x / 360)
    r = x - X(n * 360)
    while r < 0:
        r = r + 360
    return r


def SinDeg(x):
    return mpmath.sin(DegToRad(NormalizeDegrees(x)))


def CosDeg(x):
    return mpmath.cos(DegToRad(NormalizeDegrees(x)))


def TanDeg(x):
    r = DegToRad(NormalizeDegrees(x))
    return Divide(mpmath.sin(r), mpmath.cos(r))


def ArcSinRad(x):
    x = X(x)
    s = 1 - x * x
    q = Divide(x, SquareRoot(s))
    return mpmath.atan(q)


def ArcCosRad(x):
    return HALF_PI - ArcSinRad(x)


def ArcSinDeg(x):
    return RadToDeg(ArcSinRad(x))


def ArcCosDeg(x):
    return RadToDeg(ArcCosRad(x))


def ArcTanDeg(x):
    return RadToDeg(mpmath.atan(X(x)))


def ArcTan2Deg(y, x):
    y, x = X(y), X(x)
    a = mpmath.atan(Divide(y, x))
    if x < 0:
        a = a + PI
    return RadToDeg(a)


# ----------------------------------------------------------------------------------------
# Calendar (Astronomical Algorithms, ch. 7)
# ----------------------------------------------------------------------------------------

EPOCH = datetime.date(1899, 12, 30)


def EncodeDate(year, month, day):
    """DateTime of a proleptic Gregorian date at 00:00."""
    return float((datetime.date(year, month, day) - EPOCH).days)


DATE_1582_10_14 = EncodeDate(1582, 10, 14)   # -115859
DATE_1582_10_15 = EncodeDate(1582, 10, 15)   # -115858
DATE_2000_01_01 = EncodeDate(2000, 1, 1)     # 36526


def DateTimeToJulian(t):
    if t <= DATE_1582_10_14:
        return mpf(0)
    return X(t) + (C('2451544.5') - X(DATE_2000_01_01))


def JulianToDateTime(j):
    j = X(j)
    if j < DateTimeToJulian(DATE_1582_10_15):
        return 0.0
    return to_double(X(DATE_2000_01_01) + (j - C('2451544.5')))


def DateTimeToMilliseconds(t):
    """An instant rounded to the nearest millisecond, counted from 1899-12-30 00:00."""
    return Round(X(t) * 86400000)


def DateTimeFromUtc(dt):
    """DateTime of a UTC datetime: the double nearest to days + milliseconds / 86400000."""
    delta = dt.replace(tzinfo=None) - datetime.datetime(1899, 12, 30)
    ms = (delta.days * 86400 + delta.seconds) * 1000 + delta.microseconds // 1000
    return float(Fraction(ms, 86400000))


def IsoUtc(t):
    """An instant as YYYY-MM-DDTHH:MM:SS.mmmZ, rounded to the millisecond."""
    ms = DateTimeToMilliseconds(t)
    dt = datetime.datetime(1899, 12, 30) + datetime.timedelta(milliseconds=ms)
    return dt.strftime('%Y-%m-%dT%H:%M:%S.') + '%03dZ' % (ms % 1000)


# ----------------------------------------------------------------------------------------
# Regional settings and local time
# ----------------------------------------------------------------------------------------

LOCALES = {
    # locale: (decimal separator, date pattern, 12-hour clock)
    'C.UTF-8': ('.', '%m/%d/%y', False),
    'en_US.UTF-8': ('.', '%m/%d/%Y', True),
    'de_DE.UTF-8': (',', '%d.%m.%Y', False),
}


class Environment:
    """The machine's time zone and the user's regional settings."""

    def __init__(self, zone, locale):
        self.zone_name = zone
        self.zone = zoneinfo.ZoneInfo(zone)
        self.locale = locale
        self.decimal_separator, self.date_pattern, self.twelve_hour = LOCALES[locale]


def UtcBiasMinutes(env, t):
    """Minutes to add to local time to get UT, for the zone's rules in force at UT instant t."""
    ms = DateTimeToMilliseconds(t)
    ut = datetime.datetime(1899, 12, 30, tzinfo=datetime.timezone.utc) + datetime.timedelta(milliseconds=ms)
    # tzinfo.utcoffset reads a datetime as the zone's wall-clock time whatever its own
    # tzinfo; the offset of the UT instant comes from converting the instant.
    offset = ut.astimezone(env.zone).utcoffset()
    return -Round(X(offset.total_seconds()) / 60, INT32_MIN, INT32_MAX)


def FormatLocalDateTime(env, t):
    b = UtcBiasMinutes(env, t)
    local = to_double(X(t) - X(b) / 1440)
    ms = DateTimeToMilliseconds(local)
    days, tod = divmod(ms, 86400000)
    date = EPOCH + datetime.timedelta(days=days)
    text = date.strftime(env.date_pattern)
    hours, rest = divmod(tod, 3600000)
    minutes, rest = divmod(rest, 60000)
    seconds = rest // 1000
    if hours == 0 and minutes == 0 and seconds == 0:
        return text
    if env.twelve_hour:
        hour12 = hours % 12 or 12
        return '%s %02d:%02d:%02d %s' % (text, hour12, minutes, seconds, 'AM' if hours < 12 else 'PM')
    return '%s %02d:%02d:%02d' % (text, hours, minutes, seconds)


# ----------------------------------------------------------------------------------------
# BodyPosition and nutation (Astronomical Algorithms, ch. 22 and 13)
# ----------------------------------------------------------------------------------------

class BodyPosition:
    __slots__ = ('Longitude', 'Latitude', 'Distance', 'RightAscension', 'Declination', 'Parallax')

    def __init__(self, **fields):
        for name in self.__slots__:
            setattr(self, name, X(fields.get(name, 0)))


# Table 22.A, first 31 rows: D, M, M', F, Omega, S, S', C, C'
# (S, C in 0.0001"; S', C' in 0.00001" per Julian century).
NUTATION_TERMS = (
    (0, 0, 0, 0, 1, -171996, -1742, 92025, 89),
    (-2, 0, 0, 2, 2, -13187, -16, 5736, -31),
    (0, 0, 0, 2, 2, -2274, -2, 977, -5),
    (0, 0, 0, 0, 2, 2062, 2, -895, 5),
    (0, 1, 0, 0, 0, 1426, -34, 54, -1),
    (0, 0, 1, 0, 0, 712, 1, -7, 0),
    (-2, 1, 0, 2, 2, -517, 12, 224, -6),
    (0, 0, 0, 2, 1, -386, -4, 200, 0),
    (0, 0, 1, 2, 2, -301, 0, 129, -1),
    (-2, -1, 0, 2, 2, 217, -5, -95, 3),
    (-2, 0, 1, 0, 0, -158, 0, 0, 0),
    (-2, 0, 0, 2, 1, 129, 1, -70, 0),
    (0, 0, -1, 2, 2, 123, 0, -53, 0),
    (2, 0, 0, 0, 0, 63, 0, 0, 0),
    (0, 0, 1, 0, 1, 63, 1, -33, 0),
    (2, 0, -1, 2, 2, -59, 0, 26, 0),
    (0, 0, -1, 0, 1, -58, -1, 32, 0),
    (0, 0, 1, 2, 1, -51, 0, 27, 0),
    (-2, 0, 2, 0, 0, 48, 0, 0, 0),
    (0, 0, -2, 2, 1, 46, 0, -24, 0),
    (2, 0, 0, 2, 2, -38, 0, 16, 0),
    (0, 0, 2, 2, 2, -31, 0, 13, 0),
    (0, 0, 2, 0, 0, 29, 0, 0, 0),
    (-2, 0, 1, 2, 2, 29, 0, -12, 0),
    (0, 0, 0, 2, 0, 26, 0, 0, 0),
    (-2, 0, 0, 2, 0, -22, 0, 0, 0),
    (0, 0, -1, 2, 1, 21, 0, -10, 0),
    (0, 2, 0, 0, 0, 17, -1, 0, 0),
    (2, 0, -1, 0, 1, 16, 0, -8, 0),
    (-2, 2, 0, 2, 2, -16, 1, 7, 0),
    (0, 1, 0, 0, 1, -15, 0, 9, 0),
)
assert len(NUTATION_TERMS) == 31


def CenturiesSinceJ2000(instant):
    jd = DateTimeToJulian(instant)
    return (jd - 2451545) / 36525


def ApplyNutation(position, instant, trace=None):
    T = CenturiesSinceJ2000(instant)
    D = NormalizeDegrees(C('297.85036') + T * (C('445267.11148') + T * (C('-0.0019142') + T / 189474)))
    M = NormalizeDegrees(C('357.52772') + T * (C('35999.05034') + T * (C('-0.0001603') - T / 300000)))
    Mp = NormalizeDegrees(C('134.96298') + T * (C('477198.867398') + T * (C('0.0086972') + T / 56250)))
    F = NormalizeDegrees(C('93.27191') + T * (C('483202.017538') + T * (C('-0.0036825') + T / 327270)))
    Om = NormalizeDegrees(C('125.04452') + T * (C('-1934.136261') + T * (C('0.0020708') + T / 450000)))
    tenth = C('0.1')
    sum_psi = mpf(0)
    sum_eps = mpf(0)
    for d, m, mp_, f, o, s, s1, c, c1 in NUTATION_TERMS:
        arg = d * D + m * M + mp_ * Mp + f * F + o * Om
        sum_psi += (s + tenth * s1 * T) * SinDeg(arg)
        sum_eps += (c + tenth * c1 * T) * CosDeg(arg)
    delta_psi = sum_psi * C('0.0001') / 3600          # degrees
    delta_eps = sum_eps * C('0.0001')                 # arcseconds
    position.Longitude = NormalizeDegrees(position.Longitude + delta_psi)
    eps0 = C('84381.448') + T * (C('-46.815') + T * (C('-0.00059') + T * C('0.001813')))
    eps = (eps0 + delta_eps) / 3600
    lam, beta = position.Longitude, position.Latitude
    y = SinDeg(lam) * CosDeg(eps) - TanDeg(beta) * SinDeg(eps)
    position.RightAscension = ArcTan2Deg(y, CosDeg(lam))
    position.Declination = ArcSinDeg(SinDeg(beta) * CosDeg(eps) + CosDeg(beta) * SinDeg(eps) * SinDeg(lam))
    if trace is not None:
        trace.update(T=T, NutationD=D, NutationM=M, NutationMp=Mp, NutationF=F, NutationOmega=Om,
                     DeltaPsi=delta_psi, DeltaEps=delta_eps,
                     Eps0=eps0, Eps=eps)


# ----------------------------------------------------------------------------------------
# Sun (Astronomical Algorithms, ch. 25, low accuracy, first-edition mean elements)
# ----------------------------------------------------------------------------------------

AU_KM = 149597869


def ComputeSunPosition(position, instant, trace=None):
    T = CenturiesSinceJ2000(instant)
    L0 = C('280.46645') + T * (C('36000.76983') + T * C('0.0003032'))
    e = C('0.016708617') + T * (C('-0.000042037') + T * C('-0.0000001236'))
    M = C('357.5291') + T * (C('35999.0503') + T * (C('-0.0001559') + T * C('-0.00000048')))
    Ceq = ((C('1.9146') + T * (C('-0.004817') + T * C('-0.000014'))) * SinDeg(M)
           + (C('0.019993') + T * C('-0.000101')) * SinDeg(2 * M)
           + C('0.00029') * SinDeg(3 * M))
    theta = NormalizeDegrees(L0 + Ceq)
    nu = M + Ceq
    R = Divide(C('1.000001018') * (1 - e * e), 1 + e * CosDeg(nu))
    position.Distance = R * AU_KM
    position.Longitude = NormalizeDegrees(theta - Divide(C('20.4898') / 3600, position.Distance / AU_KM))
    position.Latitude = mpf(0)
    if trace is not None:
        trace.update(T=T, L0=L0, e=e, M=M, C=Ceq, Theta=theta, nu=nu, R=R,
                     LongitudeBeforeNutation=position.Longitude)
    ApplyNutation(position, instant, trace)


# ----------------------------------------------------------------------------------------
# Moon (Astronomical Algorithms, ch. 47, first-edition mean elements)
# ----------------------------------------------------------------------------------------

# Table 47.A: D, M, M', F, sine coefficient of SumL (1e-6 degree), cosine coefficient of
# SumR (0.001 km).
MOON_LONGITUDE_DISTANCE_TERMS = (
    (0, 0, 1, 0, 6288774, -20905355), (2, 0, -1, 0, 1274027, -3699111), (2, 0, 0, 0, 658314, -2955968), (0, 0, 2, 0, 213618, -569925),
    (0, 1, 0, 0, -185116, 48888), (0, 0, 0, 2, -114332, -3149), (2, 0, -2, 0, 58793, 246158), (2, -1, -1, 0, 57066, -152138),
    (2, 0, 1, 0, 53322, -170733), (2, -1, 0, 0, 45758, -204586), (0, 1, -1, 0, -40923, -129620), (1, 0, 0, 0, -34720, 108743),
    (0, 1, 1, 0, -30383, 104755), (2, 0, 0, -2, 15327, 10321), (0, 0, 1, 2, -12528, 0), (0, 0, 1, -2, 10980, 79661),
    (4, 0, -1, 0, 10675, -34782), (0, 0, 3, 0, 10034, -23210), (4, 0, -2, 0, 8548, -21636), (2, 1, -1, 0, -7888, 24208),
    (2, 1, 0, 0, -6766, 30824), (1, 0, -1, 0, -5163, -8379), (1, 1, 0, 0, 4987, -16675), (2, -1, 1, 0, 4036, -12831),
    (2, 0, 2, 0, 3994, -10445), (4, 0, 0, 0, 3861, -11650), (2, 0, -3, 0, 3665, 14403), (0, 1, -2, 0, -2689, -7003),
    (2, 0, -1, 2, -2602, 0), (2, -1, -2, 0, 2390, 10056), (1, 0, 1, 0, -2348, 6322), (2, -2, 0, 0, 2236, -9884),
    (0, 1, 2, 0, -2120, 5751), (0, 2, 0, 0, -2069, 0), (2, -2, -1, 0, 2048, -4950), (2, 0, 1, -2, -1773, 4130),
    (2, 0, 0, 2, -1595, 0), (4, -1, -1, 0, 1215, -3958), (0, 0, 2, 2, -1110, 0), (3, 0, -1, 0, -892, 3258),
    (2, 1, 1, 0, -810, 2616), (4, -1, -2, 0, 759, -1897), (0, 2, -1, 0, -713, -2117), (2, 2, -1, 0, -700, 2354),
    (2, 1, -2, 0, 691, 0), (2, -1, 0, -2, 596, 0), (4, 0, 1, 0, 549, -1423), (0, 0, 4, 0, 537, -1117),
    (4, -1, 0, 0, 520, -1571), (1, 0, -2, 0, -487, -1739), (2, 1, 0, -2, -399, 0), (0, 0, 2, -2, -381, -4421),
    (1, 1, 1, 0, 351, 0), (3, 0, -2, 0, -340, 0), (4, 0, -3, 0, 330, 0), (2, -1, 2, 0, 327, 0),
    (0, 2, 1, 0, -323, 1165), (1, 1, -1, 0, 299, 0), (2, 0, 3, 0, 294, 0), (2, 0, -1, -2, 0, 8752),
)
assert len(MOON_LONGITUDE_DISTANCE_TERMS) == 60

# Table 47.B: D, M, M', F, sine coefficient of SumB (1e-6 degree).
MOON_LATITUDE_TERMS = (
    (0, 0, 0, 1, 5128122), (0, 0, 1, 1, 280602), (0, 0, 1, -1, 277693), (2, 0, 0, -1, 173237),
    (2, 0, -1, 1, 55413), (2, 0, -1, -1, 46271), (2, 0, 0, 1, 32573), (0, 0, 2, 1, 17198),
    (2, 0, 1, -1, 9266), (0, 0, 2, -1, 8822), (2, -1, 0, -1, 8216), (2, 0, -2, -1, 4324),
    (2, 0, 1, 1, 4200), (2, 1, 0, -1, -3359), (2, -1, -1, 1, 2463), (2, -1, 0, 1, 2211),
    (2, -1, -1, -1, 2065), (0, 1, -1, -1, -1870), (4, 0, -1, -1, 1828), (0, 1, 0, 1, -1794),
    (0, 0, 0, 3, -1749), (0, 1, -1, 1, -1565), (1, 0, 0, 1, -1491), (0, 1, 1, 1, -1475),
    (0, 1, 1, -1, -1410), (0, 1, 0, -1, -1344), (1, 0, 0, -1, -1335), (0, 0, 3, 1, 1107),
    (4, 0, 0, -1, 1021), (4, 0, -1, 1, 833), (0, 0, 1, -3, 777), (4, 0, -2, 1, 671),
    (2, 0, 0, -3, 607), (2, 0, 2, -1, 596), (2, -1, 1, -1, 491), (2, 0, -2, 1, -451),
    (0, 0, 3, -1, 439), (2, 0, 2, 1, 422), (2, 0, -3, -1, 421), (2, 1, -1, 1, -366),
    (2, 1, 0, 1, -351), (4, 0, 0, 1, 331), (2, -1, 1, 1, 315), (2, -2, 0, -1, 302),
    (0, 0, 1, 3, -283), (2, 1, 1, -1, -229), (1, 1, 0, -1, 223), (1, 1, 0, 1, 223),
    (0, 1, -2, -1, -220), (2, 1, -1, -1, -220), (1, 0, 1, 1, -185), (2, -1, -2, -1, 181),
    (0, 1, 2, 1, -177), (4, 0, -2, -1, 176), (4, -1, -1, -1, 166), (1, 0, 1, -1, -164),
    (4, 0, 1, -1, 132), (1, 0, -1, -1, -119), (4, -1, 0, -1, 115), (2, -2, 0, 1, 107),
)
assert len(MOON_LATITUDE_TERMS) == 60


def ComputeMoonPosition(position, instant, trace=None):
    T = CenturiesSinceJ2000(instant)
    Lp = C('218.3164591') + T * (C('481267.88134236') + T * (C('-0.0013268') + T * (mpf(1) / 538841 - T / 65194000)))
    D = C('297.8502042') + T * (C('445267.1115168') + T * (C('-0.00163') + T * (mpf(1) / 545868 - T / 113065000)))
    M = C('357.5291092') + T * (C('35999.0502909') + T * (C('-0.0001536') + T / 24490000))
    Mp = C('134.9634114') + T * (C('477198.8676313') + T * (C('0.008997') + T * (mpf(1) / 69699 - T / 14712000)))
    F = C('93.2720993') + T * (C('483202.0175273') + T * (C('-0.0034029') + T * (mpf(-1) / 3526000 + T / 863310000)))
    A1 = C('119.75') + C('131.849') * T
    A2 = C('53.09') + C('479264.29') * T
    A3 = C('313.45') + C('481266.484') * T
    E = 1 + T * (C('-0.002516') + T * C('-0.0000074'))
    E2 = E * E

    def weight(m):
        return E if abs(m) == 1 else E2 if abs(m) == 2 else mpf(1)

    sum_l = mpf(0)
    sum_r = mpf(0)
    for d, m, mp_, f, cl, cr in MOON_LONGITUDE_DISTANCE_TERMS:
        arg = d * D + m * M + mp_ * Mp + f * F
        w = weight(m)
        sum_r += cr * w * CosDeg(arg)
        sum_l += cl * w * SinDeg(arg)
    sum_l += 3958 * SinDeg(A1) + 1962 * SinDeg(Lp - F) + 318 * SinDeg(A2)
    sum_b = mpf(0)
    for d, m, mp_, f, cb in MOON_LATITUDE_TERMS:
        arg = d * D + m * M + mp_ * Mp + f * F
        sum_b += cb * weight(m) * SinDeg(arg)
    sum_b += (-2235 * SinDeg(Lp) + 382 * SinDeg(A3) + 175 * SinDeg(A1 - F) + 175 * SinDeg(A1 + F)
              + 127 * SinDeg(Lp - Mp) - 115 * SinDeg(Lp + Mp))
    position.Distance = C('385000.56') + sum_r / 1000
    position.Longitude = Lp + sum_l / 1000000
    position.Latitude = sum_b / 1000000
    if trace is not None:
        trace.update(T=T, Lp=Lp, D=D, M=M, Mp=Mp, F=F, A1=A1, A2=A2, A3=A3, E=E,
                     SumL=sum_l, SumB=sum_b, SumR=sum_r, LongitudeBeforeNutation=position.Longitude)
    ApplyNutation(position, instant, trace)


# ----------------------------------------------------------------------------------------
# Phases of the Moon (Astronomical Algorithms, ch. 49)
# ----------------------------------------------------------------------------------------

NEW_MOON, FIRST_QUARTER, FULL_MOON, LAST_QUARTER = 0, 1, 2, 3

# An argument is a tuple of (multiplier, variable) pairs over M, Mp, F, Om, summed in order.
# Rows: argument, power of E in the factor, new-moon coefficient, full-moon coefficient.
NEW_FULL_TERMS = (
    (((1, 'Mp'),), 0, '-0.40720', '-0.40614'),
    (((1, 'M'),), 1, '0.17241', '0.17302'),
    (((2, 'Mp'),), 0, '0.01608', '0.01614'),
    (((2, 'F'),), 0, '0.01039', '0.01043'),
    (((1, 'Mp'), (-1, 'M')), 1, '0.00739', '0.00734'),
    (((1, 'Mp'), (1, 'M')), 1, '-0.00514', '-0.00515'),
    (((2, 'M'),), 2, '0.00208', '0.00209'),
    (((1, 'Mp'), (-2, 'F')), 0, '-0.00111', '-0.00111'),
    (((1, 'Mp'), (2, 'F')), 0, '-0.00057', '-0.00057'),
    (((2, 'Mp'), (1, 'M')), 1, '0.00056', '0.00056'),
    (((3, 'Mp'),), 0, '-0.00042', '-0.00042'),
    (((1, 'M'), (2, 'F')), 1, '0.00042', '0.00042'),
    (((1, 'M'), (-2, 'F')), 1, '0.00038', '0.00038'),
    (((2, 'Mp'), (-1, 'M')), 1, '-0.00024', '-0.00024'),
    (((1, 'Om'),), 0, '-0.00017', '-0.00017'),
    (((1, 'Mp'), (2, 'M')), 0, '-0.00007', '-0.00007'),
    (((2, 'Mp'), (-2, 'F')), 0, '0.00004', '0.00004'),
    (((3, 'M'),), 0, '0.00004', '0.00004'),
    (((1, 'Mp'), (1, 'M'), (-2, 'F')), 0, '0.00003', '0.00003'),
    (((2, 'Mp'), (2, 'F')), 0, '0.00003', '0.00003'),
    (((1, 'Mp'), (1, 'M'), (2, 'F')), 0, '-0.00003', '-0.00003'),
    (((1, 'Mp'), (-1, 'M'), (2, 'F')), 0, '0.00003', '0.00003'),
    (((1, 'Mp'), (-1, 'M'), (-2, 'F')), 0, '-0.00002', '-0.00002'),
    (((3, 'Mp'), (1, 'M')), 0, '-0.00002', '-0.00002'),
    (((4, 'Mp'),), 0, '0.00002', '0.00002'),
)
QUARTER_TERMS = (
    (((1, 'Mp'),), 0, '-0.62801'),
    (((1, 'M'),), 1, '0.17172'),
    (((1, 'Mp'), (1, 'M')), 1, '-0.01183'),
    (((2, 'Mp'),), 0, '0.00862'),
    (((2, 'F'),), 0, '0.00804'),
    (((1, 'Mp'), (-1, 'M')), 1, '0.00454'),
    (((2, 'M'),), 2, '0.00204'),
    (((1, 'Mp'), (-2, 'F')), 0, '-0.00180'),
    (((1, 'Mp'), (2, 'F')), 0, '-0.00070'),
    (((3, 'Mp'),), 0, '-0.00040'),
    (((2, 'Mp'), (-1, 'M')), 1, '-0.00034'),
    (((1, 'M'), (2, 'F')), 1, '0.00032'),
    (((1, 'M'), (-2, 'F')), 1, '0.00032'),
    (((1, 'Mp'), (2, 'M')), 2, '-0.00028'),
    (((2, 'Mp'), (1, 'M')), 1, '0.00027'),
    (((1, 'Om'),), 0, '-0.00017'),
    (((1, 'Mp'), (-1, 'M'), (-2, 'F')), 0, '-0.00005'),
    (((2, 'Mp'), (2, 'F')), 0, '0.00004'),
    (((1, 'Mp'), (1, 'M'), (2, 'F')), 0, '-0.00004'),
    (((1, 'Mp'), (-2, 'M')), 0, '0.00004'),
    (((1, 'Mp'), (1, 'M'), (-2, 'F')), 0, '0.00003'),
    (((3, 'M'),), 0, '0.00003'),
    (((2, 'Mp'), (-2, 'F')), 0, '0.00002'),
    (((1, 'Mp'), (-1, 'M'), (2, 'F')), 0, '0.00002'),
    (((3, 'Mp'), (1, 'M')), 0, '-0.00002'),
)
# ai (degrees), bi (degrees per lunation), ci (days)
PLANETARY_TERMS = (
    ('299.77', '0.107408', '0.000325'),
    ('251.88', '0.016321', '0.000165'),
    ('251.83', '26.651886', '0.000164'),
    ('349.42', '36.412478', '0.000126'),
    ('84.66', '18.206239', '0.000110'),
    ('141.74', '53.303771', '0.000062'),
    ('207.14', '2.453732', '0.000060'),
    ('154.84', '7.306860', '0.000056'),
    ('34.52', '27.261239', '0.000047'),
    ('207.19', '0.121824', '0.000042'),
    ('291.34', '1.844379', '0.000040'),
    ('161.72', '24.198154', '0.000037'),
    ('239.56', '25.513099', '0.000035'),
    ('331.55', '3.592518', '0.000023'),
)
assert len(NEW_FULL_TERMS) == 25 and len(QUARTER_TERMS) == 25 and len(PLANETARY_TERMS) == 14


def _argument(parts, values):
    """The terms of an argument such as M' - M + 2F, added in the order written."""
    total = None
    for mult, name in parts:
        term = mult * values[name]
        total = term if total is None else total + term
    return total


def _factor(power, E):
    return mpf(1) if power == 0 else E if power == 1 else E * E


def PhaseInstant(kind, x, trace=None):
    k0 = Round((X(x) - X(DATE_2000_01_01)) / 36525 * C('1236.85'), INT32_MIN, INT32_MAX)
    signed_kind = kind - 256 if kind >= 128 else kind
    k = X(k0) + X(signed_kind) / 4
    T = k / C('1236.85')
    T2 = T * T
    JDE = (C('2451550.09765') + C('29.530588853') * k
           + T2 * (C('0.0001337') + T * (C('-0.000000150') + T * C('0.00000000073'))))
    M = C('2.5534') + C('29.10535669') * k + T2 * (C('-0.0000218') + T * C('-0.00000011'))
    Mp = (C('201.5643') + C('385.81693528') * k
          + T2 * (C('0.0107438') + T * (C('0.00001239') + T * C('-0.000000058'))))
    F = (C('160.7108') + C('390.67050274') * k
         + T2 * (C('-0.0016341') + T * (C('-0.00000227') + T * C('0.000000011'))))
    Om = C('124.7746') + C('-1.5637558') * k + T2 * (C('0.0020691') + T * C('0.00000215'))
    Td = (X(x) - X(DATE_2000_01_01)) / 36525
    E = 1 + Td * (C('-0.002516') + Td * C('-0.0000074'))
    values = {'M': M, 'Mp': Mp, 'F': F, 'Om': Om}
    if kind in (NEW_MOON, FULL_MOON):
        column = 2 if kind == NEW_MOON else 3
        Ccorr = None
        for row in NEW_FULL_TERMS:
            term = C(row[column]) * _factor(row[1], E) * SinDeg(_argument(row[0], values))
            Ccorr = term if Ccorr is None else Ccorr + term
    elif kind in (FIRST_QUARTER, LAST_QUARTER):
        Ccorr = None
        for parts, power, coefficient in QUARTER_TERMS:
            term = C(coefficient) * _factor(power, E) * SinDeg(_argument(parts, values))
            Ccorr = term if Ccorr is None else Ccorr + term
        W = (C('0.00306') - C('0.00038') * E * CosDeg(M) + C('0.00026') * CosDeg(Mp)
             - C('0.00002') * CosDeg(Mp - M) + C('0.00002') * CosDeg(Mp + M) + C('0.00002') * CosDeg(2 * F))
        Ccorr = Ccorr + W if kind == FIRST_QUARTER else Ccorr - W
    else:
        Ccorr = mpf(0)
    P = None
    for i, (a, b, c) in enumerate(PLANETARY_TERMS):
        A = C(a) + C(b) * k
        if i == 0:
            A = A - C('0.009173') * T2
        term = C(c) * SinDeg(A)
        P = term if P is None else P + term
    Ccorr = Ccorr + P
    if trace is not None:
        trace.update(k0=k0, k=k, T=T, JDE=JDE, M=M, Mp=Mp, F=F, Omega=Om, E=E, C=Ccorr, P=P)
    return JulianToDateTime(JDE + Ccorr)


def PreviousPhase(kind, x):
    t = to_double(X(x) + 28)
    r = t
    while r > x:
        r = PhaseInstant(kind, t)
        t = to_double(X(t) - 28)
        if r == 0.0 and x < 0.0:
            # The search has reached phases before 1582-10-15, which all come out as 0.
            return 0.0
    return r


def NextPhase(kind, x):
    t = to_double(X(x) - 28)
    r = t
    while r < x:
        r = PhaseInstant(kind, t)
        t = to_double(X(t) + 28)
    return r


# ----------------------------------------------------------------------------------------
# Age, phase angle, illuminated fraction (Astronomical Algorithms, ch. 48)
# ----------------------------------------------------------------------------------------

SYNODIC_MONTH = C('29.530589')


def MoonAge(instant):
    sun, moon = BodyPosition(), BodyPosition()
    ComputeSunPosition(sun, instant)
    ComputeMoonPosition(moon, instant)
    return NormalizeDegrees(moon.Longitude - sun.Longitude) / 360 * SYNODIC_MONTH


def PhaseAngle(instant):
    sun, moon = BodyPosition(), BodyPosition()
    ComputeSunPosition(sun, instant)
    ComputeMoonPosition(moon, instant)
    cos_psi = CosDeg(moon.Latitude) * CosDeg(moon.Longitude - sun.Longitude)
    if cos_psi == 1:          # exact conjunction on the ecliptic
        i = mpf(180)
    elif cos_psi == -1:       # exact opposition on the ecliptic
        i = mpf(0)
    else:
        psi = ArcCosRad(cos_psi)
        R, Delta = sun.Distance, moon.Distance
        denominator = Delta - R * mpmath.cos(psi)
        if denominator == 0:
            i = mpf(90)
        else:
            i = RadToDeg(mpmath.atan(Divide(R * mpmath.sin(psi), denominator)))
            if i < 0:
                i = i + 180
    if NormalizeDegrees(moon.Longitude - sun.Longitude) > 180:
        return -i
    return i


def IlluminatedFraction(instant):
    return (CosDeg(PhaseAngle(instant)) + 1) / 2


def MoonDistance(instant):
    moon = BodyPosition()
    ComputeMoonPosition(moon, instant)
    return moon.Distance


# ----------------------------------------------------------------------------------------
# Sidereal time and topocentric place (Astronomical Algorithms, ch. 12, 11 and 40)
# ----------------------------------------------------------------------------------------

def SiderealTime(instant):
    jd = DateTimeToJulian(instant)
    T = (jd - 2451545) / 36525
    theta = (jd - 2451545) * C('360.98564736629') + C('280.46061837') + T * T * (C('0.000387933') - T / 38710000)
    return NormalizeDegrees(theta)


def ObserverPlace(latitude, height):
    """(rho sin phi', rho cos phi') of an observer (Astronomical Algorithms, ch. 11)."""
    u = ArcTanDeg(C('0.9933056213348961') * TanDeg(latitude))
    h = X(height) / 6378140
    rho_sin = C('0.99664719') * SinDeg(u) + h * SinDeg(latitude)
    rho_cos = CosDeg(u) + h * CosDeg(latitude)
    return rho_sin, rho_cos


def TopocentricCorrection(position, instant, latitude, longitude, height):
    rho_sin, rho_cos = ObserverPlace(latitude, height)
    position.Parallax = ArcSinDeg(Divide(SinDeg(C('8.794') / 3600), Divide(MoonDistance(instant), AU_KM)))
    alpha, delta = position.RightAscension, position.Declination
    H = SiderealTime(instant) - X(longitude) - alpha
    sin_p = SinDeg(position.Parallax)
    d_alpha = ArcTanDeg(Divide(-rho_cos * sin_p * SinDeg(H), CosDeg(delta) - rho_cos * sin_p * CosDeg(H)))
    position.RightAscension = alpha + d_alpha
    position.Declination = ArcTanDeg(Divide((SinDeg(delta) - rho_sin * sin_p) * CosDeg(d_alpha),
                                            CosDeg(delta) - rho_cos * sin_p * CosDeg(H)))


# ----------------------------------------------------------------------------------------
# Rise, transit and set (Astronomical Algorithms, ch. 15)
# ----------------------------------------------------------------------------------------

RISE, SET, TRANSIT = 0, 1, 2


def InterpolateAngle(y1, y2, y3, n):
    def wrap(v):
        if v > 100:
            v = v - 360
        if v < -100:
            v = v + 360
        return v
    y1, y2, y3, n = X(y1), X(y2), X(y3), X(n)
    a = wrap(y2 - y1)
    b = wrap(y3 - y2)
    c = b - a
    return (n * C('0.5')) * (n * c + (a + b)) + y2


class EventContext:
    __slots__ = ('P1', 'P2', 'P3', 'theta0', 'h0', 'latitude', 'longitude')


def EventCorrection(ctx, kind, m):
    alpha = InterpolateAngle(ctx.P1.RightAscension, ctx.P2.RightAscension, ctx.P3.RightAscension, m)
    delta = InterpolateAngle(ctx.P1.Declination, ctx.P2.Declination, ctx.P3.Declination, m)
    H = NormalizeDegrees(ctx.theta0 + C('360.985647') * m - ctx.longitude - alpha)
    if H > 180:
        H = H - 360
    phi = ctx.latitude
    h = ArcSinDeg(SinDeg(phi) * SinDeg(delta) + CosDeg(phi) * CosDeg(delta) * CosDeg(H))
    if kind == TRANSIT:
        return -H / 360
    return Divide(h - ctx.h0, 360 * CosDeg(delta) * CosDeg(phi) * SinDeg(H))


def _reduce_fraction(m):
    m = Frac(m)
    if m < 0:
        m = m + 1
    return m


def RiseTransitSet(sun, kind, day, latitude, longitude):
    ctx = EventContext()
    ctx.latitude, ctx.longitude = X(latitude), X(longitude)
    if sun:
        ctx.h0 = C('-0.8333')
    else:
        here = BodyPosition()
        ComputeMoonPosition(here, day)
        TopocentricCorrection(here, day, ctx.latitude, ctx.longitude, 0)
        ctx.h0 = C('0.7275') * here.Parallax - mpf(34) / 60
    D = to_double(Int(day))
    ctx.theta0 = SiderealTime(D)
    places = []
    for instant in (to_double(X(D) - 1), D, to_double(X(D) + 1)):
        p = BodyPosition()
        if sun:
            ComputeSunPosition(p, instant)
        else:
            ComputeMoonPosition(p, instant)
            TopocentricCorrection(p, instant, ctx.latitude, ctx.longitude, 0)
        places.append(p)
    ctx.P1, ctx.P2, ctx.P3 = places
    phi, delta2 = ctx.latitude, ctx.P2.Declination
    cos_h0 = Divide(SinDeg(ctx.h0) - SinDeg(phi) * SinDeg(delta2), CosDeg(phi) * CosDeg(delta2))
    H0 = ArcCosDeg(cos_h0)
    m0 = (ctx.P2.RightAscension + ctx.longitude - ctx.theta0) / 360
    m1 = m0 - H0 / 360
    m2 = m0 + H0 / 360
    m0, m1, m2 = _reduce_fraction(m0), _reduce_fraction(m1), _reduce_fraction(m2)
    m0 = m0 + EventCorrection(ctx, TRANSIT, m0)
    m1 = m1 + EventCorrection(ctx, RISE, m1)
    m2 = m2 + EventCorrection(ctx, SET, m2)
    m = {RISE: m1, SET: m2, TRANSIT: m0}[kind]
    return to_double(X(D) + m)


def SunRise(day, latitude, longitude):
    return RiseTransitSet(True, RISE, day, latitude, longitude)


def SunSet(day, latitude, longitude):
    return RiseTransitSet(True, SET, day, latitude, longitude)


def SunTransit(day, latitude, longitude):
    return RiseTransitSet(True, TRANSIT, day, latitude, longitude)


def MoonRise(day, latitude, longitude):
    return RiseTransitSet(False, RISE, day, latitude, longitude)


def MoonSet(day, latitude, longitude):
    return RiseTransitSet(False, SET, day, latitude, longitude)


def MoonTransit(day, latitude, longitude):
    return RiseTransitSet(False, TRANSIT, day, latitude, longitude)


# ----------------------------------------------------------------------------------------
# Observer location: command line, number text
# ----------------------------------------------------------------------------------------

class NumberConversionError(Exception):
    pass


class Location:
    def __init__(self):
        self.Latitude = C('55.03')
        self.Longitude = C('1.25')
        self.Name = 'Harlsend'


def TextToNumber(text, separator):
    """Platform text-to-number conversion: blanks, sign, digits with the user's separator,
    optional exponent; the nearest extended value."""
    sep = re.escape(separator)
    pattern = r'[ ]*([+-]?(?:\d+(?:%s\d*)?|%s\d+)(?:[eE][+-]?\d+)?)[ ]*' % (sep, sep)
    match = re.fullmatch(pattern, text)
    if not match:
        raise NumberConversionError("'%s' is not a valid floating point value" % text)
    body = match.group(1).replace(separator, '.')
    mantissa, _, exponent = body.lower().partition('e')
    if mantissa.endswith('.'):
        mantissa += '0'
    if mantissa.lstrip('+-').startswith('.'):
        mantissa = mantissa.replace('.', '0.', 1)
    value = Fraction(mantissa) * Fraction(10) ** int(exponent or '0')
    return mpf(libmp.from_rational(value.numerator, value.denominator, 64, 'n'))


def NumberToText(x, separator):
    """General number-to-text form, 15 significant digits, trailing zeros dropped."""
    q = _exact(x)
    if q == 0:
        return '0'
    ctx = Context(prec=15, rounding=ROUND_HALF_EVEN)
    d = ctx.divide(Decimal(q.numerator), Decimal(q.denominator))
    if Decimal('0.0001') <= abs(d) < Decimal('1e15'):
        text = format(d, 'f')
        if '.' in text:
            text = text.rstrip('0').rstrip('.')
    else:
        sign = '-' if d < 0 else ''
        digits, exponent = d.as_tuple().digits, d.adjusted()
        mantissa = ''.join(map(str, digits)).rstrip('0') or '0'
        text = sign + mantissa[0] + ('.' + mantissa[1:] if len(mantissa) > 1 else '') + 'E' + '%+d' % exponent
    return text.replace('.', separator)


def LoadLocation(arguments, env):
    """Fills a Location from the arguments after the program name; raises
    NumberConversionError for a latitude or longitude that is not a number."""
    location = Location()
    n = len(arguments)
    name = location.Name
    if n >= 3:
        location.Latitude = TextToNumber(arguments[n - 2], env.decimal_separator)
        location.Longitude = TextToNumber(arguments[n - 1], env.decimal_separator)
        name = ' '.join(arguments[:n - 2])
    caption = name + ' ' + NumberToText(abs(location.Latitude), env.decimal_separator)
    if location.Latitude > 0:
        caption += 'N'
    elif location.Latitude < 0:
        caption += 'S'
    caption += ' ' + NumberToText(abs(location.Longitude), env.decimal_separator)
    if location.Longitude > 0:
        caption += 'W'
    elif location.Longitude < 0:
        caption += 'E'
    location.Name = caption
    return location


# ----------------------------------------------------------------------------------------
# Status lines
# ----------------------------------------------------------------------------------------

RISE_LABEL = 'Rise:' + ' ' * 19
TRANSIT_LABEL = 'Transit:' + ' ' * 16
SET_LABEL = 'Set:' + ' ' * 21
NO_RISE, NO_TRANSIT, NO_SET = 'Rise: ---', 'Transit: ---', 'Set: ---'


def PhaseName(percent, waning):
    if percent <= 4:
        return 'New moon '
    if percent <= 45:
        return 'Old moon ' if waning else 'Crescent moon '
    if percent <= 54:
        return 'Last quarter ' if waning else 'First quarter '
    if percent <= 95:
        return 'Waning moon ' if waning else 'Gibbous moon '
    return 'Full moon '


ICON_BANDS = ((12, 1), (20, 2), (26, 3), (32, 4), (38, 5), (42, 6), (46, 7), (52, 8), (56, 9),
              (60, 10), (66, 11), (72, 12), (78, 13), (86, 14), (100, 15))


def IconNumber(percent, waning):
    for upper, waxing_icon in ICON_BANDS:
        if percent <= upper:
            if waxing_icon in (1, 15) or not waning:
                return waxing_icon
            return 30 - waxing_icon
    raise ValueError('percent out of range: %r' % percent)


def AgeLine(age):
    t = Round(X(to_double(age)) * 86400000)
    days, ms = divmod(t, 86400000)
    hours = ms // 3600000
    minutes = (ms // 60000) % 60
    return 'Age: %d days, %d hours, %d minutes.' % (days, hours, minutes)


def UtDay(t, lo=INT64_MIN, hi=INT64_MAX):
    """The UT day of an instant: rounded down, so that instants before
    1899-12-30 (negative day counts) fall on their own day."""
    return Trunc(mpmath.floor(X(t)), lo, hi)


def _day_search(entry, D, location):
    def trunc_day(t):
        return UtDay(t)
    t = entry(float(D), location.Latitude, location.Longitude)
    if trunc_day(t) < D:
        t = entry(float(D + 1), location.Latitude, location.Longitude)
    if trunc_day(t) > D:
        t = entry(float(D - 1), location.Latitude, location.Longitude)
    return t if trunc_day(t) == D else None


def RiseSetLines(env, location, now):
    """Texts of status indices 7..12 and the instants they show (None where none)."""
    D = UtDay(now, INT32_MIN, INT32_MAX)
    texts, instants = [], []
    blocks = (((MoonRise, RISE_LABEL, NO_RISE), (MoonTransit, TRANSIT_LABEL, NO_TRANSIT), (MoonSet, SET_LABEL, NO_SET)),
              ((SunRise, RISE_LABEL, NO_RISE), (SunTransit, TRANSIT_LABEL, NO_TRANSIT), (SunSet, SET_LABEL, NO_SET)))
    for block in blocks:
        try:
            block_texts, block_instants = [], []
            for entry, label, none_text in block:
                t = _day_search(entry, D, location)
                if t is None:
                    block_texts.append(none_text)
                else:
                    block_texts.append(label + FormatLocalDateTime(env, t))
                block_instants.append(t)
        except ArithmeticFault:
            block_texts = [row[2] for row in block]
            block_instants = [None, None, None]
        texts.extend(block_texts)
        instants.extend(block_instants)
    return texts, instants


def UpdateStatus(env, location, now):
    """The status report for the UT instant now: the 15 status texts and the values behind them."""
    lines = [''] * 15
    L = PreviousPhase(NEW_MOON, now)
    fq = NextPhase(FIRST_QUARTER, L)
    fm = NextPhase(FULL_MOON, L)
    lq = NextPhase(LAST_QUARTER, L)
    nn = NextPhase(NEW_MOON, now)
    lines[2] = 'Last new moon: ' + FormatLocalDateTime(env, L)
    lines[3] = 'First quarter:       ' + FormatLocalDateTime(env, fq)
    lines[4] = 'Full moon:          ' + FormatLocalDateTime(env, fm)
    lines[5] = 'Last quarter:       ' + FormatLocalDateTime(env, lq)
    lines[6] = 'New new moon: ' + FormatLocalDateTime(env, nn)
    age = MoonAge(now)
    lines[1] = AgeLine(age)
    fraction = IlluminatedFraction(now)
    percent = Round(fraction * 100, INT32_MIN, INT32_MAX)
    phase_angle = PhaseAngle(now)
    current = NormalizeDegrees(phase_angle)
    waning = current >= 180
    lines[0] = PhaseName(percent, waning) + str(percent) + '% '
    rts_texts, rts_instants = RiseSetLines(env, location, now)
    lines[7:13] = rts_texts
    return {
        'lines': lines,
        'percent': percent,
        'waxing': not waning,
        'icon': IconNumber(percent, waning),
        'age_days': to_double(age),
        'phase_angle': to_double(phase_angle),
        'illuminated_fraction': to_double(fraction),
        'phases': (L, fq, fm, lq, nn),
        'rise_set': rts_instants,
    }
