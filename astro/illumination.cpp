// The Moon's age, phase angle, illuminated fraction and distance
// (Astronomical Algorithms, ch. 48).
#include "astro/illumination.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/illumination_steps.h"
#include "astro/moon_position.h"
#include "astro/sun_position.h"

namespace selvara {
namespace steps {

namespace {
constexpr Extended SynodicMonth = 29.530589L;  // mean synodic month, days
}  // namespace

Extended MoonAgeOf(const BodyPosition& sun, const BodyPosition& moon) {
  return NormalizeDegrees(moon.Longitude - sun.Longitude) / 360 * SynodicMonth;
}

Extended PhaseAngleOf(const BodyPosition& sun, const BodyPosition& moon) {
  // (48.2), in ecliptic coordinates: the geocentric elongation psi.
  const Extended cosPsi = CosDeg(moon.Latitude) * CosDeg(moon.Longitude - sun.Longitude);

  // Phase angle i, 0..180. The exact edge points are settled
  // before ArcCosRad, which raises at +-1, and before the quotient, which is
  // undefined at a zero denominator.
  Extended i;
  if (cosPsi == 1) {
    i = 180;  // conjunction on the ecliptic
  } else if (cosPsi == -1) {
    i = 0;  // opposition on the ecliptic
  } else {
    const Extended psi = ArcCosRad(cosPsi);
    const Extended r = sun.Distance;
    const Extended delta = moon.Distance;
    const Extended denominator = delta - r * cosl(psi);
    if (denominator == 0) {
      i = 90;  // the limit from both sides
    } else {
      i = ArcTanDeg(Divide(r * sinl(psi), denominator));  // (48.3)
      if (i < 0) i = i + 180;
    }
  }

  // Waxing (the Moon east of the Sun, elongation up to 180) is positive.
  if (NormalizeDegrees(moon.Longitude - sun.Longitude) > 180) return -i;
  return i;
}

// (48.1): the illuminated fraction k = (1 + cos i) / 2.
Extended IlluminatedFractionOf(Extended phaseAngle) { return (CosDeg(phaseAngle) + 1) / 2; }

}  // namespace steps

Extended MoonAge(DateTime instant) {
  BodyPosition sun{};
  BodyPosition moon{};
  ComputeSunPosition(sun, instant);
  ComputeMoonPosition(moon, instant);
  return steps::MoonAgeOf(sun, moon);
}

Extended PhaseAngle(DateTime instant) {
  BodyPosition sun{};
  BodyPosition moon{};
  ComputeSunPosition(sun, instant);
  ComputeMoonPosition(moon, instant);
  return steps::PhaseAngleOf(sun, moon);
}

Extended IlluminatedFraction(DateTime instant) { return steps::IlluminatedFractionOf(PhaseAngle(instant)); }

Extended MoonDistance(DateTime instant) {
  BodyPosition moon{};
  ComputeMoonPosition(moon, instant);
  return moon.Distance;
}

}  // namespace selvara
