// The observer's place on the spheroid and the parallax correction of the
// Moon's place (Astronomical Algorithms, ch. 11 and 40).
#include <gtest/gtest.h>

#include <cmath>

#include "astro/parallax.h"
#include "astro/sidereal.h"

namespace selvara {

namespace steps {
// The observer's place on the spheroid, defined in astro/parallax.cpp.
void ObserverPlace(Extended latitude, Extended height, Extended& rhoSinPhi, Extended& rhoCosPhi);
}  // namespace steps

namespace {

constexpr double DegreesPerRadian = 180 / M_PI;

TEST(ObserverPlace, EquatorPoleAndHeight) {
  const struct {
    Extended Latitude, Height, RhoSinPhi, RhoCosPhi, Tolerance;
  } cases[] = {
      // On the equator at sea level the observer sits at one equatorial radius.
      {0, 0, 0, 1, 0},
      {0, 6378140, 0, 2, 0},
      // Close to a pole, close to the polar radius.
      {89.9999L, 0, 0.99664719L, 0, 2e-6L},
      {-89.9999L, 0, -0.99664719L, 0, 2e-6L},
  };
  for (const auto& c : cases) {
    Extended rhoSinPhi = -7;
    Extended rhoCosPhi = -7;
    steps::ObserverPlace(c.Latitude, c.Height, rhoSinPhi, rhoCosPhi);
    EXPECT_LE(fabsl(rhoSinPhi - c.RhoSinPhi), c.Tolerance)
        << "latitude " << static_cast<double>(c.Latitude) << " height " << static_cast<double>(c.Height)
        << ": rho sin phi' want " << static_cast<double>(c.RhoSinPhi) << " got " << static_cast<double>(rhoSinPhi);
    EXPECT_LE(fabsl(rhoCosPhi - c.RhoCosPhi), c.Tolerance)
        << "latitude " << static_cast<double>(c.Latitude) << " height " << static_cast<double>(c.Height)
        << ": rho cos phi' want " << static_cast<double>(c.RhoCosPhi) << " got " << static_cast<double>(rhoCosPhi);
  }
}

TEST(ObserverPlace, AuxiliaryLatitudeUsesTheSquaredAxisRatio) {
  // tan u = (b/a)^2 tan(phi), so at sea level
  // rho sin phi' / rho cos phi' = (b/a) tan u = (b/a)^3 tan(phi).
  Extended rhoSinPhi = 0;
  Extended rhoCosPhi = 0;
  steps::ObserverPlace(45, 0, rhoSinPhi, rhoCosPhi);
  const double ratio = 0.99664719;
  EXPECT_NEAR(static_cast<double>(rhoSinPhi / rhoCosPhi), ratio * ratio * ratio, 1e-15);
}

// 1992-04-12 0h UT; the Moon's distance is then 368409.68 km.
constexpr DateTime MoonInstant = 33706.0;
constexpr double MoonDistanceThen = 368409.68;

// A Moon record whose ecliptic fields hold marks: a Distance of 3 km would
// make the parallax fail if it were read.
BodyPosition MarkedMoon(Extended rightAscension, Extended declination) {
  BodyPosition moon{};
  moon.Longitude = 1;
  moon.Latitude = 2;
  moon.Distance = 3;
  moon.RightAscension = rightAscension;
  moon.Declination = declination;
  moon.Parallax = -1;
  return moon;
}

TEST(TopocentricCorrection, ParallaxFromTheDistanceAtTheInstant) {
  BodyPosition moon = MarkedMoon(134.688474L, 13.768365L);
  TopocentricCorrection(moon, MoonInstant, 50, -10, 0);
  EXPECT_EQ(moon.Longitude, 1);
  EXPECT_EQ(moon.Latitude, 2);
  EXPECT_EQ(moon.Distance, 3);
  // sin P is the Earth's equatorial radius over the distance.
  const double want = std::asin(6378.14 / MoonDistanceThen) * DegreesPerRadian;
  EXPECT_NEAR(static_cast<double>(moon.Parallax), want, 5e-5);
}

// The topocentric place by subtracting the observer's position vector from
// the Moon's, in equatorial radii, with the distance 1 / sin P.
void TopocentricByVectors(double latitude, double longitude, double alpha, double delta, double parallax,
                          double& topoAlpha, double& topoDelta) {
  Extended rhoSinPhi = 0;
  Extended rhoCosPhi = 0;
  steps::ObserverPlace(latitude, 0, rhoSinPhi, rhoCosPhi);
  const double r = 1 / std::sin(parallax / DegreesPerRadian);
  const double localSidereal = (static_cast<double>(SiderealTime(MoonInstant)) - longitude) / DegreesPerRadian;
  const double a = alpha / DegreesPerRadian;
  const double d = delta / DegreesPerRadian;
  const double x = r * std::cos(d) * std::cos(a) - static_cast<double>(rhoCosPhi) * std::cos(localSidereal);
  const double y = r * std::cos(d) * std::sin(a) - static_cast<double>(rhoCosPhi) * std::sin(localSidereal);
  const double z = r * std::sin(d) - static_cast<double>(rhoSinPhi);
  topoAlpha = std::atan2(y, x) * DegreesPerRadian;
  topoDelta = std::atan2(z, std::hypot(x, y)) * DegreesPerRadian;
}

TEST(TopocentricCorrection, AgreesWithVectorSubtraction) {
  const struct {
    double Latitude, Longitude, Alpha, Delta;
  } cases[] = {
      {50, -10, 134.688474, 13.768365},
      {-33.9, -18.4, 134.688474, 13.768365},
      {0, 0, 134.688474, -20},
      {65, 120, -78.5, 27.5},
      {-80, 75, 250, -28},
      {10, -170, 5, 0.5},
  };
  for (const auto& c : cases) {
    BodyPosition moon = MarkedMoon(c.Alpha, c.Delta);
    TopocentricCorrection(moon, MoonInstant, c.Latitude, c.Longitude, 0);
    double wantAlpha = 0;
    double wantDelta = 0;
    TopocentricByVectors(c.Latitude, c.Longitude, c.Alpha, c.Delta, static_cast<double>(moon.Parallax), wantAlpha,
                         wantDelta);
    // Right ascension is not reduced: compare the difference across a turn.
    const double alphaMiss = std::remainder(static_cast<double>(moon.RightAscension) - wantAlpha, 360.0);
    EXPECT_NEAR(alphaMiss, 0, 1e-9) << "latitude " << c.Latitude << " longitude " << c.Longitude
                                    << ": right ascension want " << wantAlpha << " got "
                                    << static_cast<double>(moon.RightAscension);
    EXPECT_NEAR(static_cast<double>(moon.Declination), wantDelta, 1e-9)
        << "latitude " << c.Latitude << " longitude " << c.Longitude;
    // No reduction to a range: the corrected value stays next to the entry value.
    EXPECT_LT(fabsl(moon.RightAscension - c.Alpha), 2);
  }
}

TEST(TopocentricCorrection, OnTheMeridianOnlyTheDeclinationMoves) {
  // The Moon culminates south of the zenith when rho sin phi' / rho cos phi'
  // exceeds tan(delta), and is then pushed further south.
  const struct {
    Extended Latitude, Declination;
    bool Decreases;
  } cases[] = {
      {50, 10, true}, {0, -20, true}, {-30, -40, true}, {0, 10, false}, {60, 70, false}, {-30, 10, false},
  };
  const Extended alpha = 134.688474L;
  const Extended longitude = SiderealTime(MoonInstant) - alpha;  // H = 0
  for (const auto& c : cases) {
    BodyPosition moon = MarkedMoon(alpha, c.Declination);
    TopocentricCorrection(moon, MoonInstant, c.Latitude, longitude, 0);
    EXPECT_NEAR(static_cast<double>(moon.RightAscension), static_cast<double>(alpha), 1e-12)
        << "latitude " << static_cast<double>(c.Latitude);
    const Extended shift = moon.Declination - c.Declination;
    EXPECT_EQ(shift < 0, c.Decreases) << "latitude " << static_cast<double>(c.Latitude) << " declination "
                                      << static_cast<double>(c.Declination) << ": shift " << static_cast<double>(shift);
  }
}

TEST(TopocentricCorrection, EastLongitudeIncreasesTheHourAngle) {
  const Extended theta = SiderealTime(MoonInstant);
  // 20 degrees east of Greenwich with the Moon on the Greenwich meridian is
  // H = 20, the same as at Greenwich with the Moon 20 degrees west of it.
  BodyPosition east = MarkedMoon(theta, 15);
  TopocentricCorrection(east, MoonInstant, 45, -20, 0);
  BodyPosition greenwich = MarkedMoon(theta - 20, 15);
  TopocentricCorrection(greenwich, MoonInstant, 45, 0, 0);
  const Extended eastShift = east.RightAscension - theta;
  EXPECT_NEAR(static_cast<double>(eastShift), static_cast<double>(greenwich.RightAscension - (theta - 20)), 1e-12);
  EXPECT_NEAR(static_cast<double>(east.Declination), static_cast<double>(greenwich.Declination), 1e-12);
  // West of the meridian, parallax pushes the Moon further west.
  EXPECT_LT(eastShift, 0);

  BodyPosition west = MarkedMoon(theta, 15);
  TopocentricCorrection(west, MoonInstant, 45, 20, 0);
  EXPECT_GT(west.RightAscension - theta, 0);
  EXPECT_NEAR(static_cast<double>(west.RightAscension - theta), static_cast<double>(-eastShift), 1e-12);
}

TEST(TopocentricCorrection, SecondCallCorrectsAgain) {
  BodyPosition moon = MarkedMoon(100, 20);
  TopocentricCorrection(moon, MoonInstant, 40, -60, 0);
  const BodyPosition once = moon;
  TopocentricCorrection(moon, MoonInstant, 40, -60, 0);
  EXPECT_EQ(moon.Parallax, once.Parallax);
  const Extended firstAlpha = once.RightAscension - 100;
  const Extended secondAlpha = moon.RightAscension - once.RightAscension;
  const Extended firstDelta = once.Declination - 20;
  const Extended secondDelta = moon.Declination - once.Declination;
  // The second shift is about as large as the first and in the same sense.
  EXPECT_NEAR(static_cast<double>(secondAlpha / firstAlpha), 1, 0.05)
      << "first " << static_cast<double>(firstAlpha) << " second " << static_cast<double>(secondAlpha);
  EXPECT_NEAR(static_cast<double>(secondDelta / firstDelta), 1, 0.05)
      << "first " << static_cast<double>(firstDelta) << " second " << static_cast<double>(secondDelta);
}

}  // namespace
}  // namespace selvara
