// The Moon's age, phase angle, illuminated fraction and distance
// (Astronomical Algorithms, ch. 48). Each call computes its own positions.
#pragma once

#include "astro/numeric.h"

namespace selvara {

// Days since new moon from the elongation in longitude, 0 to 29.530589.
Extended MoonAge(DateTime instant);

// The phase angle in degrees, positive while waxing, negative while waning;
// magnitude 0 to 180.
Extended PhaseAngle(DateTime instant);

// The illuminated fraction of the disk, 0..1.
Extended IlluminatedFraction(DateTime instant);

// The Earth-Moon distance in km.
Extended MoonDistance(DateTime instant);

}  // namespace selvara
