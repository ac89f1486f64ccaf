/*
 * Reduces a degree argument to one turn before converting it, so the sine, cosine and tangent
 * routines receive radians from 0 to about 2 pi. The inverse functions run the other way: atanl
 * yields radians, and the conversion to degrees comes last. No state is kept between calls, and
 * faults leave as exceptions from Round, Divide or SquareRoot.
 */
#include "astro/angles.h"

#include <cmath>

#include "astro/radian_trig.h"

namespace selvara {

namespace {
__extension__ typedef __int128 Int128;
}  // namespace

Extended NormalizeDegrees(Extended x) {
  std::int64_t n = Round(x / 360);
  // n * 360 formed exactly as an integer, then converted. Up to 2^54 the
  // product fits 64 bits and is exact in the 64-bit significand.
  constexpr std::int64_t ExactLimit = std::int64_t{1} << 54;
  Extended whole;
  if (n > -ExactLimit && n < ExactLimit) {
    whole = static_cast<Extended>(n * 360);
  } else {
    whole = static_cast<Extended>(static_cast<Int128>(n) * 360);
  }
  // Rounding to the nearest turn can overshoot x and leave r negative; a turn is then added back:
  // 270 gives n = 1, r = -90, then 270.
  Extended r = x - whole;
  while (r < 0) r = r + 360;
  return r;
}

namespace {

inline Extended DegreesToRadians(Extended degrees) { return (NormalizeDegrees(degrees) * Pi) / 180; }
inline Extended RadiansToDegrees(Extended radians) { return (radians * 180) / Pi; }

}  // namespace

Extended SinDeg(Extended x) { return SinRad(DegreesToRadians(x)); }

Extended CosDeg(Extended x) { return CosRad(DegreesToRadians(x)); }

void SinCosDeg(Extended x, Extended& sine, Extended& cosine) { SinCosRad(DegreesToRadians(x), sine, cosine); }

Extended TanDeg(Extended x) {
  Extended r = DegreesToRadians(x);
  return Divide(SinRad(r), CosRad(r));
}

Extended ArcSinRad(Extended x) {
  Extended s = 1 - x * x;
  Extended q = Divide(x, SquareRoot(s));
  return atanl(q);
}

Extended ArcCosRad(Extended x) { return HalfPi - ArcSinRad(x); }

Extended ArcSinDeg(Extended x) { return RadiansToDegrees(ArcSinRad(x)); }

Extended ArcCosDeg(Extended x) { return RadiansToDegrees(ArcCosRad(x)); }

Extended ArcTanDeg(Extended x) { return RadiansToDegrees(atanl(x)); }

Extended ArcTan2Deg(Extended y, Extended x) {
  Extended a = atanl(Divide(y, x));
  // atanl covers only the right half plane: y = 1, x = -1 gives -45 degrees, and the half turn
  // makes it 135.
  if (x < 0) a = a + Pi;
  return RadiansToDegrees(a);
}

}  // namespace selvara
