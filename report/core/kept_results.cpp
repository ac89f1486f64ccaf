// The status report of an instant and place with the results kept from the
// update before it: each place of the Sun and the Moon at 0h of a day
// computed once for every rise, transit and set call that reads it, the
// events of a day computed once for all the searches that try that day.
#include "report/core/kept_results.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <variant>

#include "astro/angles.h"
#include "astro/illumination_steps.h"
#include "astro/local_time.h"
#include "astro/moon_position_steps.h"
#include "astro/nutation_steps.h"
#include "astro/parallax_steps.h"
#include "astro/phases_steps.h"
#include "astro/rise_transit_set_steps.h"
#include "astro/sidereal.h"
#include "astro/sun_position_steps.h"
#include "platform/runtime/datetime.h"
#include "report/core/line_texts.h"
#include "report/core/phase_icon.h"
#include "report/core/phase_lines.h"
#include "report/core/rise_set_lines.h"
#include "report/core/status_lines.h"

namespace selvara {

// The events of one RiseTransitSet call for a day: the three kinds come from
// one set of working values, and when any of it fails every kind fails with
// the same fault.
using KeptDayEvents = std::variant<steps::DayEvents, ArithmeticFault>;

// What one UT day contributes to the rise, transit and set computations:
// the places at its 0h, each computed once. All instants are whole days.
struct KeptDay {
  std::int32_t Day = 0;  // the day number; the instant 0h UT of it

  // Valid for ever once set: each is a pure function of Day.
  std::optional<steps::Nutation> Nutation;  // the series at 0h, shared by the Sun and the Moon
  std::optional<Extended> SiderealTime;     // mean sidereal time at Greenwich at 0h, degrees
  std::optional<BodyPosition> Sun;          // apparent geocentric places, as ComputeSunPosition
  std::optional<BodyPosition> Moon;         // and ComputeMoonPosition give them; the Moon's
                                            // Distance is the one its parallax correction reads

  // Valid for the place KeptState records, and dropped with it when the
  // place changes.
  std::optional<BodyPosition> TopocentricMoon;  // Moon with TopocentricCorrection at height 0
  std::optional<KeptDayEvents> MoonEvents, SunEvents;
};

// The place the place-bound entries of the days were computed for, compared
// bit for bit.
struct KeptPlace {
  Extended Latitude = 0, Longitude = 0;
  struct Observer {
    Extended RhoSinPhi, RhoCosPhi;  // of Latitude at height 0
  };
  std::optional<Observer> ObserverPlace;
};

// The two patterns of the regional settings and the C library's LC_TIME
// locale (names of days and months, AM and PM) the kept texts were made
// with: besides the local DateTime, all the text of one depends on.
struct TextSettings {
  std::string ShortDateFormat, LongTimeFormat, TimeLocale;
};

// The date-time text of a status line with the local DateTime it shows (the
// instant less the offset in force at it, worked out afresh at every tick).
struct KeptText {
  DateTime Local;
  std::string Text;
};

struct KeptState {
  // Phase instants: the part of each probe that depends on the phase and the
  // lunation number alone; valid for ever.
  steps::LunationTermsTable Lunations;
  // The first quarter, full moon and last quarter searched from the last new
  // moon QuartersFrom (NextPhase of each quarter's kind from it), by kind
  // from FirstQuarter: each a pure function of that instant, valid while the
  // last new moon found is the same to the bit.
  DateTime QuartersFrom = 0;
  std::optional<DateTime> Quarters[3];

  // Absent until the first rise, transit and set lines.
  std::optional<KeptPlace> Place;

  // Days around the current UT day: a search for day D reads the events of
  // D - 1, D and D + 1, and they the places of D - 2 to D + 2; eight hold
  // those and the days the clock runs into next.
  std::optional<KeptDay> Days[8];
  unsigned NextDay = 0;  // the entry to fill next when a day is missing

