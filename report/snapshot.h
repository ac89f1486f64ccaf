// The whole status report for one instant and place, as one record: the
// thirteen lines and the numbers behind them. The tray's update and the
// command-line companion write the same lines through the same routines.
#pragma once

#include <string>

#include "report/rise_set_lines.h"
#include "report/status.h"

namespace selvara {

struct StatusSnapshot {
  std::string Lines[StatusLineCount];
  PhaseReport Phase;
  RiseSetEvents Events;
  std::int32_t Icon;  // the number n of the icon "PHASE" n
};

// The report for the universal-time instant now at the place (latitude north
// positive, longitude west positive).
void ComputeStatus(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot);

}  // namespace selvara
