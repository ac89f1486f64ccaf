// The status update: phase lines, age, percentage and the icon choice.
#include "report/status.h"

#include "astro/angles.h"
#include "astro/illumination.h"
#include "astro/local_time.h"
#include "astro/phases.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "report/rise_set_lines.h"
#include "report/tray_refresh.h"

namespace selvara {

std::string StatusLines[StatusLineCount];
std::int32_t LastPercent = 199;
std::int32_t IconNumber = 1;
Extended CurrentPhaseAngle = 0;

const char* PhaseName(std::int32_t percent, bool waxing) {
  if (percent <= 4) return "New moon ";
  if (percent <= 45) return waxing ? "Crescent moon " : "Old moon ";
  if (percent <= 54) return waxing ? "First quarter " : "Last quarter ";
  if (percent <= 95) return waxing ? "Gibbous moon " : "Waning moon ";
  return "Full moon ";
}

std::int32_t PhaseIconNumber(std::int32_t percent, bool waxing) {
  // The upper percentage of each waxing band; the band's icon is its index + 1.
  static constexpr std::int32_t BandTop[] = {12, 20, 26, 32, 38, 42, 46, 52, 56, 60, 66, 72, 78, 86, 100};
  std::int32_t n = 15;
  for (std::int32_t i = 0; i < 15; ++i) {
    if (percent <= BandTop[i]) {
      n = i + 1;
      break;
    }
  }
  // The waning icons count down from 28; new (1) and full (15) are shared.
  if (!waxing && n != 1 && n != 15) n = 30 - n;
  return n;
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

void WritePhaseLines(DateTime now, std::string* lines, PhaseReport* report) {
  report->Now = now;
  report->LastNewMoon = PreviousPhase(NewMoon, now);
  lines[2] = "Last new moon: " + FormatLocalDateTime(report->LastNewMoon);
  report->FirstQuarter = NextPhase(FirstQuarter, report->LastNewMoon);
  lines[3] = "First quarter:       " + FormatLocalDateTime(report->FirstQuarter);
  report->FullMoon = NextPhase(FullMoon, report->LastNewMoon);
  lines[4] = "Full moon:          " + FormatLocalDateTime(report->FullMoon);
  report->LastQuarter = NextPhase(LastQuarter, report->LastNewMoon);
  lines[5] = "Last quarter:       " + FormatLocalDateTime(report->LastQuarter);
  report->NextNewMoon = NextPhase(NewMoon, now);
  lines[6] = "New new moon: " + FormatLocalDateTime(report->NextNewMoon);

  report->Age = MoonAge(now);
  lines[1] = AgeLine(report->Age);

  report->Fraction = IlluminatedFraction(now);
  report->Percent = RoundedPercent(report->Fraction);

  report->PhaseAngle = PhaseAngle(now);
  report->ReducedPhaseAngle = NormalizeDegrees(report->PhaseAngle);
  report->Waxing = report->ReducedPhaseAngle < 180;

  lines[0] = PhaseName(report->Percent, report->Waxing) + platform::IntToStr(report->Percent) + "% ";
}

DateTime CurrentUniversalTime() {
  const std::int32_t bias = UtcBiasMinutes();
  const DateTime local = platform::Now();
  return ToDateTime(local + static_cast<Extended>(bias) / 1440);
}

void UpdateStatus() {
  const DateTime now = CurrentUniversalTime();
  PhaseReport report{};
  WritePhaseLines(now, StatusLines, &report);
  CurrentPhaseAngle = report.ReducedPhaseAngle;

  UpdateRiseSetLines();

  if (report.Percent == LastPercent) return;
  IconNumber = PhaseIconNumber(report.Percent, CurrentPhaseAngle < 180);
  RefreshTrayIcon(IconNumber, StatusLines[0]);
  LastPercent = report.Percent;
}

}  // namespace selvara
