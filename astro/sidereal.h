// Mean sidereal time at Greenwich (Astronomical Algorithms, ch. 12).
#pragma once

#include "astro/numeric.h"

namespace selvara {

// Mean sidereal time at Greenwich in degrees, 0..360. instant: universal time.
Extended SiderealTime(DateTime instant);

}  // namespace selvara
