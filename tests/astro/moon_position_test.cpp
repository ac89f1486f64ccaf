// The apparent place of the Moon against the worked values of Astronomical
// Algorithms, ch. 47, the transcription of its two tables of periodic terms,
// and its ranges over a century.
#include <gtest/gtest.h>

#include "tests/astro/published.h"

#include <cmath>
#include <iomanip>
#include <vector>

#include "astro/angles.h"
#include "astro/moon_position.h"
#include "astro/moon_position_steps.h"
#include "astro/moon_terms.h"

namespace selvara {
namespace {

using selvara::testing::ExpectPublished;
using selvara::testing::Published;

// Placed in Parallax before each call so that RangesOverACentury can tell that ComputeMoonPosition
// leaves the field alone. A zero there would not tell an untouched field from one set to zero.
constexpr Extended ParallaxSentinel = 0.987654321L;

// The initializer goes by position, and Parallax is the last field of BodyPosition. If the fields
// were reordered, the mark would land in another one and the check on Parallax would lose its
// meaning.
BodyPosition MoonAt(DateTime instant) {
  BodyPosition p{0, 0, 0, 0, 0, ParallaxSentinel};
  ComputeMoonPosition(p, instant);
  return p;
}

// Row numbers (from 1) of the rows that satisfy a condition.
template <typename Table, typename Condition>
std::vector<int> RowsWhere(const Table& table, Condition condition) {
  std::vector<int> rows;
  // Index 0 becomes row 1 and index 59 row 60. The rows come out in ascending order, so the lists
  // they are compared with must be ascending too.
  for (std::size_t i = 0; i < std::size(table); ++i)
    if (condition(table[i])) rows.push_back(static_cast<int>(i + 1));
  return rows;
}

// In the book's method a term whose argument holds M is scaled by E, and one that holds 2M by E
// squared, whatever the sign. These rows are therefore listed apart, as a wrong M would change the
// scaling as well as the angle.
bool DoubleM(int m) { return m == 2 || m == -2; }

// Three kinds of check complement each other: column totals catch a single mistyped coefficient,
// lists of row numbers catch values that slipped to another row, and a few whole rows catch
// swapped columns.
TEST(MoonTerms, LongitudeDistanceTableChecks) {
  std::int64_t sumL = 0;
  std::int64_t sumR = 0;
  for (const auto& row : MoonLongitudeDistanceTerms) {
    sumL += row.SumL;
    sumR += row.SumR;
  }
  EXPECT_EQ(sumL, 8279751);
  EXPECT_EQ(sumR, -28257908);
  // Moving a coefficient to a neighbouring row leaves the total as it was, but it shifts the
  // places of the zeros. Row 60 is the reverse case: it has no longitude term and adds only 8752
  // to the distance sum.
  EXPECT_EQ(RowsWhere(MoonLongitudeDistanceTerms, [](const auto& r) { return r.SumR == 0; }),
            (std::vector<int>{15, 29, 34, 37, 39, 45, 46, 51, 53, 54, 55, 56, 58, 59}));
  EXPECT_EQ(RowsWhere(MoonLongitudeDistanceTerms, [](const auto& r) { return r.SumL == 0; }), (std::vector<int>{60}));
  EXPECT_EQ(RowsWhere(MoonLongitudeDistanceTerms, [](const auto& r) { return DoubleM(r.M); }),
            (std::vector<int>{32, 34, 35, 43, 44, 57}));

  struct Row {
    int Number, D, M, MPrime, F, SumL, SumR;
  };
  const Row published[] = {
      {1, 0, 0, 1, 0, 6288774, -20905355}, {2, 2, 0, -1, 0, 1274027, -3699111}, {3, 2, 0, 0, 0, 658314, -2955968},
      {4, 0, 0, 2, 0, 213618, -569925},    {5, 0, 1, 0, 0, -185116, 48888},     {60, 2, 0, -1, -2, 0, 8752},
  };
  for (const Row& want : published) {
    // Number counts from 1 as in the lists above, so row 60 is read at index 59.
    const auto& got = MoonLongitudeDistanceTerms[want.Number - 1];
    EXPECT_TRUE(got.D == want.D && got.M == want.M && got.MPrime == want.MPrime && got.F == want.F &&
                got.SumL == want.SumL && got.SumR == want.SumR)
        << "row " << want.Number;
  }
}

TEST(MoonTerms, LatitudeTableChecks) {
  std::int64_t sumB = 0;
  for (const auto& row : MoonLatitudeTerms) sumB += row.SumB;
  EXPECT_EQ(sumB, 6044003);
  // Only rows 44 and 60 hold 2M here; row 60 is also compared in full below, with M = -2.
  EXPECT_EQ(RowsWhere(MoonLatitudeTerms, [](const auto& r) { return DoubleM(r.M); }), (std::vector<int>{44, 60}));

  struct Row {
    int Number, D, M, MPrime, F, SumB;
  };
  const Row published[] = {
      {1, 0, 0, 0, 1, 5128122}, {2, 0, 0, 1, 1, 280602}, {3, 0, 0, 1, -1, 277693},
      {4, 2, 0, 0, -1, 173237}, {5, 2, 0, -1, 1, 55413}, {60, 2, -2, 0, 1, 107},
  };
  for (const Row& want : published) {
    const auto& got = MoonLatitudeTerms[want.Number - 1];
    EXPECT_TRUE(got.D == want.D && got.M == want.M && got.MPrime == want.MPrime && got.F == want.F &&
                got.SumB == want.SumB)
        << "row " << want.Number;
  }
}

// Example 47.a: 1992-04-12 0h (dynamical time, taken as universal time).
// The mean elements are the first edition's, so L', D, M', F and what
// follows from them differ from the printed values in the sixth decimal;
// the values here are this theory's, reproduced independently by
// tests/reference/reference.py.
TEST(ComputeMoonPosition, Example47a) {
  const DateTime instant = 33706.0;  // 1992-04-12 00:00, JD 2448724.5
  // The geometry gives the sums and angles before nutation, MoonAt the finished place. The two
  // longitudes, 133.162660 and 133.167270, differ by 0.00461 degrees, which is the nutation of
  // 16.597 arcseconds expected for this instant in nutation_test.cpp.
  const steps::MoonGeometry g = steps::ComputeMoonGeometry(instant);
  const BodyPosition p = MoonAt(instant);
  // The angles are reduced before they are compared because the geometry keeps whole turns. SumL
  // and SumB are in millionths of a degree, so SumB -3229126.8 gives latitude -3.229127. SumR is
  // in thousandths of a kilometre: 385000.56 - 16590.88 = 368409.68.
  ExpectPublished("1992-04-12 00:00", {
                                          {"T", g.T, -0.077221081L, 9},
                                          {"L' reduced", NormalizeDegrees(g.LPrime), 134.290186L, 6},
                                          {"D reduced", NormalizeDegrees(g.D), 113.842309L, 6},
                                          {"M reduced", NormalizeDegrees(g.M), 97.643514L, 6},
                                          {"M' reduced", NormalizeDegrees(g.MPrime), 5.150839L, 6},
                                          {"F reduced", NormalizeDegrees(g.F), 219.889726L, 6},
                                          {"E", g.E, 1.000194L, 6},
                                          {"A1 reduced", NormalizeDegrees(g.A1), 109.568478L, 6},
                                          {"A2 reduced", NormalizeDegrees(g.A2), 123.783225L, 6},
                                          {"A3 reduced", NormalizeDegrees(g.A3), 229.531639L, 6},
                                          {"SumL", g.SumL, -1127526.4L, 1},
                                          {"SumB", g.SumB, -3229126.8L, 1},
                                          {"SumR", g.SumR, -16590875.5L, 1},
                                          {"longitude before nutation", NormalizeDegrees(g.Longitude), 133.162660L, 6},
                                          {"Latitude", p.Latitude, -3.229127L, 6},
                                          {"Distance", p.Distance, 368409.68L, 2},
                                          {"Longitude", p.Longitude, 133.167270L, 6},
                                          {"RightAscension", p.RightAscension, 134.688474L, 6},
                                          {"Declination", p.Declination, 13.768365L, 6},
                                      });
}

// At J2000.0 T is 0 and E is exactly 1 (no example of the book; the values
// are reproduced by tests/reference/reference.py).
TEST(ComputeMoonPosition, WorkedValuesAtJ2000) {
  const DateTime instant = 36526.5;  // 2000-01-01 12:00
  const steps::MoonGeometry g = steps::ComputeMoonGeometry(instant);
  // Exact comparison is sound here: 36526.5 + 2415018.5 is exactly 2451545, the epoch, so T is
  // zero without rounding and the terms of E in T vanish.
  EXPECT_EQ(g.T, 0);
  EXPECT_EQ(g.E, 1);
  const BodyPosition p = MoonAt(instant);
  ExpectPublished("2000-01-01 12:00", {
                                          {"SumL", g.SumL, 5002262.0L, 1},
                                          {"SumB", g.SumB, 5171280.0L, 1},
                                          {"SumR", g.SumR, 17444255.5L, 1},
                                          {"longitude before nutation", NormalizeDegrees(g.Longitude), 223.318721L, 6},
                                          {"Latitude", p.Latitude, 5.171280L, 6},
                                          {"Distance", p.Distance, 402444.82L, 2},
                                          {"Longitude", p.Longitude, 223.314854L, 6},
                                          {"RightAscension", p.RightAscension, 222.443705L, 6},
                                          {"Declination", p.Declination, -10.897519L, 6},
                                      });
}

// Over a century the distance and latitude keep to their ranges, and the
// returned longitude is reduced although L' grows by ~481268 degrees a century.
TEST(ComputeMoonPosition, RangesOverACentury) {
  // About 15,900 instants are tried. The ASSERT forms stop at the first failure, so a broken range
  // does not flood the log.
  for (DateTime instant = 18264.0; instant < 54789.0; instant += 2.3) {  // 1950 to 2050
    const BodyPosition p = MoonAt(instant);
    ASSERT_EQ(p.Parallax, ParallaxSentinel) << instant;
    ASSERT_GT(p.Distance, 356000) << instant;
    ASSERT_LT(p.Distance, 407000) << instant;
    ASSERT_LT(fabsl(p.Latitude), 5.35L) << instant;
    ASSERT_GE(p.Longitude, 0) << instant;
    ASSERT_LT(p.Longitude, 360) << instant;
    // Unlike the longitude, the right ascension is not reduced to 0..360: just short of the
    // equinox it is a small negative number.
    ASSERT_GT(p.RightAscension, -90) << instant;
    ASSERT_LT(p.RightAscension, 270) << instant;
  }
}

TEST(ComputeMoonPosition, BeforeTheCalendarReformGivesFiniteValues) {
  // The first instant is 1582-10-14 00:00, the last for which the Julian Day is taken as 0.
  // Nutation then works with T near -67.12 centuries for both, so only finite values and a reduced
  // longitude are asked for, not an accurate place.
  for (DateTime instant : {-115859.0, -200000.0}) {
    const BodyPosition p = MoonAt(instant);
    EXPECT_TRUE(std::isfinite(p.Longitude) && std::isfinite(p.Latitude) && std::isfinite(p.Distance) &&
                std::isfinite(p.RightAscension) && std::isfinite(p.Declination))
        << instant;
    EXPECT_GE(p.Longitude, 0);
    // 360 itself is allowed, because adding 360 to a tiny negative angle can round to exactly 360.
    EXPECT_LE(p.Longitude, 360);
  }
}

}  // namespace
}  // namespace selvara
