// Rise, transit and set of the Sun and the Moon: the interpolation, the
// correction of the day fraction, the events and the days without them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "astro/angles.h"
#include "astro/moon_position.h"
#include "astro/parallax.h"
#include "astro/rise_transit_set.h"
#include "astro/sidereal.h"
#include "astro/sun_position.h"

namespace selvara {
namespace {

constexpr double Minute = 1.0 / 1440;

// 0h UT of some days of 2004.
constexpr DateTime Jan1 = 37987;
constexpr DateTime Mar20 = 38066;
constexpr DateTime Jun21 = 38159;
constexpr DateTime Dec21 = 38342;

TEST(InterpolateAngle, WorkedValuesAndWraps) {
  const struct {
    Extended Y1, Y2, Y3, N, Want;
  } cases[] = {
      {359, 1, 3, 0.5L, 2},      // a = -358 becomes 2, b = 2, c = 0
      {359, 1, 3, 0, 1},         // n = 0 gives y2
      {359, 1, 3, 1, 3},         // n = 1 gives y2 + b
      {355, 5, 15, 0.5L, 10},    // a = -350 becomes 10
      {5, 355, 345, 0.5L, 350},  // a = 350 becomes -10
      {357, 359, 1, 1, 361},     // b wraps; the result is not reduced
      {-80, -79, -77, 0.5L, -78.125L},
      // Without a wrap, a parabola through the three values.
      {1, 2, 4, -1, 1},
      {1, 2, 4, 1, 4},
      {1, 2, 4, 0.5L, 2.875L},
  };
  for (const auto& c : cases) {
    const Extended got = InterpolateAngle(c.Y1, c.Y2, c.Y3, c.N);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.Want), 1e-15)
        << static_cast<double>(c.Y1) << ", " << static_cast<double>(c.Y2) << ", " << static_cast<double>(c.Y3) << " at "
        << static_cast<double>(c.N);
  }
}

// A body at a fixed place on the three days.
EventContext FixedBody(Extended alpha, Extended delta, Extended theta0, Extended latitude, Extended longitude) {
  EventContext context{};
  for (BodyPosition* p : {&context.P1, &context.P2, &context.P3}) {
    p->RightAscension = alpha;
    p->Declination = delta;
  }
  context.Theta0 = theta0;
  context.H0 = -0.8333L;
  context.Latitude = latitude;
  context.Longitude = longitude;
  return context;
}

TEST(EventCorrection, TransitTakesTheHourAngleInMinus180To180) {
  const struct {
    Extended Alpha, Theta0, Longitude, M, Want;
  } cases[] = {
      {-90, 0, 0, 0, -0.25L},          // H = 90
      {90, 0, 0, 0, 0.25L},            // H = 270 becomes -90
      {180, 0, 0, 0, -0.5L},           // H = 180 stays
      {10, 100, 30, 0, -60.0L / 360},  // H = 100 - 30 - 10: west longitude subtracts
      // H = 360.985647 * 0.5 = 180.4928235 becomes -179.5071765.
      {0, 0, 0, 0.5L, 179.5071765L / 360},
  };
  for (const auto& c : cases) {
    const EventContext context = FixedBody(c.Alpha, 10, c.Theta0, 40, c.Longitude);
    const Extended got = EventCorrection(context, EventKind::Transit, c.M);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.Want), 1e-13)
        << "alpha " << static_cast<double>(c.Alpha) << " m " << static_cast<double>(c.M);
  }
}

TEST(EventCorrection, RiseAndSetMoveTowardTheStandardAltitude) {
  // On the equator a body on the celestial equator 90 degrees from the
  // meridian is at altitude 0, above h0: a setting body sets later, a rising
  // one has risen earlier, by (0 - h0) / 360 of a day.
  const EventContext setting = FixedBody(-90, 0, 0, 0, 0);
  const EventContext rising = FixedBody(90, 0, 0, 0, 0);
  EXPECT_NEAR(static_cast<double>(EventCorrection(setting, EventKind::Set, 0)), 0.8333 / 360, 1e-15);
  EXPECT_NEAR(static_cast<double>(EventCorrection(rising, EventKind::Rise, 0)), -0.8333 / 360, 1e-15);
}

TEST(EventCorrection, RiseOrSetOnTheMeridianRaises) {
  // H = 0 exactly: the rise and set corrections divide by sin H = 0; the
  // transit correction does not.
  const EventContext context = FixedBody(0, 10, 0, 40, 0);
  for (EventKind kind : {EventKind::Rise, EventKind::Set}) {
    try {
      EventCorrection(context, kind, 0);
      ADD_FAILURE() << "no error for kind " << static_cast<int>(kind);
    } catch (const ArithmeticError& e) {
      EXPECT_EQ(e.Fault, ArithmeticFault::DivisionByZero);
    }
  }
  EXPECT_EQ(EventCorrection(context, EventKind::Transit, 0), 0);
}

