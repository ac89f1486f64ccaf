// The Moon's age and phase angle from given positions of the Sun and the
// Moon (Astronomical Algorithms, ch. 48), open to the tests so that they can
// feed positions the real ephemeris never reaches.
#pragma once

#include "astro/nutation.h"

namespace selvara::detail {

// Days since new moon from the elongation in longitude, 0 to 29.530589.
Extended MoonAgeOf(const BodyPosition& sun, const BodyPosition& moon);

// The signed phase angle in degrees: positive for an elongation in longitude
// up to and including 180, negative above. At cos psi exactly 1 or -1 the
// angle is 180 or 0, and where Delta - R cos psi is exactly 0 it is 90.
Extended PhaseAngleOf(const BodyPosition& sun, const BodyPosition& moon);

// The illuminated fraction of the disk, 0..1, for a phase angle in degrees.
Extended IlluminatedFractionOf(Extended phaseAngle);

}  // namespace selvara::detail
