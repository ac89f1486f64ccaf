// Colours: a 0xRRGGBB value as the nearest colour the terminal has.
#pragma once

#include <cstdint>

namespace platform {

// The colour number nearest to `rgb` on a terminal of `colours` colours: the
// value itself with direct colour (16777216 or more), else the nearest of the
// 6 x 6 x 6 cube (from 16) and the 24 greys (from 232) with 256 or more, else
// the nearest of the first sixteen (or eight) colours of the usual palette.
// Nearness weighs the green difference most and the red one least.
int NearestColour(std::uint32_t rgb, int colours);

}  // namespace platform
