// The instants of the principal phases of the Moon (Astronomical
// Algorithms, ch. 49). Dynamical time is used as universal time.
#pragma once

#include <cstdint>

#include "astro/numeric.h"

namespace selvara {

// 0 new moon, 1 first quarter, 2 full moon, 3 last quarter.
using PhaseKind = std::int8_t;
inline constexpr PhaseKind NewMoon = 0;
inline constexpr PhaseKind FirstQuarter = 1;
inline constexpr PhaseKind FullMoon = 2;
inline constexpr PhaseKind LastQuarter = 3;

// The instant of the phase in the lunation that x selects; it may lie before
// or after x. 0 when it falls before 1582-10-15.
DateTime PhaseInstant(PhaseKind kind, DateTime x);

// The latest instant of the phase not after x.
DateTime PreviousPhase(PhaseKind kind, DateTime x);

// The earliest instant of the phase not before x.
DateTime NextPhase(PhaseKind kind, DateTime x);

}  // namespace selvara
