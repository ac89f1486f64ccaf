// The epochs and physical constants that more than one part of the ephemeris
// uses, each defined once. Pi, a convention of the arithmetic, stays with
// the other numeric conventions in astro/numeric.h.
#pragma once

#include "astro/numeric.h"

namespace selvara {

// The standard epoch J2000.0, 2000-01-01 12:00, as a Julian Day.
inline constexpr Extended J2000 = 2451545;

// 2000-01-01 00:00 as a Julian Day.
inline constexpr Extended JulianDay2000 = 2451544.5L;

// Days in a Julian century.
inline constexpr Extended DaysPerJulianCentury = 36525;

// The astronomical unit in kilometres.
inline constexpr Extended KilometresPerAstronomicalUnit = 149597869;

}  // namespace selvara
