// The steps of the Moon's age, phase angle and illuminated fraction
// (Astronomical Algorithms, ch. 48), from given positions of the Sun and the
// Moon: for a caller that has both positions already (ComputeStatusFast
// computes them once for all three) and for the tests, which feed positions
// the real ephemeris never reaches. Each step gives what the entry point of
// illumination.h gives, bit for bit.
#pragma once

#include "astro/nutation.h"

namespace selvara::steps {

// Days since new moon from the elongation in longitude, 0 to 29.530589.
Extended MoonAgeOf(const BodyPosition& sun, const BodyPosition& moon);

// The signed phase angle in degrees: positive for an elongation in longitude
// up to and including 180, negative above. At cos psi exactly 1 or -1 the
// angle is 180 or 0, and where Delta - R cos psi is exactly 0 it is 90.
Extended PhaseAngleOf(const BodyPosition& sun, const BodyPosition& moon);

// The illuminated fraction of the disk, 0..1, for a phase angle in degrees.
Extended IlluminatedFractionOf(Extended phaseAngle);

}  // namespace selvara::steps
