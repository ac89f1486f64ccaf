// The status report of an instant and place with the results an update may
// take over from the update before it: the same record, byte for byte and
// bit for bit, as ComputeStatus gives, computed with each distinct position
// once and with what has not changed since the last tick kept.
#pragma once

#include <memory>

#include "astro/numeric.h"
#include "report/core/snapshot.h"

namespace selvara {

struct KeptState;  // what is kept, with the rule of validity of each entry

// What an update may reuse. Default-constructed it holds nothing (a cold
// update). It is owned by its caller: the tray's update cycle keeps one for
// the run; a one-shot report uses a fresh one. Every entry is a pure
// function of what it is looked up by, so an entry found is valid, and a
// table that is full merely computes again. Not kept at all: the offset in
// force at each shown instant (asked of the zone at every tick, since TZ or
// the zone's file may change between ticks); the two searches from now, the
// last and the next new moon (the eccentricity factor of each probe follows
// the probe date, so they run at every tick, probe for probe as
// PreviousPhase and NextPhase, on the kept lunation terms); and the Sun and
// the Moon at now.
class KeptResults {
 public:
  KeptResults();
  ~KeptResults();
  KeptResults(KeptResults&&) noexcept;
  KeptResults& operator=(KeptResults&&) noexcept;

  friend void ComputeStatusFast(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot,
                                KeptResults* kept);

 private:
  std::unique_ptr<KeptState> Kept;
};

// The same contract and the same results as ComputeStatus, including the
// lines left as they were when an error stops the report; kept is read and
// brought up to date.
void ComputeStatusFast(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot,
                       KeptResults* kept);

}  // namespace selvara
