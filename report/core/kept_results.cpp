// The status report of an instant and place with the results kept from the
// update before it.
#include "report/core/kept_results.h"

namespace selvara {

void ComputeStatusFast(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot,
                       KeptResults* kept) {
  (void)kept;
  ComputeStatus(now, latitude, longitude, snapshot);
}

}  // namespace selvara