TEST(RiseTransitSet, EntryPointsFixBodyAndKind) {
  const struct {
    const char* Name;
    DateTime (*Function)(DateTime, Extended, Extended);
    bool Sun;
    EventKind Kind;
  } cases[] = {
      {"SunRise", SunRise, true, EventKind::Rise},          {"SunSet", SunSet, true, EventKind::Set},
      {"SunTransit", SunTransit, true, EventKind::Transit}, {"MoonRise", MoonRise, false, EventKind::Rise},
      {"MoonSet", MoonSet, false, EventKind::Set},          {"MoonTransit", MoonTransit, false, EventKind::Transit},
  };
  std::vector<DateTime> results;
  for (const auto& c : cases) {
    const DateTime got = c.Function(Mar20, 48.2, -16.4);
    EXPECT_EQ(got, RiseTransitSet(c.Sun, c.Kind, Mar20, 48.2, -16.4)) << c.Name;
    for (DateTime other : results) EXPECT_NE(got, other) << c.Name;
    results.push_back(got);
  }
}

// The Sun's altitude and hour angle at any instant, straight from its place
// and the sidereal time at that instant.
struct SkyPlace {
  Extended Altitude, HourAngle;
};

SkyPlace SunSky(DateTime t, Extended latitude, Extended longitude) {
  BodyPosition sun{};
  ComputeSunPosition(sun, t);
  Extended h = NormalizeDegrees(SiderealTime(t) - longitude - sun.RightAscension);
  if (h > 180) h = h - 360;
  const Extended s =
      SinDeg(latitude) * SinDeg(sun.Declination) + CosDeg(latitude) * CosDeg(sun.Declination) * CosDeg(h);
  return {ArcSinDeg(s), h};
}

// The same for the Moon seen from the observer.
SkyPlace MoonSky(DateTime t, Extended latitude, Extended longitude) {
  BodyPosition moon{};
  ComputeMoonPosition(moon, t);
  TopocentricCorrection(moon, t, latitude, longitude, 0);
  Extended h = NormalizeDegrees(SiderealTime(t) - longitude - moon.RightAscension);
  if (h > 180) h = h - 360;
  const Extended s =
      SinDeg(latitude) * SinDeg(moon.Declination) + CosDeg(latitude) * CosDeg(moon.Declination) * CosDeg(h);
  return {ArcSinDeg(s), h};
}

// The instant nearest `guess` (within a quarter of a day) at which f changes sign in
// the direction asked, found by stepping a quarter of an hour and bisecting.
template <typename F>
double Crossing(F f, double guess, bool rising) {
  const double step = 1.0 / 96;
  double best = NAN;
  double t = guess - 0.25;
  double a = f(t);
  for (; t < guess + 0.25; t += step) {
    const double b = f(t + step);
    if ((rising && a < 0 && b >= 0) || (!rising && a > 0 && b <= 0)) {
      double lo = t;
      double hi = t + step;
      for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        if ((f(mid) < 0) == rising)
          lo = mid;
        else
          hi = mid;
      }
      const double root = (lo + hi) / 2;
      if (std::isnan(best) || std::fabs(root - guess) < std::fabs(best - guess)) best = root;
    }
    a = b;
  }
  return best;
}

struct Place {
  const char* Name;
  DateTime Day;
  Extended Latitude, Longitude;
};

const Place SanityPlaces[] = {
    {"Greenwich, June solstice", Jun21, 51.4769L, 0.0005L},
    {"Greenwich, December solstice", Dec21, 51.4769L, 0.0005L},
    {"Vienna, March equinox", Mar20, 48.2L, -16.4L},
    {"Cape Town, June solstice", Jun21, -33.9L, -18.4L},
    {"New York, New Year", Jan1, 40.7L, 74.0L},
    {"Tromso, March equinox", Mar20, 69.65L, -18.96L},
    {"Quito, December solstice", Dec21, -0.22L, 78.5L},
};

