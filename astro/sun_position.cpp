// The apparent place of the Sun, low accuracy (Astronomical Algorithms,
// ch. 25, with the mean elements of the first edition).
#include "astro/sun_position.h"

#include "astro/angles.h"
#include "astro/calendar.h"
#include "astro/constants.h"
#include "astro/sun_position_steps.h"

namespace selvara {
namespace steps {

SunGeometry ComputeSunGeometry(DateTime instant) {
  SunGeometry g;
  const Extended jd = DateTimeToJulian(instant);
  const Extended t = JulianCenturies(jd);
  g.T = t;

  g.L0 = 280.46645L + t * (36000.76983L + t * 0.0003032L);                     // (25.2)
  g.E = 0.016708617L + t * (-0.000042037L + t * -0.0000001236L);               // (25.4)
  g.M = 357.5291L + t * (35999.0503L + t * (-0.0001559L + t * -0.00000048L));  // (25.3)

  // Equation of the centre; 2M and 3M from the unreduced M.
  g.C = (1.9146L + t * (-0.004817L + t * -0.000014L)) * SinDeg(g.M) + (0.019993L + t * -0.000101L) * SinDeg(2 * g.M) +
        0.00029L * SinDeg(3 * g.M);

  g.Theta = NormalizeDegrees(g.L0 + g.C);
  const Extended nu = g.M + g.C;  // true anomaly, reduced by CosDeg

  // Radius vector in astronomical units.
  g.R = Divide(1.000001018L * (1 - g.E * g.E), 1 + g.E * CosDeg(nu));  // (25.5)
  g.Distance = g.R * KilometresPerAstronomicalUnit;

  // Aberration: 20.4898 arcseconds at one astronomical unit, inversely
  // proportional to the distance.
  const Extended r = g.Distance / KilometresPerAstronomicalUnit;
  g.Longitude = NormalizeDegrees(g.Theta - Divide(20.4898L / 3600, r));  // (25.10)
  return g;
}

void GeometricSunPosition(BodyPosition& position, const SunGeometry& g) {
  position.Distance = g.Distance;
  position.Longitude = g.Longitude;
  position.Latitude = 0;
}

}  // namespace steps

void ComputeSunPosition(BodyPosition& position, DateTime instant) {
  steps::GeometricSunPosition(position, steps::ComputeSunGeometry(instant));
  ApplyNutation(position, instant);
}

}  // namespace selvara