  // The date-time texts of the last tick by status line; a tick that finds
  // the settings changed drops every text.
  std::optional<TextSettings> Settings;
  std::optional<KeptText> Texts[StatusLineCount];
};

KeptResults::KeptResults() : Kept(std::make_unique<KeptState>()) {}
KeptResults::~KeptResults() = default;
KeptResults::KeptResults(KeptResults&&) noexcept = default;
KeptResults& KeptResults::operator=(KeptResults&&) noexcept = default;

namespace {

// Two places are the same when their bits are: -0 and 0 are told apart.
bool SameValue(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// Drops the kept texts when the regional settings or LC_TIME have changed.
void UseTextSettings(KeptState& kept) {
  const platform::RegionalSettings& settings = platform::CurrentRegionalSettings();
  const char* timeLocale = std::setlocale(LC_TIME, nullptr);
  if (timeLocale == nullptr) timeLocale = "";
  if (kept.Settings && kept.Settings->ShortDateFormat == settings.ShortDateFormat &&
      kept.Settings->LongTimeFormat == settings.LongTimeFormat && kept.Settings->TimeLocale == timeLocale)
    return;
  kept.Settings = TextSettings{settings.ShortDateFormat, settings.LongTimeFormat, timeLocale};
  for (std::optional<KeptText>& text : kept.Texts) text.reset();
}

// FormatLocalDateTime(t) for a status line: the local DateTime worked out
// afresh, its text kept while the line shows the same one.
const std::string& TextOf(KeptState& kept, StatusLine line, DateTime t) {
  const DateTime local = LocalDateTimeOf(t);
  std::optional<KeptText>& entry = kept.Texts[LineIndex(line)];
  if (entry && std::memcmp(&entry->Local, &local, sizeof local) == 0) return entry->Text;
  entry.reset();
  entry = KeptText{local, platform::DateTimeToString(local)};
  return entry->Text;
}

// NextPhase of a quarter from the last new moon, kept.
DateTime QuarterFrom(KeptState& kept, PhaseKind kind, DateTime lastNewMoon) {
  if (std::memcmp(&kept.QuartersFrom, &lastNewMoon, sizeof lastNewMoon) != 0) {
    for (std::optional<DateTime>& quarter : kept.Quarters) quarter.reset();
    kept.QuartersFrom = lastNewMoon;
  }
  std::optional<DateTime>& quarter = kept.Quarters[kind - FirstQuarter];
  if (!quarter) quarter = steps::NextPhaseWith(kind, lastNewMoon, kept.Lunations);
  return *quarter;
}

// The phase lines as WritePhaseLines writes them, in the same order and with
// the same errors, with the lunation terms of the searches and the quarters
// kept, the Sun and the Moon at now computed once, and the texts kept.
void WriteKeptPhaseLines(DateTime now, std::string* lines, PhaseReport* report, KeptState& kept) {
  report->Now = now;
  for (const PhaseInstantLine& p : PhaseInstantLines) {
    DateTime& instant = report->*p.Instant;
    switch (p.Search) {
      case PhaseSearch::BackFromNow: instant = steps::PreviousPhaseWith(p.Kind, now, kept.Lunations); break;
      case PhaseSearch::OnFromLastNewMoon: instant = QuarterFrom(kept, p.Kind, report->LastNewMoon); break;
      case PhaseSearch::OnFromNow: instant = steps::NextPhaseWith(p.Kind, now, kept.Lunations); break;
    }
    // The text is made before the line is touched, so an error leaves the
    // line as it was.
    const std::string& text = TextOf(kept, p.Line, instant);
    std::string& l = lines[LineIndex(p.Line)];
    l.assign(p.Label);
    l += text;
  }

  // The Sun and the Moon at now, in the order MoonAge computes them, with
  // one nutation series for both. The age and the phase angle read their
  // longitudes, latitudes and distances only, so the equatorial place is
  // not worked out, nor the nutation in obliquity it alone needs. Leaving
  // it out changes no error either: for the Sun (latitude 0) and the Moon
  // (latitude within 5.4 degrees) the arcsine of the declination stays far
  // inside +-1, and the cosine of the longitude is never exactly 0.
  BodyPosition sun{};
  BodyPosition moon{};
  steps::GeometricSunPosition(sun, steps::ComputeSunGeometry(now));
  const steps::Nutation nutation = steps::ComputeNutationInLongitude(now);
  steps::ApplyNutationInLongitude(sun, nutation);
  steps::GeometricMoonPosition(moon, steps::ComputeMoonGeometryFast(now));
  steps::ApplyNutationInLongitude(moon, nutation);

  report->Age = steps::MoonAgeOf(sun, moon);
  lines[LineIndex(StatusLine::Age)] = AgeLine(report->Age);

  // IlluminatedFraction and PhaseAngle both come from the one phase angle.
  const Extended phaseAngle = steps::PhaseAngleOf(sun, moon);
  report->Fraction = steps::IlluminatedFractionOf(phaseAngle);
  report->Percent = RoundedPercent(report->Fraction);

  report->PhaseAngle = phaseAngle;
  WritePhaseNameLine(lines, report);
}

// The entry of day n, taken into the table when missing (over the entry
// filled longest ago).
KeptDay& DayEntry(KeptState& kept, std::int32_t n) {
  for (std::optional<KeptDay>& d : kept.Days) {
    if (d && d->Day == n) return *d;
  }
  std::optional<KeptDay>& slot = kept.Days[kept.NextDay];
  kept.NextDay = (kept.NextDay + 1) % std::size(kept.Days);
  slot.emplace();
  slot->Day = n;
  return *slot;
}

// Each value below is computed into a local first and stored only once it is
// complete, so an error leaves the entry without it.

const steps::Nutation& NutationAt(KeptDay& d) {
  if (!d.Nutation) d.Nutation = steps::ComputeNutationFast(d.Day);
  return *d.Nutation;
}

Extended SiderealTimeAt(KeptDay& d) {
  if (!d.SiderealTime) d.SiderealTime = SiderealTime(d.Day);
  return *d.SiderealTime;
}

// ComputeSunPosition at 0h of the day.
const BodyPosition& SunAt(KeptState& kept, std::int32_t n) {
  KeptDay& d = DayEntry(kept, n);
  if (!d.Sun) {
    BodyPosition sun{};
    steps::GeometricSunPosition(sun, steps::ComputeSunGeometry(n));
    steps::ApplyNutationOf(sun, NutationAt(d));
    d.Sun = sun;
  }
  return *d.Sun;
}

// ComputeMoonPosition at 0h of the day.
const BodyPosition& MoonAt(KeptDay& d) {
  if (!d.Moon) {
    BodyPosition moon{};
    steps::GeometricMoonPosition(moon, steps::ComputeMoonGeometryFast(d.Day));
    steps::ApplyNutationOf(moon, NutationAt(d));
    d.Moon = moon;
  }
  return *d.Moon;
}

// ComputeMoonPosition and TopocentricCorrection at height 0 for the kept
// place, at 0h of the day: the parallax correction reads the distance of the
// same position, which ComputeMoonPosition would compute again.
const BodyPosition& TopocentricMoonAt(KeptState& kept, std::int32_t n) {
  KeptDay& d = DayEntry(kept, n);
  if (!d.TopocentricMoon) {
    KeptPlace& place = *kept.Place;
    if (!place.ObserverPlace) {
      KeptPlace::Observer observer{};
      steps::ObserverPlace(place.Latitude, 0, observer.RhoSinPhi, observer.RhoCosPhi);
      place.ObserverPlace = observer;
    }
    BodyPosition moon = MoonAt(d);
    steps::TopocentricCorrectionOf(moon, moon.Distance, SiderealTimeAt(d), place.ObserverPlace->RhoSinPhi,
                                   place.ObserverPlace->RhoCosPhi, place.Longitude);
    d.TopocentricMoon = moon;
  }
  return *d.TopocentricMoon;
}

// The working values of RiseTransitSet for the body on the day, as it sets
// them up: the places at 0h of the day before, the day and the day after,
// the sidereal time at the day, and the standard altitude (the Moon's from
// its parallax at 0h of the day).
EventContext ContextOf(KeptState& kept, StatusBody body, std::int32_t n) {
  EventContext context{};
  context.Latitude = kept.Place->Latitude;
  context.Longitude = kept.Place->Longitude;
  if (body == StatusBody::Sun) {
    context.H0 = steps::SunStandardAltitude;
    context.Theta0 = SiderealTimeAt(DayEntry(kept, n));
    context.P1 = SunAt(kept, n - 1);
    context.P2 = SunAt(kept, n);
    context.P3 = SunAt(kept, n + 1);
  } else {
    context.H0 = steps::MoonStandardAltitude(TopocentricMoonAt(kept, n).Parallax);
    context.Theta0 = SiderealTimeAt(DayEntry(kept, n));
    context.P1 = TopocentricMoonAt(kept, n - 1);
    context.P2 = TopocentricMoonAt(kept, n);
    context.P3 = TopocentricMoonAt(kept, n + 1);
  }
  return context;
}

std::optional<KeptDayEvents>& EventsEntry(KeptDay& d, StatusBody body) {
  return body == StatusBody::Sun ? d.SunEvents : d.MoonEvents;
}

// The events of the body on day n for the kept place; raises, with the fault
// of the first computation, as every RiseTransitSet call for that day does.
const steps::DayEvents& EventsOfDay(KeptState& kept, StatusBody body, std::int32_t n) {
  KeptDay* d = &DayEntry(kept, n);
  if (!EventsEntry(*d, body)) {
    try {
      const EventContext context = ContextOf(kept, body, n);
      const steps::DayEvents events = steps::RiseTransitSetOf(context, n);
      // The places of the days around may have taken this day's entry for
      // theirs: it is looked up again (and taken afresh if it went).
      d = &DayEntry(kept, n);
      EventsEntry(*d, body) = events;
    } catch (const ArithmeticError& e) {
      d = &DayEntry(kept, n);
      EventsEntry(*d, body) = e.Fault;
    }
  }
  const KeptDayEvents& events = *EventsEntry(*d, body);
  if (const ArithmeticFault* fault = std::get_if<ArithmeticFault>(&events)) RaiseArithmeticError(*fault);
  return std::get<steps::DayEvents>(events);
}

// The events and their texts from what is kept.
class KeptEventSource final : public EventSource {
 public:
  explicit KeptEventSource(KeptState& kept) : Kept(kept) {}

  DateTime Event(EventSlot slot, std::int32_t day, Extended, Extended) override {
    return steps::EventOf(EventsOfDay(Kept, SlotBody(slot), day), EventSlotOf(slot).Kind);
  }
  std::string Text(EventSlot slot, DateTime t) override { return TextOf(Kept, EventSlotOf(slot).Line, t); }

 private:
  KeptState& Kept;
};

// Keeps the place-bound entries only while the place stays the same.
void UsePlace(KeptState& kept, Extended latitude, Extended longitude) {
  if (kept.Place && SameValue(kept.Place->Latitude, latitude) && SameValue(kept.Place->Longitude, longitude)) return;
  kept.Place = KeptPlace{latitude, longitude, std::nullopt};
  for (std::optional<KeptDay>& d : kept.Days) {
    if (!d) continue;
    d->TopocentricMoon.reset();
    d->MoonEvents.reset();
    d->SunEvents.reset();
  }
}

}  // namespace

void ComputeStatusFast(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot,
                       KeptResults* kept) {
  KeptState& state = *kept->Kept;
  UseTextSettings(state);
  WriteKeptPhaseLines(now, snapshot->Lines, &snapshot->Phase, state);
  UsePlace(state, latitude, longitude);
  KeptEventSource source(state);
  WriteRiseSetLinesFrom(now, latitude, longitude, source, snapshot->Lines, &snapshot->Events);
  snapshot->Icon = PhaseIconNumber(snapshot->Phase.Percent, snapshot->Phase.Waxing);
}

}  // namespace selvara
