// The once-a-second status update: the report for the current instant at
// the observer's place into StatusLines and, when the rounded percentage has
// changed since the last refresh, the tray's icon and tip.
#pragma once

#include <cstdint>
#include <string>

#include "astro/numeric.h"
#include "report/core/kept_results.h"
#include "report/core/status_lines.h"

namespace selvara {

// The texts of the popup menu's status entries; index 0 is also the tip.
extern std::string StatusLines[StatusLineCount];
// The rounded percentage at the last tray refresh; 199 until the first.
extern std::int32_t LastPercent;
// The phase icon chosen at the last refresh, 1 to 28.
extern std::int32_t IconNumber;
// The phase angle of the latest update reduced to 0 up to 360 degrees.
extern Extended CurrentPhaseAngle;
// What one update takes over from the one before it, for the run; each
// entry carries its own rule of validity (kept_results.h).
extern KeptResults UpdateKeptResults;

// The status update: the current instant from the clock and the time zone,
// the report of that one instant at Location into StatusLines, and, when the
// rounded percentage has changed since the last refresh, the tray refresh.
// True when a status line's text is not what it was before the update.
bool UpdateStatus();

}  // namespace selvara
