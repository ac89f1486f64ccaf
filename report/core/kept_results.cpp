// The status report of an instant and place with the results kept from the
// update before it: each place of the Sun and the Moon at 0h of a day
// computed once for every rise, transit and set call that reads it, the
// events of a day computed once for all the searches that try that day.
#include "report/core/kept_results.h"

#include <clocale>
#include <cstring>
#include <iterator>

#include "astro/angles.h"
#include "astro/illumination_internal.h"
#include "astro/local_time.h"
#include "astro/moon_position_internal.h"
#include "astro/parallax_internal.h"
#include "astro/sidereal.h"
#include "astro/sun_position_internal.h"
#include "platform/runtime/datetime.h"
#include "report/core/phase_icon.h"
#include "report/core/phase_lines.h"
#include "report/core/rise_set_lines.h"

namespace selvara {

namespace {

constexpr int MoonBody = 0;
constexpr int SunBody = 1;

// Two places are the same when their bits are: -0 and 0 are told apart.
bool SameValue(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// Drops the kept texts when the regional settings or LC_TIME have changed.
void UseTextSettings(KeptResults& kept) {
  const platform::RegionalSettings& settings = platform::CurrentRegionalSettings();
  const char* timeLocale = std::setlocale(LC_TIME, nullptr);
  if (timeLocale == nullptr) timeLocale = "";
  if (kept.HasTextSettings && kept.ShortDateFormat == settings.ShortDateFormat &&
      kept.LongTimeFormat == settings.LongTimeFormat && kept.TimeLocale == timeLocale)
    return;
  kept.HasTextSettings = true;
  kept.ShortDateFormat = settings.ShortDateFormat;
  kept.LongTimeFormat = settings.LongTimeFormat;
  kept.TimeLocale = timeLocale;
  for (bool& has : kept.HasText) has = false;
}

// FormatLocalDateTime(t) for a status line: the local DateTime worked out
// afresh, its text kept while the line shows the same one.
const std::string& KeptText(KeptResults& kept, int line, DateTime t) {
  const DateTime local = LocalDateTimeOf(t);
  if (kept.HasText[line] && std::memcmp(&kept.TextLocal[line], &local, sizeof local) == 0) return kept.Text[line];
  kept.HasText[line] = false;
  kept.Text[line] = platform::DateTimeToString(local);
  kept.TextLocal[line] = local;
  kept.HasText[line] = true;
  return kept.Text[line];
}

// A phase line: its prefix and the text of the instant. The text is made
// before the line is touched, so an error leaves the line as it was.
void WriteInstantLine(KeptResults& kept, std::string* lines, StatusLine line, const char* prefix, DateTime t) {
  const std::string& text = KeptText(kept, LineIndex(line), t);
  std::string& l = lines[LineIndex(line)];
  l.assign(prefix);
  l += text;
}

// NextPhase of a quarter (kind 1 to 3) from the last new moon, kept.
DateTime QuarterFrom(KeptResults& kept, PhaseKind kind, DateTime lastNewMoon) {
  if (std::memcmp(&kept.QuartersFrom, &lastNewMoon, sizeof lastNewMoon) != 0) {
    for (bool& has : kept.HasQuarter) has = false;
    kept.QuartersFrom = lastNewMoon;
  }
  const int i = kind - FirstQuarter;
  if (!kept.HasQuarter[i]) {
    kept.Quarter[i] = detail::NextPhaseWith(kind, lastNewMoon, kept.Lunations);
    kept.HasQuarter[i] = true;
  }
  return kept.Quarter[i];
}

// The phase lines as WritePhaseLines writes them, in the same order and with
// the same errors, with the lunation terms of the searches and the quarters
// kept, the Sun and the Moon at now computed once, and the texts kept.
void WriteKeptPhaseLines(DateTime now, std::string* lines, PhaseReport* report, KeptResults& kept) {
  report->Now = now;
  report->LastNewMoon = detail::PreviousPhaseWith(NewMoon, now, kept.Lunations);
  WriteInstantLine(kept, lines, StatusLine::LastNewMoon, "Last new moon: ", report->LastNewMoon);
  report->FirstQuarter = QuarterFrom(kept, FirstQuarter, report->LastNewMoon);
  WriteInstantLine(kept, lines, StatusLine::ThisFirstQuarter, "First quarter:       ", report->FirstQuarter);
  report->FullMoon = QuarterFrom(kept, FullMoon, report->LastNewMoon);
  WriteInstantLine(kept, lines, StatusLine::ThisFullMoon, "Full moon:          ", report->FullMoon);
  report->LastQuarter = QuarterFrom(kept, LastQuarter, report->LastNewMoon);
  WriteInstantLine(kept, lines, StatusLine::ThisLastQuarter, "Last quarter:       ", report->LastQuarter);
  report->NextNewMoon = detail::NextPhaseWith(NewMoon, now, kept.Lunations);
  WriteInstantLine(kept, lines, StatusLine::NextNewMoon, "New new moon: ", report->NextNewMoon);

  // The Sun and the Moon at now, in the order MoonAge computes them, with
  // one nutation series for both. The age and the phase angle read their
  // longitudes, latitudes and distances only, so the equatorial place is
  // not worked out, nor the nutation in obliquity it alone needs. Leaving
  // it out changes no error either: for the Sun (latitude 0) and the Moon
  // (latitude within 5.4 degrees) the arcsine of the declination stays far
  // inside +-1, and the cosine of the longitude is never exactly 0.
  BodyPosition sun{};
  BodyPosition moon{};
  detail::GeometricSunPosition(sun, detail::ComputeSunGeometry(now));
  const detail::Nutation nutation = detail::ComputeNutationInLongitude(now);
  detail::ApplyNutationInLongitude(sun, nutation);
  detail::GeometricMoonPosition(moon, detail::ComputeMoonGeometryFast(now));
  detail::ApplyNutationInLongitude(moon, nutation);

  report->Age = detail::MoonAgeOf(sun, moon);
  lines[LineIndex(StatusLine::Age)] = AgeLine(report->Age);

  // IlluminatedFraction and PhaseAngle both come from the one phase angle.
  const Extended phaseAngle = detail::PhaseAngleOf(sun, moon);
  report->Fraction = detail::IlluminatedFractionOf(phaseAngle);
  report->Percent = RoundedPercent(report->Fraction);

  report->PhaseAngle = phaseAngle;
  WritePhaseNameLine(lines, report);
}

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

// The text of the event instant of a status line (index 0 to 5 from Moon rise).
std::string KeptEventText(void* context, int index, DateTime t) {
  return KeptText(*static_cast<KeptResults*>(context), LineIndex(StatusLine::MoonRise) + index, t);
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
  UseTextSettings(*kept);
  WriteKeptPhaseLines(now, snapshot->Lines, &snapshot->Phase, *kept);
  UsePlace(*kept, latitude, longitude);
  WriteRiseSetLinesFrom(now, latitude, longitude, EventSource{KeptEvent, KeptEventText, kept}, snapshot->Lines,
                        &snapshot->Events);
  snapshot->Icon = PhaseIconNumber(snapshot->Phase.Percent, snapshot->Phase.Waxing);
}

}  // namespace selvara
