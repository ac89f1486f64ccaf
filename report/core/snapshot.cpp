/*
 * Builds the report in order: the icon comes last because it reads the Percent and Waxing that
 * WritePhaseLines stores.
 */
#include "report/core/snapshot.h"

#include "report/core/phase_icon.h"

namespace selvara {

void ComputeStatus(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot) {
  WritePhaseLines(now, snapshot->Lines, &snapshot->Phase);
  WriteRiseSetLines(now, latitude, longitude, snapshot->Lines, &snapshot->Events);
  snapshot->Icon = PhaseIconNumber(snapshot->Phase.Percent, snapshot->Phase.Waxing);
}

}  // namespace selvara
