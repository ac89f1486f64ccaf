// The topocentric place of the Moon: the observer's place on the Earth's
// spheroid and the parallax correction (Astronomical Algorithms, ch. 11 and
// 40).
#pragma once

#include "astro/nutation.h"

namespace selvara {

// Corrects the Moon's RightAscension and Declination in position for
// parallax as seen from latitude (north positive), longitude (west positive)
// and height (metres), and stores the Moon's equatorial horizontal parallax
// in Parallax. Longitude, Latitude and Distance are neither read nor changed.
void TopocentricCorrection(BodyPosition& position, DateTime instant, Extended latitude, Extended longitude,
                           Extended height);

}  // namespace selvara
