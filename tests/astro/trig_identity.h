// Bit-for-bit comparison of SinRad, CosRad and SinCosRad with the C library's sinl and
// cosl of the same argument, over the arguments the program passes and the
// places where the quarter-turn reduction decides. Shared by the test (a
// sample) and bench/trig_identity.cpp (the full run).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "astro/numeric.h"
#include "astro/radian_trig.h"

namespace selvara::trig_identity {

// The 80 bits of the two values alike (so -0 differs from +0, and one NaN
// from another).
inline bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// How many of SinRad(x), CosRad(x) and the two values of SinCosRad(x)
// differ from sinl(x), cosl(x): 0 to 4.
inline int Differences(Extended x) {
  Extended sine = 0, cosine = 0;
  SinCosRad(x, sine, cosine);
  return (SameBits(SinRad(x), sinl(x)) ? 0 : 1) + (SameBits(CosRad(x), cosl(x)) ? 0 : 1) +
         (SameBits(sine, sinl(x)) ? 0 : 1) + (SameBits(cosine, cosl(x)) ? 0 : 1);
}

// The radian argument of SinDeg and friends for a degree value in 0..360.
inline Extended DegreesToRadians(Extended degrees) { return (degrees * Pi) / 180; }

// Points where the reduction decides: the odd multiples of pi/4 (the
// quadrant), the multiples of pi/2 (a tiny reduced value), and n pi/2 plus
// or minus each step h = (19 + k) / 128 of the evaluation (the rounded
// offset from h), within 0..8.
inline std::vector<Extended> DecisionPoints() {
  std::vector<Extended> points;
  for (int k = 1; k <= 10; ++k) points.push_back(k * Pi / 4);
  for (int n = 0; n <= 5; ++n) {
    for (int k = 0; k <= 82; ++k) {
      const Extended h = (19 + k) / 128.0L;
      for (Extended p : {n * (Pi / 2) + h, n * (Pi / 2) - h}) {
        if (p > 0 && p < 8) points.push_back(p);
      }
    }
  }
  return points;
}

// Random arguments, from four sources in turn:
//  - a degree value in 0..360 with all 64 significand bits random, as
//    NormalizeDegrees gives it, turned into radians as the degree functions
//    do;
//  - a small degree value (down to 360 * 2^-40), the same way;
//  - a radian value in 0..2 pi with all bits random (the sine and cosine of
//    the phase angle's radians lie in 0..pi);
//  - a decision point plus or minus 2^-20 .. 2^-64 of it.
class ArgumentSource {
 public:
  explicit ArgumentSource(std::uint64_t seed) : Engine(seed), Points(DecisionPoints()) {}

  Extended Next() {
    const std::uint64_t bits = Engine();
    const Extended unit = static_cast<Extended>(bits) * 0x1p-64L;  // exact
    switch (Turn++ & 3) {
      case 0: return DegreesToRadians(unit * 360);
      case 1: return DegreesToRadians(std::ldexp(unit * 360, -static_cast<int>(Engine() % 41)));
      case 2: return unit * (2 * Pi);
      default: {
        const std::uint64_t pick = Engine();
        const Extended p = Points[pick % Points.size()];
        const Extended offset = std::ldexp(1 + unit, -20 - static_cast<int>((pick >> 32) % 45));
        return (pick >> 31) & 1 ? p + offset : p - offset;
      }
    }
  }

 private:
  std::mt19937_64 Engine;
  std::vector<Extended> Points;
  unsigned Turn = 0;
};

// Differences over count arguments of the source seeded with seed.
inline std::uint64_t RandomDifferences(std::uint64_t seed, std::uint64_t count) {
  ArgumentSource source(seed);
  std::uint64_t differences = 0;
  for (std::uint64_t i = 0; i < count; ++i) differences += static_cast<std::uint64_t>(Differences(source.Next()));
  return differences;
}

}  // namespace selvara::trig_identity
