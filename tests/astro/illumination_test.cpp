// The Moon's age, phase angle, illuminated fraction and distance against the
// worked values of Astronomical Algorithms, ch. 48, and the phase angle's
// exact edge points from constructed positions.
#include <gtest/gtest.h>

#include "tests/astro/published.h"

#include <cmath>
#include <iomanip>

#include "astro/angles.h"
#include "astro/illumination.h"
#include "astro/illumination_steps.h"

namespace selvara {
namespace {

using selvara::testing::ExpectPublished;
using selvara::testing::Published;

constexpr Extended SunDistance = 149597869;  // one astronomical unit, km
constexpr Extended MoonDistanceKm = 384400;

BodyPosition Sun(Extended longitude, Extended distance = SunDistance) {
  return BodyPosition{longitude, 0, distance, 0, 0, 0};
}

BodyPosition Moon(Extended longitude, Extended latitude, Extended distance = MoonDistanceKm) {
  return BodyPosition{longitude, latitude, distance, 0, 0, 0};
}

TEST(Illumination, WorkedValues) {
  struct Case {
    const char* Example;
    DateTime Instant;
    Extended Age;
    Extended PhaseAngle;
    Extended Fraction;
    Extended Distance;
  };
  const Case cases[] = {
      // The instant of Example 48.a. The book's i = 69.0756 and k = 0.6786
      // come from its own positions of the Sun and the Moon; these values
      // from this program's, reproduced by tests/reference/reference.py.
      {"Example 48.a, 1992-04-12 00:00", 33706.0, 9.091143L, 69.075288L, 0.678570L, 368409.68L},
      {"1992-04-25 00:00, waning", 33719.0, 22.233674L, -90.890041L, 0.492233L, 404095.08L},
      {"2000-01-01 12:00", 36526.5, 24.850184L, -122.659406L, 0.230178L, 402444.82L},
  };
  for (const Case& c : cases) {
    ExpectPublished(c.Example, {
                                   {"MoonAge", MoonAge(c.Instant), c.Age, 6},
                                   {"PhaseAngle", PhaseAngle(c.Instant), c.PhaseAngle, 6},
                                   {"IlluminatedFraction", IlluminatedFraction(c.Instant), c.Fraction, 6},
                                   {"MoonDistance", MoonDistance(c.Instant), c.Distance, 2},
                               });
  }
}

// The Moon exactly on the ecliptic and exactly in conjunction or opposition:
// cos psi is exactly 1 or -1, where ArcCosRad would raise.
TEST(PhaseAngleOf, ConjunctionAndOppositionOnTheEcliptic) {
  ASSERT_EQ(CosDeg(0) * CosDeg(0), 1);
  ASSERT_EQ(CosDeg(0) * CosDeg(180), -1);
  EXPECT_EQ(steps::PhaseAngleOf(Sun(100), Moon(100, 0)), 180);  // new moon, elongation 0
  EXPECT_EQ(steps::PhaseAngleOf(Sun(100), Moon(280, 0)), 0);    // full moon, elongation 180
}

// Delta - R cos psi exactly 0: the phase angle is 90, the limit from both
// sides, signed by the elongation.
TEST(PhaseAngleOf, ZeroDenominatorGivesNinety) {
  struct Case {
    Extended MoonLongitude;
    Extended Want;
  };
  const Case cases[] = {{60, 90}, {300, -90}};
  for (const Case& c : cases) {
    const Extended cosPsi = CosDeg(0) * CosDeg(c.MoonLongitude - 0);
    const Extended delta = SunDistance * cosl(ArcCosRad(cosPsi));
    ASSERT_EQ(delta - SunDistance * cosl(ArcCosRad(cosPsi)), 0);
    EXPECT_EQ(steps::PhaseAngleOf(Sun(0), Moon(c.MoonLongitude, 0, delta)), c.Want)
        << "elongation " << static_cast<double>(c.MoonLongitude);

    // A kilometre either side: just below 90 with a positive quotient, just
    // above with a negative one (where 180 is added).
    const Extended nearer = fabsl(steps::PhaseAngleOf(Sun(0), Moon(c.MoonLongitude, 0, delta + 1)));
    const Extended farther = fabsl(steps::PhaseAngleOf(Sun(0), Moon(c.MoonLongitude, 0, delta - 1)));
    EXPECT_LT(nearer, 90);
    EXPECT_GT(nearer, 90 - 1e-6L);
    EXPECT_GT(farther, 90);
    EXPECT_LT(farther, 90 + 1e-6L);
  }
}

// An elongation of exactly 180 counts as waxing; above 180 is waning.
TEST(PhaseAngleOf, SignFollowsTheElongation) {
  struct Case {
    Extended Elongation;
    bool Waxing;
  };
  const Case cases[] = {
      {0.1L, true}, {90, true}, {179.9L, true}, {180, true}, {180.000001L, false}, {270, false}, {359.9L, false},
  };
  const Extended sunLongitude = 10;
  for (const Case& c : cases) {
    const Extended i = steps::PhaseAngleOf(Sun(sunLongitude), Moon(sunLongitude + c.Elongation, 2));
    EXPECT_EQ(i > 0, c.Waxing) << "elongation " << static_cast<double>(c.Elongation) << " gives " << i;
    EXPECT_LE(fabsl(i), 180);
  }
}

// The age grows to just below one synodic month and restarts near 0 once the
// elongation wraps past 360.
TEST(MoonAgeOf, WrapsAtNewMoon) {
  const Extended month = 29.530589L;
  EXPECT_EQ(steps::MoonAgeOf(Sun(10), Moon(10, 3)), 0);
  const Extended justBefore = steps::MoonAgeOf(Sun(0), Moon(359.9999L, 0));
  EXPECT_LT(justBefore, month);
  EXPECT_GT(justBefore, month - 1e-5L);
  const Extended justAfter = steps::MoonAgeOf(Sun(359.9999L), Moon(0.0001L, 0));
  EXPECT_GT(justAfter, 0);
  EXPECT_LT(justAfter, 2e-5L);
  ExpectPublished("elongation 180", {{"age", steps::MoonAgeOf(Sun(0), Moon(180, 0)), month / 2, 9}});
}

}  // namespace
}  // namespace selvara
