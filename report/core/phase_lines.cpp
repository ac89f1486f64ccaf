// The phase lines: phase instants, age, percentage and phase name.
#include "report/core/phase_lines.h"

#include "astro/angles.h"
#include "astro/illumination.h"
#include "astro/local_time.h"
#include "astro/phases.h"
#include "platform/runtime/numbers.h"
#include "report/core/status_lines.h"

namespace selvara {

// The bounds are upper ends tried in ascending order, so each test needs only its own top: 45 is
// still a crescent, 46 to 54 a quarter. The half matters only from 5 to 95; the new and full moon
// names ignore it.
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
  // Rounding the whole age before splitting it lets a carry reach the days: 7.9999999999 gives
  // 691200000 ms, read as 8 days, 0 hours, 0 minutes.
  const std::int64_t t = Round(static_cast<Extended>(asDateTime) * MillisecondsPerDay);
  const std::int64_t days = t / MillisecondsPerDay;
  const std::int64_t ms = t % MillisecondsPerDay;
  const std::int64_t hours = ms / 3600000;
  // Whole minutes, with the seconds dropped: 5025000 ms is 83 minutes, shown as 1 hour, 23
  // minutes.
  const std::int64_t minutes = (ms / 60000) % 60;
  return "Age: " + platform::IntToStr(days) + " days, " + platform::IntToStr(hours) + " hours, " +
         platform::IntToStr(minutes) + " minutes.";
}

// A tie goes to the even number: 0.125 gives 12.5, hence 12.
std::int32_t RoundedPercent(Extended fraction) { return Round32(fraction * 100); }

void WritePhaseNameLine(std::string* lines, PhaseReport* report) {
  // A waning angle is negative and reduces to the upper half of the circle: -90 becomes 270, which
  // fails the test below 180. Percent and PhaseAngle must already be set in report.
  report->ReducedPhaseAngle = NormalizeDegrees(report->PhaseAngle);
  report->Waxing = report->ReducedPhaseAngle < 180;
  lines[LineIndex(StatusLine::Phase)] =
      PhaseName(report->Percent, report->Waxing) + platform::IntToStr(report->Percent) + "% ";
}

DateTime LunationNewMoon(DateTime now) { return PreviousPhase(NewMoon, now); }

DateTime LunationPhase(PhaseKind kind, DateTime lunationNewMoon) { return NextPhase(kind, lunationNewMoon); }

DateTime FollowingNewMoon(DateTime now) { return NextPhase(NewMoon, now); }

void WritePhaseLines(DateTime now, std::string* lines, PhaseReport* report) {
  report->Now = now;
  report->LastNewMoon = LunationNewMoon(now);
  lines[LineIndex(StatusLine::LastNewMoon)] = "Last new moon: " + FormatLocalDateTime(report->LastNewMoon);
  // Searched from the last new moon, not from now, so a quarter already past in this lunation is
  // still shown. LastNewMoon must therefore be found first.
  report->FirstQuarter = LunationPhase(FirstQuarter, report->LastNewMoon);
  lines[LineIndex(StatusLine::ThisFirstQuarter)] = "First quarter:       " + FormatLocalDateTime(report->FirstQuarter);
  report->FullMoon = LunationPhase(FullMoon, report->LastNewMoon);
  lines[LineIndex(StatusLine::ThisFullMoon)] = "Full moon:          " + FormatLocalDateTime(report->FullMoon);
  report->LastQuarter = LunationPhase(LastQuarter, report->LastNewMoon);
  lines[LineIndex(StatusLine::ThisLastQuarter)] = "Last quarter:       " + FormatLocalDateTime(report->LastQuarter);
  report->NextNewMoon = FollowingNewMoon(now);
  lines[LineIndex(StatusLine::NextNewMoon)] = "New new moon: " + FormatLocalDateTime(report->NextNewMoon);

  report->Age = MoonAge(now);
  lines[LineIndex(StatusLine::Age)] = AgeLine(report->Age);

  report->Fraction = IlluminatedFraction(now);
  report->Percent = RoundedPercent(report->Fraction);

  report->PhaseAngle = PhaseAngle(now);
  // Phase is the first line by index but written last, so an error in any earlier step leaves its
  // old text standing.
  WritePhaseNameLine(lines, report);
}

}  // namespace selvara
