// The steps that the fast report calls one by one, against the routines that
// compose them: the same results bit for bit, also where the report never
// goes (selectors outside the four phases, a table of lunation terms that
// overflows, the probes before 1582).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "astro/angles.h"
#include "astro/moon_position_steps.h"
#include "astro/nutation_steps.h"
#include "astro/phases.h"
#include "astro/phases_steps.h"
#include "astro/radian_trig.h"
#include "astro/rise_transit_set.h"
#include "astro/rise_transit_set_steps.h"
#include "astro/sidereal.h"
#include "astro/sun_position.h"
#include "platform/runtime/datetime.h"

namespace selvara {
namespace {

bool SameBits(DateTime a, DateTime b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// The ten significant bytes of an extended value.
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(SinCos, BothFromOneReductionAreTheTwoFunctions) {
  // Radians over 0..8 (the reduced range and the library's beyond it) and
  // around every quarter turn, and degrees over the turns the series pass.
  std::mt19937_64 random(7);
  std::vector<Extended> radians = {0, -0.0L, HalfPi, Pi, 3 * HalfPi, 2 * Pi, 7.9999L, 8, 1e5L};
  for (int i = 0; i < 200000; ++i) radians.push_back(std::uniform_real_distribution<double>(0, 8)(random));
  for (int q = 1; q <= 4; ++q) {
    for (int u = -64; u <= 64; ++u) radians.push_back(q * HalfPi + u * 1e-19L);
  }
  for (Extended x : radians) {
    Extended s = 0, c = 0;
    SinCosRad(x, s, c);
    ASSERT_TRUE(SameBits(s, SinRad(x)) && SameBits(c, CosRad(x))) << static_cast<double>(x);
  }
  for (int i = 0; i < 200000; ++i) {
    const Extended x = std::uniform_real_distribution<double>(-4e6, 4e6)(random);
    Extended s = 0, c = 0;
    SinCosDeg(x, s, c);
    ASSERT_TRUE(SameBits(s, SinDeg(x)) && SameBits(c, CosDeg(x))) << static_cast<double>(x);
  }
  Extended s = 0, c = 0;
  EXPECT_THROW(SinCosDeg(1e30L, s, c), ArithmeticError);
}

TEST(ZeroTermsLeftOut, TheSameMoonAndNutationBitForBit) {
  // Every 0.37 days over 1583..9998 and a few instants far outside it.
  std::vector<DateTime> instants = {-1e7, -693593.5, 0, 2958465.9, 1e7};
  for (DateTime t = platform::EncodeDate(1583, 1, 1); t < platform::EncodeDate(9999, 1, 1); t += 997.37)
    instants.push_back(t);
  for (DateTime t : instants) {
    const steps::MoonGeometry a = steps::ComputeMoonGeometry(t);
    const steps::MoonGeometry b = steps::ComputeMoonGeometryFast(t);
    EXPECT_TRUE(SameBits(a.SumL, b.SumL) && SameBits(a.SumR, b.SumR) && SameBits(a.SumB, b.SumB)) << t;
    EXPECT_TRUE(SameBits(a.Longitude, b.Longitude) && SameBits(a.Distance, b.Distance)) << t;
    const steps::Nutation n = steps::ComputeNutation(t);
    const steps::Nutation f = steps::ComputeNutationFast(t);
    const steps::Nutation l = steps::ComputeNutationInLongitude(t);
    EXPECT_TRUE(SameBits(n.DeltaEps, f.DeltaEps) && SameBits(n.DeltaPsi, f.DeltaPsi)) << t;
    EXPECT_TRUE(SameBits(n.DeltaPsi, l.DeltaPsi) && SameBits(n.T, l.T)) << t;
  }
}

TEST(LunationTerms, PhaseInstantFromTheTermsIsPhaseInstant) {
  const PhaseKind kinds[] = {NewMoon, FirstQuarter, FullMoon, LastQuarter, 4, -1, -128, 127};
  const DateTime dates[] = {platform::EncodeDate(1582, 10, 20), platform::EncodeDate(2004, 12, 21) + 0.3,
                            platform::EncodeDate(9998, 12, 31) + 0.99};
  for (PhaseKind kind : kinds) {
    for (DateTime x : dates) {
      const DateTime direct = PhaseInstant(kind, x);
      const DateTime steps = steps::PhaseInstantOf(steps::ComputeLunationTerms(kind, steps::LunationNumber(x)), x);
      EXPECT_TRUE(SameBits(direct, steps)) << int{kind} << " at " << x;
    }
  }
}

TEST(LunationTerms, SearchesThroughOneTableAreTheSearches) {
  // One table for every search of 60 lunations in turn, so that its sixteen
  // entries are taken over many times; and a search from before 1582.
  steps::LunationTermsTable table;
  for (int i = 0; i < 60; ++i) {
    const DateTime x = platform::EncodeDate(1990, 1, 1) + i * 29.3 + 0.123;
    for (PhaseKind kind = 0; kind < 4; ++kind) {
      EXPECT_TRUE(SameBits(steps::PreviousPhaseWith(kind, x, table), PreviousPhase(kind, x))) << i;
      EXPECT_TRUE(SameBits(steps::NextPhaseWith(kind, x, table), NextPhase(kind, x))) << i;
    }
  }
  const DateTime early = platform::EncodeDate(1582, 11, 1);
  EXPECT_TRUE(SameBits(steps::PreviousPhaseWith(NewMoon, early, table), PreviousPhase(NewMoon, early)));
  EXPECT_TRUE(SameBits(steps::NextPhaseWith(NewMoon, early - 2000, table), NextPhase(NewMoon, early - 2000)));
}

TEST(RiseTransitSetSteps, EveryKindFromOneSetOfWorkingValues) {
  const DateTime day = platform::EncodeDate(2024, 6, 20);
  EventContext context{};
  context.Latitude = 55.03L;
  context.Longitude = 1.25L;
  context.H0 = steps::SunStandardAltitude;
  context.Theta0 = SiderealTime(day);
  ComputeSunPosition(context.P1, day - 1);
  ComputeSunPosition(context.P2, day);
  ComputeSunPosition(context.P3, day + 1);
  const steps::DayEvents events = steps::RiseTransitSetOf(context, day);
  for (EventKind kind : {EventKind::Rise, EventKind::Set, EventKind::Transit}) {
    EXPECT_TRUE(SameBits(steps::EventOf(events, kind), RiseTransitSet(true, kind, day, 55.03L, 1.25L)))
        << static_cast<int>(kind);
  }
  // Polar night: every kind fails together.
  context.Latitude = 80;
  context.P1.Declination = context.P2.Declination = context.P3.Declination = -23;
  EXPECT_THROW(steps::RiseTransitSetOf(context, day), ArithmeticError);
}

}  // namespace
}  // namespace selvara
