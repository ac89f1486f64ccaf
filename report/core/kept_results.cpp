// The status report of an instant and place with the results kept from the
// update before it: each place of the Sun and the Moon at 0h of a day
// computed once for every rise, transit and set call that reads it, the
// events of a day computed once for all the searches that try that day.
#include "report/core/kept_results.h"

#include <cstring>
#include <iterator>

#include "astro/moon_position_internal.h"
#include "astro/parallax_internal.h"
#include "astro/sidereal.h"
#include "astro/sun_position_internal.h"
#include "report/core/phase_icon.h"
#include "report/core/phase_lines.h"
#include "report/core/rise_set_lines.h"

namespace selvara {

namespace {

constexpr int MoonBody = 0;
constexpr int SunBody = 1;

// Two places are the same when their bits are: -0 and 0 are told apart.
bool SameValue(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// The entry of day n, taken into the table when missing (over the entry
// filled longest ago).
KeptDay& DayEntry(KeptResults& kept, std::int32_t n) {
  for (KeptDay& d : kept.Days) {
    if (d.Filled && d.Day == n) return d;
  }
  KeptDay& slot = kept.Days[kept.NextDay];
  kept.NextDay = (kept.NextDay + 1) % std::size(kept.Days);
  slot = KeptDay{};
  slot.Filled = true;
  slot.Day = n;
  return slot;
}

// Each value below is computed into a local first and stored only once it is
// complete, so an error leaves the entry without it.

const detail::Nutation& NutationAt(KeptDay& d) {
  if (!d.HasNutation) {
    d.Nutation = detail::ComputeNutationFast(d.Day);
    d.HasNutation = true;
  }
  return d.Nutation;
}

Extended SiderealTimeAt(KeptDay& d) {
  if (!d.HasSiderealTime) {
    d.SiderealTime = SiderealTime(d.Day);
    d.HasSiderealTime = true;
  }
  return d.SiderealTime;
}

// ComputeSunPosition at 0h of the day.
const BodyPosition& SunAt(KeptResults& kept, std::int32_t n) {
  KeptDay& d = DayEntry(kept, n);
  if (!d.HasSun) {
    BodyPosition sun{};
    detail::GeometricSunPosition(sun, detail::ComputeSunGeometry(n));
    detail::ApplyNutationOf(sun, NutationAt(d));
    d.Sun = sun;
    d.HasSun = true;
  }
  return d.Sun;
}

// ComputeMoonPosition at 0h of the day.
const BodyPosition& MoonAt(KeptDay& d) {
  if (!d.HasMoon) {
    BodyPosition moon{};
    detail::GeometricMoonPosition(moon, detail::ComputeMoonGeometryFast(d.Day));
    detail::ApplyNutationOf(moon, NutationAt(d));
    d.Moon = moon;
    d.HasMoon = true;
  }
  return d.Moon;
}

// ComputeMoonPosition and TopocentricCorrection at height 0 for the kept
// place, at 0h of the day: the parallax correction reads the distance of the
// same position, which ComputeMoonPosition would compute again.
const BodyPosition& TopocentricMoonAt(KeptResults& kept, std::int32_t n) {
  KeptDay& d = DayEntry(kept, n);
  if (!d.HasTopocentricMoon) {
    if (!kept.HasObserver) {
      detail::ObserverPlace(kept.PlaceLatitude, 0, kept.RhoSinPhi, kept.RhoCosPhi);
      kept.HasObserver = true;
    }
    BodyPosition moon = MoonAt(d);
    detail::TopocentricCorrectionOf(moon, moon.Distance, SiderealTimeAt(d), kept.RhoSinPhi, kept.RhoCosPhi,
                                    kept.PlaceLongitude);
    d.TopocentricMoon = moon;
    d.HasTopocentricMoon = true;
  }
  return d.TopocentricMoon;
}

// The working values of RiseTransitSet for the body on the day, as it sets
// them up: the places at 0h of the day before, the day and the day after,
// the sidereal time at the day, and the standard altitude (the Moon's from
// its parallax at 0h of the day).
EventContext ContextOf(KeptResults& kept, int body, std::int32_t n) {
  EventContext context{};
  context.Latitude = kept.PlaceLatitude;
  context.Longitude = kept.PlaceLongitude;
  if (body == SunBody) {
    context.H0 = detail::SunStandardAltitude;
    context.Theta0 = SiderealTimeAt(DayEntry(kept, n));
    context.P1 = SunAt(kept, n - 1);
    context.P2 = SunAt(kept, n);
    context.P3 = SunAt(kept, n + 1);
  } else {
    context.H0 = detail::MoonStandardAltitude(TopocentricMoonAt(kept, n).Parallax);
    context.Theta0 = SiderealTimeAt(DayEntry(kept, n));
    context.P1 = TopocentricMoonAt(kept, n - 1);
    context.P2 = TopocentricMoonAt(kept, n);
    context.P3 = TopocentricMoonAt(kept, n + 1);
  }
  return context;
}

// The events of the body on day n for the kept place; raises, with the fault
// of the first computation, as every RiseTransitSet call for that day does.
const detail::DayEvents& EventsOfDay(KeptResults& kept, int body, std::int32_t n) {
  KeptDay* d = &DayEntry(kept, n);
  if (!d->HasEvents[body]) {
    try {
      const EventContext context = ContextOf(kept, body, n);
      const detail::DayEvents events = detail::RiseTransitSetOf(context, n);
      // The places of the days around may have taken this day's entry for
      // theirs: it is looked up again (and taken afresh if it went).
      d = &DayEntry(kept, n);
      d->Events[body] = events;
      d->EventsFailed[body] = false;
    } catch (const ArithmeticError& e) {
      d = &DayEntry(kept, n);
      d->EventsFailed[body] = true;
      d->EventsFault[body] = e.Fault;
    }
    d->HasEvents[body] = true;
  }
  if (d->EventsFailed[body]) RaiseArithmeticError(d->EventsFault[body]);
  return d->Events[body];
}

// The event of a status line for a whole day, from the kept events.
DateTime KeptEvent(void* context, int index, std::int32_t day, Extended, Extended) {
  constexpr EventKind Kinds[3] = {EventKind::Rise, EventKind::Transit, EventKind::Set};
  KeptResults& kept = *static_cast<KeptResults*>(context);
  return detail::EventOf(EventsOfDay(kept, index < 3 ? MoonBody : SunBody, day), Kinds[index % 3]);
}

// Keeps the place-bound entries only while the place stays the same.
void UsePlace(KeptResults& kept, Extended latitude, Extended longitude) {
  if (kept.HasPlace && SameValue(kept.PlaceLatitude, latitude) && SameValue(kept.PlaceLongitude, longitude)) return;
  kept.HasPlace = true;
  kept.PlaceLatitude = latitude;
  kept.PlaceLongitude = longitude;
  kept.HasObserver = false;
  for (KeptDay& d : kept.Days) {
    d.HasTopocentricMoon = false;
    d.HasEvents[MoonBody] = d.HasEvents[SunBody] = false;
    d.EventsFailed[MoonBody] = d.EventsFailed[SunBody] = false;
  }
}

}  // namespace

void ComputeStatusFast(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot,
                       KeptResults* kept) {
  WritePhaseLinesWith(now, snapshot->Lines, &snapshot->Phase, &kept->Lunations);
  UsePlace(*kept, latitude, longitude);
  WriteRiseSetLinesFrom(now, latitude, longitude, EventSource{KeptEvent, kept}, snapshot->Lines, &snapshot->Events);
  snapshot->Icon = PhaseIconNumber(snapshot->Phase.Percent, snapshot->Phase.Waxing);
}

}  // namespace selvara
