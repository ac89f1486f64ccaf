// The phase lines of the status report: the phase name with the
// illuminated percentage, the Moon's age and the five phase instants.
#pragma once

#include <cstdint>
#include <string>

#include "astro/numeric.h"
#include "astro/phases.h"

namespace selvara {

// The phase name of a rounded percentage, by waxing or waning; it ends in a
// blank.
const char* PhaseName(std::int32_t percent, bool waxing);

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

// The searches behind the lines of the phase instants, each used by
// WritePhaseLines and by whatever lists the phases as those lines show them:
// the lunation in progress at now begins at LunationNewMoon(now); its first
// quarter, full moon and last quarter are LunationPhase of that new moon;
// the next new moon is FollowingNewMoon(now), the same instant that begins
// the next lunation. now and every instant are universal time.
DateTime LunationNewMoon(DateTime now);
DateTime LunationPhase(PhaseKind kind, DateTime lunationNewMoon);
DateTime FollowingNewMoon(DateTime now);

// Writes the lines of the phase instants (StatusLine::LastNewMoon to
// NextNewMoon), then the Age line, then the Phase line, in that order, for
// the universal-time instant now, and fills report as it goes.
// An error on the way leaves the lines not yet reached as they were.
void WritePhaseLines(DateTime now, std::string* lines, PhaseReport* report);

// The last steps of WritePhaseLines, from the phase angle in report on: the
// reduced angle, waxing or waning, and the Phase line.
void WritePhaseNameLine(std::string* lines, PhaseReport* report);

}  // namespace selvara
