// The steps of the parallax correction (Astronomical Algorithms, ch. 11 and
// 40): the observer's place and the correction from its inputs, for a caller
// that has the Moon's distance and the sidereal time at the instant already
// (ComputeStatusFast keeps both by day) and for the tests. The steps in order
// give TopocentricCorrection, bit for bit.
#pragma once

#include "astro/nutation.h"

namespace selvara::steps {

// The observer's place on the Earth's spheroid (ch. 11): rho sin phi' and
// rho cos phi' for a latitude (degrees, north positive) and a height in
// metres, in units of the equatorial radius.
void ObserverPlace(Extended latitude, Extended height, Extended& rhoSinPhi, Extended& rhoCosPhi);

// TopocentricCorrection from its inputs: the Moon's distance (km) and the
// mean sidereal time at Greenwich (degrees) at the position's instant, the
// observer's place from ObserverPlace and the longitude (west positive).
void TopocentricCorrectionOf(BodyPosition& position, Extended distance, Extended siderealTime, Extended rhoSinPhi,
                             Extended rhoCosPhi, Extended longitude);

}  // namespace selvara::steps
