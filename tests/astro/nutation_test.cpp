// Nutation, the obliquity of the ecliptic and the apparent equatorial place,
// against the worked values of Astronomical Algorithms, ch. 22.
#include <gtest/gtest.h>

#include "tests/astro/published.h"

#include <cmath>
#include <cstring>
#include <iomanip>

#include "astro/nutation.h"
#include "astro/nutation_steps.h"

namespace selvara {
namespace {

using selvara::testing::ExpectPublished;
using selvara::testing::Published;

// Bit-for-bit equality of the 80 significant bits of an extended value.
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

constexpr DateTime Instant19870410 = 31877.0;  // 1987-04-10 00:00, JD 2446895.5

// Example 22.a: 1987-04-10 0h. The book works it with the whole series
// (Delta psi = -3.788", Delta epsilon = +9.443"); these values, from its
// first 31 terms, are reproduced independently by tests/reference/reference.py.
TEST(Nutation, Example22a) {
  const steps::Nutation n = steps::ComputeNutation(Instant19870410);
  ExpectPublished("1987-04-10 00:00", {
                                          {"T", n.T, -0.127296372L, 9},
                                          {"DeltaPsi (arcsec)", n.DeltaPsi * 3600, -3.7909L, 4},
                                          {"DeltaEps (arcsec)", n.DeltaEps, 9.4417L, 4},
                                          {"Eps0 (arcsec)", steps::MeanObliquity(n.T), 84387.4074L, 4},
                                          {"Eps (deg)", steps::TrueObliquity(n.T, n.DeltaEps), 23.4435692L, 7},
                                      });
}

// The nutation and true obliquity at the instants of the Sun's Examples 25.a
// and 25.b and the Moon's Example 47.a.
TEST(Nutation, AtTheSunAndMoonExamples) {
  struct Case {
    const char* Example;
    DateTime Instant;
    Extended DeltaPsiArcsec;
    Extended Eps;
  };
  const Case cases[] = {
      {"Examples 25.a and 25.b, 1992-10-13 00:00", 33890.0, 15.908L, 23.4401444L},
      {"Example 47.a, 1992-04-12 00:00", 33706.0, 16.597L, 23.4406354L},
  };
  for (const Case& c : cases) {
    const steps::Nutation n = steps::ComputeNutation(c.Instant);
    ExpectPublished(c.Example, {
                                   {"DeltaPsi (arcsec)", n.DeltaPsi * 3600, c.DeltaPsiArcsec, 3},
                                   {"Eps (deg)", steps::TrueObliquity(n.T, n.DeltaEps), c.Eps, 7},
                               });
  }
}

// Two constructed longitudes at the instant of Example 22.a.
TEST(ApplyNutation, EclipticToEquatorial1987April10) {
  struct Case {
    const char* Example;
    Extended Longitude;
    Extended WantLongitude;
    Extended WantRightAscension;
    Extended WantDeclination;
  };
  const Case cases[] = {
      {"longitude 300", 300, 299.998947L, -57.819001L, -20.154213L},
      // The negative DeltaPsi pushes 0 below zero: it wraps to 359.99...,
      // while the right ascension stays just below 0, not near 360.
      {"longitude 0", 0, 359.998947L, -0.000966L, -0.000419L},
  };
  for (const Case& c : cases) {
    BodyPosition p{c.Longitude, 0, 150000000, 0, 0, 0};
    ApplyNutation(p, Instant19870410);
    ExpectPublished(c.Example, {
                                   {"Longitude", p.Longitude, c.WantLongitude, 6},
                                   {"RightAscension", p.RightAscension, c.WantRightAscension, 6},
                                   {"Declination", p.Declination, c.WantDeclination, 6},
                               });
  }
}

TEST(ApplyNutation, LeavesLatitudeDistanceAndParallaxBitForBit) {
  const BodyPosition records[] = {
      {300, -0.0L, 149597869.123456789L, 1, 2, 0.0L},
      {133.16266L, -3.229126836L, 368409.6845L, -7, 99, 0.9507891234L},
      {-725.5L, 5.3L, 1e-3000L, 0, 0, -1.5e-4000L},
  };
  for (const BodyPosition& before : records) {
    BodyPosition p = before;
    ApplyNutation(p, Instant19870410);
    EXPECT_TRUE(SameBits(p.Latitude, before.Latitude)) << "Latitude " << before.Latitude;
    EXPECT_TRUE(SameBits(p.Distance, before.Distance)) << "Distance " << before.Distance;
    EXPECT_TRUE(SameBits(p.Parallax, before.Parallax)) << "Parallax " << before.Parallax;
    EXPECT_GE(p.Longitude, 0);
    EXPECT_LE(p.Longitude, 360);
  }
}

// On or before 1582-10-14 00:00 the Julian Day is 0, so T is about -67.12
// centuries; the record is still filled with finite values.
TEST(ApplyNutation, BeforeTheCalendarReformGivesFiniteValues) {
  const DateTime instants[] = {-115859.0, -200000.0};
  for (DateTime instant : instants) {
    const steps::Nutation n = steps::ComputeNutation(instant);
    EXPECT_EQ(n.T, Extended{-2451545} / 36525) << instant;
    EXPECT_TRUE(std::isfinite(n.DeltaPsi) && std::isfinite(n.DeltaEps)) << instant;
    BodyPosition p{123.4L, 2.5L, 384400, 0, 0, 0};
    ApplyNutation(p, instant);
    EXPECT_TRUE(std::isfinite(p.Longitude)) << instant;
    EXPECT_TRUE(std::isfinite(p.RightAscension)) << instant;
    EXPECT_TRUE(std::isfinite(p.Declination)) << instant;
    EXPECT_GE(p.RightAscension, -90);
    EXPECT_LE(p.RightAscension, 270);
    EXPECT_LE(fabsl(p.Declination), 90);
  }
}

}  // namespace
}  // namespace selvara