TEST(RiseTransitSet, SunAgreesWithAltitudeBisection) {
  for (const Place& p : SanityPlaces) {
    auto above = [&](double t) { return static_cast<double>(SunSky(t, p.Latitude, p.Longitude).Altitude) + 0.8333; };
    auto hourAngle = [&](double t) { return static_cast<double>(SunSky(t, p.Latitude, p.Longitude).HourAngle); };
    const double rise = SunRise(p.Day, p.Latitude, p.Longitude);
    const double transit = SunTransit(p.Day, p.Latitude, p.Longitude);
    const double set = SunSet(p.Day, p.Latitude, p.Longitude);
    const double wantRise = Crossing(above, rise, true);
    const double wantTransit = Crossing(hourAngle, transit, true);
    const double wantSet = Crossing(above, set, false);
    EXPECT_NEAR(rise, wantRise, Minute) << p.Name << ": rise off by " << (rise - wantRise) / Minute << " min";
    EXPECT_NEAR(transit, wantTransit, Minute)
        << p.Name << ": transit off by " << (transit - wantTransit) / Minute << " min";
    EXPECT_NEAR(set, wantSet, Minute) << p.Name << ": set off by " << (set - wantSet) / Minute << " min";
    for (double event : {rise, transit, set}) EXPECT_EQ(std::floor(event), p.Day) << p.Name << ": " << event;
  }
}

TEST(RiseTransitSet, MoonAgreesWithTopocentricAltitudeBisection) {
  // A loose check: the three places are topocentric at 0h UT, and the
  // parallax in right ascension changes over the day by up to a degree (four
  // minutes of time); the Moon moves about 13 degrees a day, and one
  // correction pass leaves a few minutes more. The bisection uses the same h0
  // (the parallax at 0h).
  for (const Place& p : SanityPlaces) {
    BodyPosition atDay{};
    ComputeMoonPosition(atDay, p.Day);
    TopocentricCorrection(atDay, p.Day, p.Latitude, p.Longitude, 0);
    const double h0 = static_cast<double>(0.7275L * atDay.Parallax - 34.0L / 60);
    auto above = [&](double t) { return static_cast<double>(MoonSky(t, p.Latitude, p.Longitude).Altitude) - h0; };
    auto hourAngle = [&](double t) { return static_cast<double>(MoonSky(t, p.Latitude, p.Longitude).HourAngle); };
    const struct {
      const char* Event;
      DateTime Got;
      double Want;
    } events[] = {
        {"rise", MoonRise(p.Day, p.Latitude, p.Longitude), 0},
        {"transit", MoonTransit(p.Day, p.Latitude, p.Longitude), 0},
        {"set", MoonSet(p.Day, p.Latitude, p.Longitude), 0},
    };
    const double wants[] = {Crossing(above, events[0].Got, true), Crossing(hourAngle, events[1].Got, true),
                            Crossing(above, events[2].Got, false)};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(events[i].Got, wants[i], 10 * Minute)
          << p.Name << ": " << events[i].Event << " off by " << (events[i].Got - wants[i]) / Minute << " min";
    }
  }
}

void ExpectNoEvent(bool sun, DateTime day, Extended latitude, Extended longitude, const char* what) {
  for (EventKind kind : {EventKind::Rise, EventKind::Set, EventKind::Transit}) {
    try {
      const DateTime got = RiseTransitSet(sun, kind, day, latitude, longitude);
      ADD_FAILURE() << what << ", kind " << static_cast<int>(kind) << ": got " << got << ", want an error";
    } catch (const ArithmeticError& e) {
      EXPECT_EQ(e.Fault, ArithmeticFault::InvalidOperation) << what << ", kind " << static_cast<int>(kind);
    }
  }
}

TEST(RiseTransitSet, SunInPolarDayOrNightHasNoEventAtAll) {
  ExpectNoEvent(true, Jun21, 78, -15, "78 N, June (polar day)");
  ExpectNoEvent(true, Dec21, 78, -15, "78 N, December (polar night)");
  ExpectNoEvent(true, Jun21, -78, 60, "78 S, June (polar night)");
  ExpectNoEvent(true, Dec21, -78, 60, "78 S, December (polar day)");
}

TEST(RiseTransitSet, MoonAlwaysUpOrAlwaysDownHasNoEventAtAll) {
  // At 85 N the Moon stays up while its declination is well north of 5
  // degrees and stays down while it is well south of -5.
  bool sawUp = false;
  bool sawDown = false;
  for (DateTime day = Jan1; day < Jan1 + 28; ++day) {
    BodyPosition moon{};
    ComputeMoonPosition(moon, day);
    if (moon.Declination > 10) {
      sawUp = true;
      ExpectNoEvent(false, day, 85, 0, "85 N, Moon far north");
    } else if (moon.Declination < -10) {
      sawDown = true;
      ExpectNoEvent(false, day, 85, 0, "85 N, Moon far south");
    }
  }
  EXPECT_TRUE(sawUp);
  EXPECT_TRUE(sawDown);
}

