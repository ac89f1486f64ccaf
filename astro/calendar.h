// The instant type DateTime and the Julian Day, with the cut-offs at the
// Gregorian calendar reform, and Julian centuries since J2000.0
// (Astronomical Algorithms, ch. 7).
//
// DateTime counts days since 1899-12-30 00:00 in the proleptic Gregorian
// calendar, the fraction being the time of day; inside the ephemeris it is
// universal time. A Julian Day is extended precision:
// JD = DateTime + (2451544.5 - 36526) from 1582-10-15 on.
#pragma once

#include "astro/constants.h"
#include "astro/numeric.h"

namespace selvara {

// The DateTime of 2000-01-01 00:00 (36526), from the platform's date encoder.
DateTime Date2000();

// 0 for t up to and including 1582-10-14 00:00; otherwise t + 2415018.5.
Extended DateTimeToJulian(DateTime t);

// 0 for j below 2299160.5 (1582-10-15 00:00); otherwise
// 36526 + (j - 2451544.5), rounded to a 64-bit DateTime.
DateTime JulianToDateTime(Extended j);

// (12.1), (22.1), (25.1): T, the Julian centuries from J2000.0 to the Julian
// Day jd, as (jd - 2451545) / 36525.
inline Extended JulianCenturies(Extended jd) { return (jd - J2000) / DaysPerJulianCentury; }

}  // namespace selvara
