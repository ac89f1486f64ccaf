// The phase lines: phase instants, age, percentage and phase name.
#include "report/core/phase_lines.h"

#include "astro/angles.h"
#include "astro/illumination.h"
#include "astro/illumination_internal.h"
#include "astro/local_time.h"
#include "astro/moon_position_internal.h"
#include "astro/nutation_internal.h"
#include "astro/phases.h"
#include "astro/sun_position_internal.h"
#include "platform/runtime/numbers.h"
#include "report/core/status_lines.h"

namespace selvara {

const char* PhaseName(std::int32_t percent, bool waxing) {
  if (percent <= 4) return "New moon ";
  if (percent <= 45) return waxing ? "Crescent moon " : "Old moon ";
  if (percent <= 54) return waxing ? "First quarter " : "Last quarter ";
  if (percent <= 95) return waxing ? "Gibbous moon " : "Waning moon ";
  return "Full moon ";
}

std::string AgeLine(Extended age) {
  // The fraction of a day decoded as a time of day, to the millisecond. The
  // days come from the same rounded count, so an age a hair below a whole
  // day reads as that whole day.
  constexpr std::int64_t MillisecondsPerDay = 86400000;
  const DateTime asDateTime = ToDateTime(age);
  const std::int64_t t = Round(static_cast<Extended>(asDateTime) * MillisecondsPerDay);
  const std::int64_t days = t / MillisecondsPerDay;
  const std::int64_t ms = t % MillisecondsPerDay;
  const std::int64_t hours = ms / 3600000;
  const std::int64_t minutes = (ms / 60000) % 60;
  return "Age: " + platform::IntToStr(days) + " days, " + platform::IntToStr(hours) + " hours, " +
         platform::IntToStr(minutes) + " minutes.";
}

std::int32_t RoundedPercent(Extended fraction) { return Round32(fraction * 100); }

namespace {

// The last steps, from the phase angle on: the reduced angle, waxing or
// waning, and the phase line.
void WritePhaseLine(std::string* lines, PhaseReport* report) {
  report->ReducedPhaseAngle = NormalizeDegrees(report->PhaseAngle);
  report->Waxing = report->ReducedPhaseAngle < 180;
  lines[LineIndex(StatusLine::Phase)] =
      PhaseName(report->Percent, report->Waxing) + platform::IntToStr(report->Percent) + "% ";
}

}  // namespace

void WritePhaseLines(DateTime now, std::string* lines, PhaseReport* report) {
  report->Now = now;
  report->LastNewMoon = PreviousPhase(NewMoon, now);
  lines[LineIndex(StatusLine::LastNewMoon)] = "Last new moon: " + FormatLocalDateTime(report->LastNewMoon);
  report->FirstQuarter = NextPhase(FirstQuarter, report->LastNewMoon);
  lines[LineIndex(StatusLine::ThisFirstQuarter)] = "First quarter:       " + FormatLocalDateTime(report->FirstQuarter);
  report->FullMoon = NextPhase(FullMoon, report->LastNewMoon);
  lines[LineIndex(StatusLine::ThisFullMoon)] = "Full moon:          " + FormatLocalDateTime(report->FullMoon);
  report->LastQuarter = NextPhase(LastQuarter, report->LastNewMoon);
  lines[LineIndex(StatusLine::ThisLastQuarter)] = "Last quarter:       " + FormatLocalDateTime(report->LastQuarter);
  report->NextNewMoon = NextPhase(NewMoon, now);
  lines[LineIndex(StatusLine::NextNewMoon)] = "New new moon: " + FormatLocalDateTime(report->NextNewMoon);

  report->Age = MoonAge(now);
  lines[LineIndex(StatusLine::Age)] = AgeLine(report->Age);

  report->Fraction = IlluminatedFraction(now);
  report->Percent = RoundedPercent(report->Fraction);

  report->PhaseAngle = PhaseAngle(now);
  WritePhaseLine(lines, report);
}

void WritePhaseLinesWith(DateTime now, std::string* lines, PhaseReport* report, detail::LunationTermsTable* table) {
  report->Now = now;
  report->LastNewMoon = detail::PreviousPhaseWith(NewMoon, now, *table);
  lines[LineIndex(StatusLine::LastNewMoon)] = "Last new moon: " + FormatLocalDateTime(report->LastNewMoon);
  report->FirstQuarter = detail::NextPhaseWith(FirstQuarter, report->LastNewMoon, *table);
  lines[LineIndex(StatusLine::ThisFirstQuarter)] = "First quarter:       " + FormatLocalDateTime(report->FirstQuarter);
  report->FullMoon = detail::NextPhaseWith(FullMoon, report->LastNewMoon, *table);
  lines[LineIndex(StatusLine::ThisFullMoon)] = "Full moon:          " + FormatLocalDateTime(report->FullMoon);
  report->LastQuarter = detail::NextPhaseWith(LastQuarter, report->LastNewMoon, *table);
  lines[LineIndex(StatusLine::ThisLastQuarter)] = "Last quarter:       " + FormatLocalDateTime(report->LastQuarter);
  report->NextNewMoon = detail::NextPhaseWith(NewMoon, now, *table);
  lines[LineIndex(StatusLine::NextNewMoon)] = "New new moon: " + FormatLocalDateTime(report->NextNewMoon);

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
  WritePhaseLine(lines, report);
}

}  // namespace selvara
