// Angles in degrees: reduction to one turn, degree trigonometry and the
// inverse functions. Every angle is extended precision. Degrees become
// radians as (degrees * pi) / 180 and radians degrees as (radians * 180) / pi:
// the product first, then the quotient.
#pragma once

#include "astro/numeric.h"

namespace selvara {

// x reduced to 0..360. It is exactly 360 only when x lies a hair below a
// multiple of 360 (r + 360 rounds up to 360). InvalidOperation when x / 360
// does not fit a 64-bit integer.
Extended NormalizeDegrees(Extended x);

// Sine, cosine and tangent of an angle in degrees; the argument is reduced
// with NormalizeDegrees first. TanDeg(90) is a very large finite number.
Extended SinDeg(Extended x);
Extended CosDeg(Extended x);
Extended TanDeg(Extended x);

// SinDeg(x) and CosDeg(x) with one reduction of the argument: the same two
// values, and the same error (of NormalizeDegrees) before either is set.
void SinCosDeg(Extended x, Extended& sine, Extended& cosine);

// arctan(x / sqrt(1 - x^2)) in radians, for -1 < x < 1. |x| > 1 raises
// InvalidOperation (square root of a negative); |x| = 1 raises DivisionByZero.
Extended ArcSinRad(Extended x);
// pi/2 - ArcSinRad(x); raises exactly as ArcSinRad.
Extended ArcCosRad(Extended x);
// The same two in degrees.
Extended ArcSinDeg(Extended x);
Extended ArcCosDeg(Extended x);

// arctan(x) in degrees, -90..90. Never raises.
Extended ArcTanDeg(Extended x);

// arctan(y / x) in degrees, plus 180 when x < 0 (-0 is not negative): the
// result lies in -90..270 and is not reduced. x = 0 raises (DivisionByZero,
// or InvalidOperation when y is 0 too).
Extended ArcTan2Deg(Extended y, Extended x);

}  // namespace selvara
