// The once-a-second status update: the phase name with the illuminated
// percentage, the Moon's age, the five phase instants, and the choice of the
// phase icon and tip.
#pragma once

#include <cstdint>
#include <string>

#include "astro/numeric.h"

namespace selvara {

inline constexpr int StatusLineCount = 15;  // 13 used; menu id = index + 1

// The texts of the popup menu's status entries; index 0 is also the tip.
extern std::string StatusLines[StatusLineCount];
// The rounded percentage at the last tray refresh; 199 until the first.
extern std::int32_t LastPercent;
// The phase icon chosen at the last refresh, 1 to 28.
extern std::int32_t IconNumber;
// The phase angle of the latest update reduced to 0 up to 360 degrees.
extern Extended CurrentPhaseAngle;

// The phase name of a rounded percentage, by waxing or waning; it ends in a
// blank.
const char* PhaseName(std::int32_t percent, bool waxing);

// The number n of the icon "PHASE" n for a rounded percentage.
std::int32_t PhaseIconNumber(std::int32_t percent, bool waxing);

// "Age: <days> days, <hours> hours, <minutes> minutes." for an age in days.
std::string AgeLine(Extended age);

// The illuminated fraction as a whole percentage, ties to even.
std::int32_t RoundedPercent(Extended fraction);

// The numbers behind the phase lines of one update.
struct PhaseReport {
  DateTime Now;  // universal time
  DateTime LastNewMoon, FirstQuarter, FullMoon, LastQuarter, NextNewMoon;
  Extended Age;                // days
  Extended Fraction;           // illuminated fraction, 0..1
  Extended PhaseAngle;         // degrees, negative while waning
  Extended ReducedPhaseAngle;  // 0 up to 360
  std::int32_t Percent;
  bool Waxing;
};

// Writes lines[2] to lines[6], then lines[1], then lines[0] for the
// universal-time instant now, in that order, and fills report as it goes.
// An error on the way leaves the lines not yet reached as they were.
void WritePhaseLines(DateTime now, std::string* lines, PhaseReport* report);

// The status update: the current instant from the clock and the time
// zone, the phase lines, the rise, transit and set lines, and, when the
// rounded percentage has changed since the last refresh, the tray refresh.
void UpdateStatus();

// The current instant in universal time: the clock's local time plus the
// offset from universal time in force now.
DateTime CurrentUniversalTime();

}  // namespace selvara
