// The transformation from ecliptic to equatorial coordinates against the
// worked example of Astronomical Algorithms, ch. 13.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/coordinates.h"

namespace selvara {
namespace {

// Example 13.a, read backwards: Pollux at lambda = 113.215630,
// beta = 6.684170 for eps = 23.4392911 lies at alpha = 116.328942,
// delta = 28.026183. lambda and beta are themselves printed to six
// decimals, which moves alpha by up to about one unit of its sixth decimal.
TEST(EclipticToEquatorial, Example13a) {
  Extended alpha = 0;
  Extended delta = 0;
  EclipticToEquatorial(113.215630L, 6.684170L, 23.4392911L, alpha, delta);
  EXPECT_NEAR(static_cast<double>(alpha), 116.328942, 1e-6);
  EXPECT_NEAR(static_cast<double>(delta), 28.026183, 0.5e-6);
}

}  // namespace
}  // namespace selvara
