// Transformation of coordinates (Astronomical Algorithms, ch. 13).
#pragma once

#include "astro/numeric.h"

namespace selvara {

// The equatorial place of the ecliptic longitude lambda and latitude beta
// for the obliquity eps, all in degrees. The right ascension keeps the
// -90..270 range of ArcTan2Deg and is not reduced.
void EclipticToEquatorial(Extended lambda, Extended beta, Extended eps, Extended& rightAscension,
                          Extended& declination);

}  // namespace selvara
