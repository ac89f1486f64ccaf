#include "report/shown_icon.h"

#include "report/tray_refresh.h"

namespace selvara {

std::int32_t ShownPhaseIcon(std::int32_t iconNumber, Extended latitude) {
  return latitude < 0 ? MirroredPhaseIcon(iconNumber) : iconNumber;
}

}  // namespace selvara
