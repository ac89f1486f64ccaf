// The steps of the low-accuracy solar theory (Astronomical Algorithms,
// ch. 25): the geometry before nutation and the position from it, for a
// caller that applies the nutation of the instant itself (ComputeStatusFast
// shares one series between the Sun and the Moon) and for the tests, which
// read the intermediate quantities. The steps in order give
// ComputeSunPosition, bit for bit.
#pragma once

#include "astro/numeric.h"
#include "astro/nutation.h"

namespace selvara::steps {

// The Sun's geometric elements at an instant, before nutation. Angles in
// degrees; L0 and M are not reduced.
struct SunGeometry {
  Extended T;          // Julian centuries from J2000.0
  Extended L0;         // geometric mean longitude
  Extended E;          // eccentricity of the Earth's orbit
  Extended M;          // mean anomaly
  Extended C;          // equation of the centre
  Extended Theta;      // true longitude, 0..360
  Extended R;          // radius vector, astronomical units
  Extended Distance;   // km
  Extended Longitude;  // true longitude corrected for aberration, 0..360
};

SunGeometry ComputeSunGeometry(DateTime instant);

// The first step of ComputeSunPosition: Distance, Longitude and Latitude (0)
// from the geometry, before nutation.
void GeometricSunPosition(BodyPosition& position, const SunGeometry& g);

}  // namespace selvara::steps
