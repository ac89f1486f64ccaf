// SinRad and CosRad against the C library's sinl and cosl, bit for bit: at
// chosen arguments (the edges of every decision the quarter-turn reduction
// makes) and over a random sample; bench/trig_identity.cpp runs 10^8 and the
// arguments of 10^5 updates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "astro/radian_trig.h"
#include "tests/astro/trig_identity.h"

namespace selvara {
namespace {

using trig_identity::DegreesToRadians;
using trig_identity::Differences;

std::vector<Extended> ChosenArguments() {
  std::vector<Extended> xs = {0.0L, -0.0L, 0x1p-16445L, 1e-30L, 0.5L,
                              // The largest argument the library takes without reducing, and the next.
                              0xc90fdaa2ffffffffp-64L, 0xc90fdaa300000000p-64L,
                              // The edges of the range reduced here, and beyond.
                              7.999999999999999999L, 8.0L, 8.5L, 1e10L, 1e4000L, -1.0L, -4.0L, -1e-30L,
                              std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
                              std::numeric_limits<Extended>::quiet_NaN()};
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
  const std::vector<Extended> points = trig_identity::DecisionPoints();
  for (Extended p : points) {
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

TEST(RadianTrigonometry, SameBitsAsTheLibraryAtEveryDecisionEdge) {
  int differences = 0;
  for (Extended x : ChosenArguments()) {
    const int d = Differences(x);
    if (d != 0 && differences < 10) ADD_FAILURE() << "differs at " << static_cast<double>(x);
    differences += d;
  }
  EXPECT_EQ(differences, 0);
}

TEST(RadianTrigonometry, SameBitsAsTheLibraryOverARandomSample) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::uint64_t Count = 1'000'000;
#else
  constexpr std::uint64_t Count = 4'000'000;
#endif
  EXPECT_EQ(trig_identity::RandomDifferences(20261222, Count), 0u);
}

}  // namespace
}  // namespace selvara
