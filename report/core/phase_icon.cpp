#include "report/core/phase_icon.h"

namespace selvara {

std::int32_t PhaseIconNumber(std::int32_t percent, bool waxing) {
  // The upper percentage of each waxing band; the band's icon is its index + 1.
  static constexpr std::int32_t BandTop[] = {12, 20, 26, 32, 38, 42, 46, 52, 56, 60, 66, 72, 78, 86, 100};
  std::int32_t n = 15;
  for (std::int32_t i = 0; i < 15; ++i) {
    if (percent <= BandTop[i]) {
      n = i + 1;
      break;
    }
  }
  // The waning icons count down from 28; new (1) and full (15) are shared.
  if (!waxing && n != 1 && n != 15) n = 30 - n;
  return n;
}

std::int32_t MirroredPhaseIcon(std::int32_t iconNumber) { return iconNumber == 1 ? 1 : 30 - iconNumber; }

std::int32_t ShownPhaseIcon(std::int32_t iconNumber, Extended latitude) {
  return latitude < 0 ? MirroredPhaseIcon(iconNumber) : iconNumber;
}

}  // namespace selvara
