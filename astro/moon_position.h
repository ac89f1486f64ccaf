// The apparent geocentric place of the Moon (Astronomical Algorithms,
// ch. 47): mean elements of the first edition, 60 + 60 periodic terms and the
// additive terms of Venus, Jupiter and the flattening of the Earth.
#pragma once

#include "astro/nutation.h"

namespace selvara {

// Fills Distance (km), Longitude and Latitude, then ApplyNutation. Parallax
// is not touched. instant: universal time.
void ComputeMoonPosition(BodyPosition& position, DateTime instant);

}  // namespace selvara