TEST(RiseTransitSet, EveryCallFailsAtThePoles) {
  for (Extended latitude : {90.0L, -90.0L}) {
    for (DateTime day : {Jan1, Mar20, Jun21, Dec21}) {
      ExpectNoEvent(true, day, latitude, 0, "a pole, Sun");
      ExpectNoEvent(false, day, latitude, 0, "a pole, Moon");
    }
  }
}

TEST(RiseTransitSet, ResultOutsideTheDayIsReturnedUnchanged) {
  // The Moon transits about 50 minutes later each day, so about once a month
  // a day has no transit: the result then lies on the day before or after
  // and is the same transit as found from that neighbouring day.
  int outside = 0;
  for (DateTime day = Jan1; day < Jan1 + 60; ++day) {
    const DateTime got = MoonTransit(day, 51.5, 0);
    if (got >= day && got < day + 1) continue;
    ++outside;
    const DateTime neighbour = got < day ? day - 1 : day + 1;
    const DateTime again = MoonTransit(neighbour, 51.5, 0);
    EXPECT_NEAR(got, again, 5 * Minute) << "day " << day << ": got " << got << ", from day " << neighbour << " "
                                        << again;
    EXPECT_LT(std::fabs(got - (got < day ? day : day + 1)), 0.1) << "day " << day << ": got " << got;
  }
  EXPECT_GE(outside, 2);
}

TEST(RiseTransitSet, TimeOfDayUsesTheWholeDay) {
  const Extended latitude = 48.2L;
  const Extended longitude = -16.4L;
  for (EventKind kind : {EventKind::Rise, EventKind::Set, EventKind::Transit}) {
    EXPECT_EQ(RiseTransitSet(true, kind, Mar20 + 0.7, latitude, longitude),
              RiseTransitSet(true, kind, Mar20, latitude, longitude))
        << "Sun, kind " << static_cast<int>(kind);
  }
  // The Moon's transit does not involve h0; its rise and set move a little
  // with the parallax at the instant given.
  EXPECT_EQ(MoonTransit(Mar20 + 0.7, latitude, longitude), MoonTransit(Mar20, latitude, longitude));
  for (auto entry : {MoonRise, MoonSet}) {
    const DateTime whole = entry(Mar20, latitude, longitude);
    const DateTime later = entry(Mar20 + 0.7, latitude, longitude);
    EXPECT_NE(later, whole);
    EXPECT_NEAR(later, whole, Minute);
  }
}

TEST(RiseTransitSet, EveryLatitudeAndDayGivesAFiniteInstantOrAnError) {
  std::vector<Extended> latitudes = {-89.9L, -66.5L, 66.5L, 89.9L};
  for (int latitude = -90; latitude <= 90; latitude += 5) latitudes.push_back(latitude);
  using Entry = DateTime (*)(DateTime, Extended, Extended);
  const Entry sunEntries[] = {SunRise, SunSet, SunTransit};
  const Entry moonEntries[] = {MoonRise, MoonSet, MoonTransit};
  int bad = 0;
  int events = 0;
  int failures = 0;
  auto check = [&](Entry entry, DateTime day, Extended latitude, Extended longitude) {
    try {
      const DateTime got = entry(day, latitude, longitude);
      ++events;
      if (!std::isfinite(got) && ++bad <= 5) {
        ADD_FAILURE() << "latitude " << static_cast<double>(latitude) << ", day " << day << ": " << got;
      }
    } catch (const ArithmeticError&) {
      ++failures;
    }
  };
  // Every call computes all three events, so one entry point per place and
  // day exercises the others' arithmetic too; the entry point, the day and
  // the longitude rotate so that every latitude meets every kind, every day
  // of the year is met at many latitudes, and longitudes run east and west.
  // The Sun is taken every other day at each latitude, the far costlier Moon
  // every eighth.
  for (int j = 0; j < static_cast<int>(latitudes.size()); ++j) {
    for (int i = 0; i < 366; ++i) {
      const DateTime day = Jan1 + i;
      const Extended longitude = (i * 47 + j * 29) % 360 - 180;
      if ((i + j) % 2 == 0) check(sunEntries[(i + j) / 2 % 3], day, latitudes[j], longitude);
      if ((i + j) % 8 == 0) check(moonEntries[(i + j) / 8 % 3], day, latitudes[j], longitude);
    }
  }
  EXPECT_EQ(bad, 0);
  EXPECT_GT(events, 0);
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace selvara
