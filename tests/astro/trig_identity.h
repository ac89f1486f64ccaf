// Bit-for-bit comparison of SinRad, CosRad and SinCosRad with the C library's sinl and
// cosl of the same argument, over the arguments the program passes and the
// places where the quarter-turn reduction decides. Shared by the test (a
// sample) and bench/trig_identity.cpp (the full run).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "astro/numeric.h"

namespace selvara::trig_identity {

// The 80 bits of the two values alike (so -0 differs from +0, and one NaN
// from another).
inline bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// The functions compared: SinRad, CosRad and SinCosRad as built, or the
// quarter-turn reduction alone.
struct Trig {
  Extended (*Sin)(Extended);
  Extended (*Cos)(Extended);
  void (*SinCos)(Extended, Extended&, Extended&);
};

// How many of f.Sin(x), f.Cos(x) and the two values of f.SinCos(x) differ
// from sinl(x), cosl(x): 0 to 4.
inline int Differences(const Trig& f, Extended x) {
  Extended sine = 0, cosine = 0;
  f.SinCos(x, sine, cosine);
  return (SameBits(f.Sin(x), sinl(x)) ? 0 : 1) + (SameBits(f.Cos(x), cosl(x)) ? 0 : 1) +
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
inline std::uint64_t RandomDifferences(const Trig& f, std::uint64_t seed, std::uint64_t count) {
  ArgumentSource source(seed);
  std::uint64_t differences = 0;
  for (std::uint64_t i = 0; i < count; ++i) differences += static_cast<std::uint64_t>(Differences(f, source.Next()));
  return differences;
}

// Arguments chosen where a difference is likeliest: the edges of every
// decision the quarter-turn reduction makes, the ends of its range, the
// special values, and every whole and half degree.
inline std::vector<Extended> EdgeArguments() {
  std::vector<Extended> xs = {0.0L, -0.0L, 0x1p-16445L, 1e-30L, 0.5L,
                              // The largest argument the library takes without reducing, and the next.
                              0xc90fdaa2ffffffffp-64L, 0xc90fdaa300000000p-64L,
                              // The edges of the range reduced here, and beyond.
                              7.999999999999999999L, 8.0L, 8.5L, 1e10L, 0xd.1ba8323fe558c61p+13284L /* 1e4000 */, -1.0L,
                              -4.0L, -1e-30L, std::numeric_limits<Extended>::infinity(),
                              -std::numeric_limits<Extended>::infinity(), std::numeric_limits<Extended>::quiet_NaN()};
  // Every whole and half degree, as the degree functions pass them, with the
  // largest value below 360.
  for (int i = 0; i <= 720; ++i) xs.push_back(DegreesToRadians(i / 2.0L));
  xs.push_back(DegreesToRadians(nextafterl(360.0L, 0.0L)));
  // The extended values nearest k pi/2 and k pi/4 (computed from the
  // stated pi, which is not the nearest: its neighbours are searched too).
  for (int k = 1; k <= 10; ++k) {
    xs.push_back(k * Pi / 4);
    xs.push_back(static_cast<Extended>(k) * 0.785398163397448309615660845819875721L);
  }
  // Each decision point and its neighbours up to 3 steps away.
  for (Extended p : DecisionPoints()) {
    Extended below = p, above = p;
    xs.push_back(p);
    for (int step = 0; step < 3; ++step) {
      below = nextafterl(below, 0.0L);
      above = nextafterl(above, 16.0L);
      xs.push_back(below);
      xs.push_back(above);
    }
  }
  return xs;
}

}  // namespace selvara::trig_identity
