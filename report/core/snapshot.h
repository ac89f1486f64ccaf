// The whole status report for one instant and place, as one record: the
// thirteen lines and the numbers behind them. ComputeStatus is the reference:
// each value computed afresh by its entry point. The tray's update and the
// command-line companion both take their lines from ComputeStatusFast
// (kept_results.h), which gives the same record bit for bit; the tests and
// the differential check hold the two to that.
#pragma once

#include <cstdint>
#include <string>

#include "report/core/phase_lines.h"
#include "report/core/rise_set_lines.h"
#include "report/core/status_lines.h"

namespace selvara {

struct StatusSnapshot {
  std::string Lines[StatusLineCount];
  PhaseReport Phase;
  RiseSetEvents Events;
  std::int32_t Icon;  // the number n of the icon "PHASE" n
};

// The report for the universal-time instant now at the place (latitude north
// positive, longitude west positive): the phase lines, then the rise, transit
// and set lines, then the icon. An error that stops it (any in the phase
// lines; in the rise, transit and set lines one that is not arithmetic)
// leaves the lines not yet reached, and Icon, as they were.
void ComputeStatus(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot);

}  // namespace selvara
