// The apparent place of the Sun against the worked values of Astronomical
// Algorithms, ch. 25, and its ranges over a century.
#include <gtest/gtest.h>

#include "tests/astro/published.h"

#include <cmath>
#include <iomanip>

#include "astro/angles.h"
#include "astro/sun_position.h"
#include "astro/sun_position_steps.h"

namespace selvara {
namespace {

using selvara::testing::ExpectPublished;
using selvara::testing::Published;

constexpr Extended ParallaxSentinel = 0.123456789L;

BodyPosition SunAt(DateTime instant) {
  BodyPosition p{0, 0, 0, 0, 0, ParallaxSentinel};
  ComputeSunPosition(p, instant);
  return p;
}

// At J2000.0 T is 0 and the mean elements are their constant terms (no
// example of the book; the values are reproduced by
// tests/reference/reference.py).
TEST(ComputeSunPosition, WorkedValuesAtJ2000) {
  const DateTime instant = 36526.5;  // 2000-01-01 12:00
  const steps::SunGeometry g = steps::ComputeSunGeometry(instant);
  EXPECT_EQ(g.T, 0);
  EXPECT_EQ(g.L0, 280.46645L);
  EXPECT_EQ(g.M, 357.5291L);
  EXPECT_EQ(g.E, 0.016708617L);
  const BodyPosition p = SunAt(instant);
  ExpectPublished("2000-01-01 12:00", {
                                          {"C", g.C, -0.084302L, 6},
                                          {"Theta", g.Theta, 280.382148L, 6},
                                          {"R", g.R, 0.98330845L, 8},
                                          {"Distance", p.Distance, 147100848.8L, 1},
                                          {"Longitude", p.Longitude, 280.372493L, 6},
                                          // Negative: the longitude lies between 270 and 360.
                                          {"RightAscension", p.RightAscension, -78.717723L, 6},
                                          {"Declination", p.Declination, -23.032389L, 6},
                                      });
}

// The instant of Examples 25.a and 25.b: 1992-10-13 0h (dynamical time,
// taken as universal time). The mean elements are the first edition's and
// the nutation is the series, not the approximation of Example 25.a, so the
// values are this theory's, reproduced independently by
// tests/reference/reference.py.
TEST(ComputeSunPosition, Example25a) {
  const DateTime instant = 33890.0;  // 1992-10-13 00:00, JD 2448908.5
  const steps::SunGeometry g = steps::ComputeSunGeometry(instant);
  const BodyPosition p = SunAt(instant);
  ExpectPublished("1992-10-13 00:00", {
                                          {"T", g.T, -0.072183436L, 9},
                                          {"L0 reduced", NormalizeDegrees(g.L0), 201.807187L, 6},
                                          {"M reduced", NormalizeDegrees(g.M), 278.993956L, 6},
                                          {"e", g.E, 0.016711651L, 9},
                                          {"C", g.C, -1.897321L, 6},
                                          {"Theta", g.Theta, 199.909865L, 6},
                                          {"R", g.R, 0.99766195L, 8},
                                          {"Distance", p.Distance, 149248102.4L, 1},
                                          {"longitude before nutation", g.Longitude, 199.904161L, 6},
                                          {"Longitude", p.Longitude, 199.908579L, 6},
                                          {"RightAscension", p.RightAscension, 198.380467L, 6},
                                          {"Declination", p.Declination, -7.784981L, 6},
                                      });
}

// Over a century: the latitude is exactly 0, the distance stays within its
// annual range, and the right ascension is negative exactly while the
// apparent longitude lies between 270 and 360.
TEST(ComputeSunPosition, RangesOverACentury) {
  for (DateTime instant = 18264.0; instant < 54789.0; instant += 1.37) {  // 1950 to 2050
    const BodyPosition p = SunAt(instant);
    ASSERT_EQ(p.Latitude, 0) << instant;
    ASSERT_EQ(p.Parallax, ParallaxSentinel) << instant;
    ASSERT_GT(p.Distance, 147.09e6L) << instant;
    ASSERT_LT(p.Distance, 152.11e6L) << instant;
    ASSERT_GE(p.Longitude, 0) << instant;
    ASSERT_LT(p.Longitude, 360) << instant;
    ASSERT_GT(p.RightAscension, -90) << instant;
    ASSERT_LT(p.RightAscension, 270) << instant;
    ASSERT_EQ(p.RightAscension<0, p.Longitude> 270) << instant << " longitude " << p.Longitude;
  }
}

TEST(ComputeSunPosition, BeforeTheCalendarReformGivesFiniteValues) {
  for (DateTime instant : {-115859.0, -200000.0}) {
    const BodyPosition p = SunAt(instant);
    EXPECT_TRUE(std::isfinite(p.Longitude) && std::isfinite(p.Distance) && std::isfinite(p.RightAscension) &&
                std::isfinite(p.Declination))
        << instant;
    EXPECT_EQ(p.Latitude, 0);
  }
}

}  // namespace
}  // namespace selvara
