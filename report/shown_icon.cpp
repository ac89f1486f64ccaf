/*
 * Swaps icon n for 30 - n at negative latitudes, so 8 becomes 22; the equator keeps n.
 */
#include "report/shown_icon.h"

namespace selvara {

std::int32_t MirroredPhaseIcon(std::int32_t iconNumber) { return iconNumber == 1 ? 1 : 30 - iconNumber; }

std::int32_t ShownPhaseIcon(std::int32_t iconNumber, Extended latitude) {
  return latitude < 0 ? MirroredPhaseIcon(iconNumber) : iconNumber;
}

}  // namespace selvara
