// The apparent place of the Sun, low accuracy (Astronomical Algorithms,
// ch. 25, with the mean elements of the first edition).
#pragma once

#include "astro/nutation.h"

namespace selvara {

// Fills Longitude, Latitude (0) and Distance (km), then ApplyNutation.
// Parallax is not touched. instant: universal time.
void ComputeSunPosition(BodyPosition& position, DateTime instant);

}  // namespace selvara
