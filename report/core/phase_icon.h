// The phase icon: the picture "PHASE" n chosen by the rounded percentage and
// the waxing or waning half, and the one the tray shows at a place, mirrored
// south of the equator, where the Moon's lit side is the other.
#pragma once

#include <cstdint>

#include "astro/numeric.h"

namespace selvara {

// The number n of the icon "PHASE" n for a rounded percentage.
std::int32_t PhaseIconNumber(std::int32_t percent, bool waxing);

// The picture that shows the phase of icon n as seen from the southern
// hemisphere: the same disc mirrored left to right, which is the icon 30 - n
// (the new and the full moon are their own mirrors).
std::int32_t MirroredPhaseIcon(std::int32_t iconNumber);

// The number n of the picture "PHASE" n shown for the phase icon iconNumber
// (1 to 28) at latitude (degrees, north positive): iconNumber itself, or
// MirroredPhaseIcon(iconNumber) for a latitude below 0.
std::int32_t ShownPhaseIcon(std::int32_t iconNumber, Extended latitude);

}  // namespace selvara
