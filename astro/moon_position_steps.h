// The steps of the truncated lunar theory (Astronomical Algorithms, ch. 47):
// the geometry before nutation and the position from it, for a caller that
// applies the nutation of the instant itself (ComputeStatusFast shares one
// series between the Sun and the Moon) and for the tests, which read the
// intermediate quantities. The steps in order give ComputeMoonPosition, bit
// for bit.
#pragma once

#include "astro/numeric.h"
#include "astro/nutation.h"

namespace selvara::steps {

// The Moon's elements and periodic sums at an instant, before nutation.
// Angles in degrees, none of them reduced.
struct MoonGeometry {
  Extended T;          // Julian centuries from J2000.0
  Extended LPrime;     // mean longitude of the Moon
  Extended D;          // mean elongation
  Extended M;          // mean anomaly of the Sun
  Extended MPrime;     // mean anomaly of the Moon
  Extended F;          // argument of latitude
  Extended A1;         // action of Venus
  Extended A2;         // action of Jupiter
  Extended A3;         // additive latitude argument
  Extended E;          // eccentricity factor
  Extended SumL;       // 0.000001 degree
  Extended SumB;       // 0.000001 degree
  Extended SumR;       // 0.001 km
  Extended Longitude;  // L' + SumL / 1000000, not reduced
  Extended Latitude;   // degrees
  Extended Distance;   // km
};

MoonGeometry ComputeMoonGeometry(DateTime instant);

// The same geometry, bit for bit, without the sines and cosines that only a
// zero coefficient multiplies (15 of the 189).
MoonGeometry ComputeMoonGeometryFast(DateTime instant);

// The first step of ComputeMoonPosition: Distance, Longitude and Latitude
// from the geometry, before nutation.
void GeometricMoonPosition(BodyPosition& position, const MoonGeometry& g);

}  // namespace selvara::steps
