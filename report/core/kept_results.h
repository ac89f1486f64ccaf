// The status report of an instant and place with the results an update may
// take over from the update before it: the same record, byte for byte and
// bit for bit, as ComputeStatus gives, computed with each distinct position
// once and with what has not changed since the last tick kept.
#pragma once

#include "report/core/snapshot.h"

namespace selvara {

// What an update may reuse from the one before it. Default-constructed it
// holds nothing (a cold update). It is owned by its caller: the tray's
// update cycle keeps one for the run; a one-shot report uses a fresh one.
struct KeptResults {};

// The same contract and the same results as ComputeStatus, including the
// lines left as they were when an error stops the report; kept is read and
// brought up to date.
void ComputeStatusFast(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot,
                       KeptResults* kept);

}  // namespace selvara
