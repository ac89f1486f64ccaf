// Rise, transit and set of the Sun and the Moon by interpolation over three
// days (Astronomical Algorithms, ch. 15).
#pragma once

#include <cstdint>

#include "astro/nutation.h"

namespace selvara {

enum class EventKind : std::uint8_t { Rise = 0, Set = 1, Transit = 2 };

// An angle interpolated from three equally spaced values at the factor n
// (n = 0 is y2), with jumps of a whole turn between values taken out.
Extended InterpolateAngle(Extended y1, Extended y2, Extended y3, Extended n);

// The working values of one RiseTransitSet call.
struct EventContext {
  BodyPosition P1, P2, P3;  // at 0h UT of the days D - 1, D and D + 1
  Extended Theta0;          // sidereal time at D, degrees
  Extended H0;              // standard altitude, degrees
  Extended Latitude;        // north positive
  Extended Longitude;       // west positive
};

// The correction to the day fraction m of the event.
Extended EventCorrection(const EventContext& context, EventKind kind, Extended m);

// The instant (universal time) of the event of the Sun (sun true) or the Moon
// on the day of `day`. Raises ArithmeticError when the body stays above or
// below its standard altitude all day, or on any other arithmetic fault. The
// result may lie on the day before or after.
DateTime RiseTransitSet(bool sun, EventKind kind, DateTime day, Extended latitude, Extended longitude);

DateTime SunRise(DateTime day, Extended latitude, Extended longitude);
DateTime SunSet(DateTime day, Extended latitude, Extended longitude);
DateTime SunTransit(DateTime day, Extended latitude, Extended longitude);
DateTime MoonRise(DateTime day, Extended latitude, Extended longitude);
DateTime MoonSet(DateTime day, Extended latitude, Extended longitude);
DateTime MoonTransit(DateTime day, Extended latitude, Extended longitude);

}  // namespace selvara
