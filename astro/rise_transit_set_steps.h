// The steps of rise, transit and set (Astronomical Algorithms, ch. 15): the
// standard altitudes and the three events of one day from one set of working
// values, for a caller that has the places of the three days and the
// sidereal time already (ComputeStatusFast keeps them by day) and for the
// tests. Each event gives what RiseTransitSet gives, bit for bit.
#pragma once

#include "astro/rise_transit_set.h"

namespace selvara::steps {

// Standard altitude of the Sun's upper limb with refraction, degrees.
inline constexpr Extended SunStandardAltitude = -0.8333L;

// The Moon's standard altitude from its equatorial horizontal parallax at
// 0h of the day, degrees.
Extended MoonStandardAltitude(Extended parallax);

// The three events of one RiseTransitSet call as day numbers d + m in
// extended precision, not yet narrowed to a DateTime.
struct DayEvents {
  Extended Rise, Set, Transit;
};

// RiseTransitSet from its working values, for the whole day d (context.P1
// to P3 at 0h of d - 1, d and d + 1, Theta0 at d). Raises as RiseTransitSet
// does, whichever event is asked for: every event of the day fails together.
DayEvents RiseTransitSetOf(const EventContext& context, Extended d);

// The event of the kind as RiseTransitSet returns it.
DateTime EventOf(const DayEvents& events, EventKind kind);

}  // namespace selvara::steps
