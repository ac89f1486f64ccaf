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

// SinRad, CosRad and SinCosRad as built: the quarter-turn reduction where
// the configure step proved it, the library's functions elsewhere.
constexpr trig_identity::Trig AsBuilt{SinRad, CosRad, SinCosRad};

TEST(RadianTrigonometry, SameBitsAsTheLibraryAtEveryDecisionEdge) {
  int differences = 0;
  for (Extended x : trig_identity::EdgeArguments()) {
    const int d = trig_identity::Differences(AsBuilt, x);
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
  EXPECT_EQ(trig_identity::RandomDifferences(AsBuilt, 20261222, Count), 0u);
}

}  // namespace
}  // namespace selvara
