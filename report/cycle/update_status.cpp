#include "report/cycle/update_status.h"

#include <algorithm>
#include <iterator>

#include "report/core/universal_time.h"
#include "report/cycle/location.h"
#include "report/cycle/tray_refresh.h"

namespace selvara {

std::string StatusLines[StatusLineCount];
std::int32_t LastPercent = 199;
std::int32_t IconNumber = 1;
Extended CurrentPhaseAngle = 0;
KeptResults UpdateKeptResults;

bool UpdateStatus() {
  // The report is written over the lines of the last update and handed to
  // StatusLines whether it completes or not, so that an error on the way
  // leaves the lines already written with their new texts and the rest as
  // the last update left them; the error then goes on to the caller.
  StatusSnapshot snapshot{};
  const DateTime now = CurrentUniversalTime();
  std::copy(std::begin(StatusLines), std::end(StatusLines), std::begin(snapshot.Lines));
  try {
    ComputeStatusFast(now, Location.Latitude, Location.Longitude, &snapshot, &UpdateKeptResults);
  } catch (...) {
    std::move(std::begin(snapshot.Lines), std::end(snapshot.Lines), std::begin(StatusLines));
    throw;
  }
  const bool changed = !std::equal(std::begin(snapshot.Lines), std::end(snapshot.Lines), std::begin(StatusLines));
  std::move(std::begin(snapshot.Lines), std::end(snapshot.Lines), std::begin(StatusLines));
  CurrentPhaseAngle = snapshot.Phase.ReducedPhaseAngle;

  if (snapshot.Phase.Percent == LastPercent) return changed;
  IconNumber = snapshot.Icon;
  RefreshTrayIcon(IconNumber, StatusLines[LineIndex(StatusLine::Phase)]);
  LastPercent = snapshot.Phase.Percent;
  return changed;
}

}  // namespace selvara
