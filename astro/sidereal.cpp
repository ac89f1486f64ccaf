// Mean sidereal time at Greenwich (Astronomical Algorithms, ch. 12).
#include "astro/sidereal.h"

#include "astro/angles.h"
#include "astro/calendar.h"
#include "astro/constants.h"

namespace selvara {

// (12.4): the mean sidereal time at Greenwich for any instant of UT.
Extended SiderealTime(DateTime instant) {
  const Extended jd = DateTimeToJulian(instant);
  const Extended t = JulianCenturies(jd);
  const Extended theta = (jd - J2000) * 360.98564736629L + 280.46061837L + t * t * (0.000387933L - t / 38710000);
  return NormalizeDegrees(theta);
}

}  // namespace selvara
