// Rise, transit and set of the Sun and the Moon over three days (Astronomical Algorithms, ch. 15).
#include "astro/rise_transit_set.h"

#include "astro/angles.h"
#include "astro/moon_position.h"
#include "astro/parallax.h"
#include "astro/rise_transit_set_steps.h"
#include "astro/sidereal.h"
#include "astro/sun_position.h"

namespace selvara {

namespace {

// Sidereal degrees per solar day in the correction of the day fraction.
constexpr Extended SiderealRate = 360.985647L;

// A difference between consecutive values beyond 100 degrees is taken as a
// jump of a whole turn.
Extended UnwrapDifference(Extended difference) {
  if (difference > 100) difference = difference - 360;
  if (difference < -100) difference = difference + 360;
  return difference;
}

// A day fraction reduced to 0..1.
Extended ReduceDayFraction(Extended m) {
  m = Frac(m);
  if (m < 0) m = m + 1;
  return m;
}

// The Moon's place seen from the observer at height 0.
void TopocentricMoonPosition(BodyPosition& position, DateTime instant, Extended latitude, Extended longitude) {
  ComputeMoonPosition(position, instant);
  TopocentricCorrection(position, instant, latitude, longitude, 0);
}

}  // namespace

// Interpolation from three tabular values (ch. 3, formula 3.3).
Extended InterpolateAngle(Extended y1, Extended y2, Extended y3, Extended n) {
  const Extended a = UnwrapDifference(y2 - y1);
  const Extended b = UnwrapDifference(y3 - y2);
  const Extended c = b - a;
  return (n * 0.5L) * (n * c + (a + b)) + y2;
}

Extended EventCorrection(const EventContext& context, EventKind kind, Extended m) {
  const Extended alpha =
      InterpolateAngle(context.P1.RightAscension, context.P2.RightAscension, context.P3.RightAscension, m);
  const Extended delta = InterpolateAngle(context.P1.Declination, context.P2.Declination, context.P3.Declination, m);

  // The local hour angle, -180 < H <= 180.
  Extended hourAngle = NormalizeDegrees(context.Theta0 + SiderealRate * m - context.Longitude - alpha);
  if (hourAngle > 180) hourAngle = hourAngle - 360;

  // (13.6): the altitude at m.
  const Extended cosLatitude = CosDeg(context.Latitude);
  const Extended cosDelta = CosDeg(delta);
  const Extended altitude =
      ArcSinDeg(SinDeg(context.Latitude) * SinDeg(delta) + cosLatitude * cosDelta * CosDeg(hourAngle));

  if (kind == EventKind::Transit) return -hourAngle / 360;
  return Divide(altitude - context.H0, 360 * cosDelta * cosLatitude * SinDeg(hourAngle));
}

Extended steps::MoonStandardAltitude(Extended parallax) { return 0.7275L * parallax - 34.0L / 60; }

steps::DayEvents steps::RiseTransitSetOf(const EventContext& context, Extended d) {
  const Extended latitude = context.Latitude;
  const Extended longitude = context.Longitude;

  // (15.1): the hour angle at the standard altitude. Beyond +-1 the body
  // stays above or below h0 all day and ArcCosDeg raises: no event of any
  // kind, the transit included.
  const Extended delta2 = context.P2.Declination;
  const Extended cosH0 =
      Divide(SinDeg(context.H0) - SinDeg(latitude) * SinDeg(delta2), CosDeg(latitude) * CosDeg(delta2));
  const Extended semiArc = ArcCosDeg(cosH0);

  // (15.2): approximate day fractions of transit, rise and set.
  Extended m0 = (context.P2.RightAscension + longitude - context.Theta0) / 360;
  Extended m1 = m0 - semiArc / 360;
  Extended m2 = m0 + semiArc / 360;
  m0 = ReduceDayFraction(m0);
  m1 = ReduceDayFraction(m1);
  m2 = ReduceDayFraction(m2);

  // One correction pass for each of the three; a fault in any of them fails
  // the call. The corrected fractions may leave 0..1.
  m0 = m0 + EventCorrection(context, EventKind::Transit, m0);
  m1 = m1 + EventCorrection(context, EventKind::Rise, m1);
  m2 = m2 + EventCorrection(context, EventKind::Set, m2);
  return {d + m1, d + m2, d + m0};
}

DateTime steps::EventOf(const DayEvents& events, EventKind kind) {
  switch (kind) {
    case EventKind::Rise: return ToDateTime(events.Rise);
    case EventKind::Set: return ToDateTime(events.Set);
    case EventKind::Transit: break;
  }
  return ToDateTime(events.Transit);
}

DateTime RiseTransitSet(bool sun, EventKind kind, DateTime day, Extended latitude, Extended longitude) {
  EventContext context{};
  context.Latitude = latitude;
  context.Longitude = longitude;

  // The Moon's standard altitude from its parallax at the instant itself.
  if (sun) {
    context.H0 = steps::SunStandardAltitude;
  } else {
    BodyPosition moon{};
    TopocentricMoonPosition(moon, day, latitude, longitude);
    context.H0 = steps::MoonStandardAltitude(moon.Parallax);
  }

  const Extended d = Int(day);
  context.Theta0 = SiderealTime(ToDateTime(d));

  // The places at 0h UT of the day before, the day and the day after.
  auto place = [&](BodyPosition& position, Extended instant) {
    if (sun) {
      ComputeSunPosition(position, ToDateTime(instant));
    } else {
      TopocentricMoonPosition(position, ToDateTime(instant), latitude, longitude);
    }
  };
  place(context.P1, d - 1);
  place(context.P2, d);
  place(context.P3, d + 1);

  return steps::EventOf(steps::RiseTransitSetOf(context, d), kind);
}

DateTime SunRise(DateTime day, Extended latitude, Extended longitude) {
  return RiseTransitSet(true, EventKind::Rise, day, latitude, longitude);
}

DateTime SunSet(DateTime day, Extended latitude, Extended longitude) {
  return RiseTransitSet(true, EventKind::Set, day, latitude, longitude);
}

DateTime SunTransit(DateTime day, Extended latitude, Extended longitude) {
  return RiseTransitSet(true, EventKind::Transit, day, latitude, longitude);
}

DateTime MoonRise(DateTime day, Extended latitude, Extended longitude) {
  return RiseTransitSet(false, EventKind::Rise, day, latitude, longitude);
}

DateTime MoonSet(DateTime day, Extended latitude, Extended longitude) {
  return RiseTransitSet(false, EventKind::Set, day, latitude, longitude);
}

DateTime MoonTransit(DateTime day, Extended latitude, Extended longitude) {
  return RiseTransitSet(false, EventKind::Transit, day, latitude, longitude);
}

}  // namespace selvara
