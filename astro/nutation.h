// Nutation and the equatorial coordinates (Astronomical Algorithms, ch. 22
// and 13): the IAU 1980 series cut to its first 31 terms.
#pragma once

#include "astro/numeric.h"

namespace selvara {

// The apparent place of the Sun or the Moon. All angles in degrees.
struct BodyPosition {
  Extended Longitude;       // ecliptic; apparent and reduced to 0..360 after ApplyNutation
  Extended Latitude;        // ecliptic; exactly 0 for the Sun
  Extended Distance;        // km, centre of the Earth to centre of the body
  Extended RightAscension;  // apparent, -90..270, not reduced
  Extended Declination;     // apparent, -90..90
  Extended Parallax;        // equatorial horizontal parallax; written only by TopocentricCorrection
};

// Adds the nutation in longitude to Longitude (reducing it), works out the
// true obliquity and sets RightAscension and Declination from the apparent
// ecliptic place. Latitude, Distance and Parallax are left untouched.
// instant: universal time.
void ApplyNutation(BodyPosition& position, DateTime instant);

}  // namespace selvara
