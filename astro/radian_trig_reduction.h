// The quarter-turn reduction behind SinRad and CosRad: sinl and cosl of
// glibc's x86-64 extended sine and cosine repeated step for step, with a
// cheaper reduction for arguments between pi/4 and 8, the library's own
// function called for every other argument and wherever the reduced value
// cannot be shown to round as the library's does. x86-64 only (80-bit
// extended values, 128-bit integers); built in where the configure step
// proves it against the C library (cmake/RadianTrig.cmake).
#pragma once

#include "astro/numeric.h"

namespace selvara {

// sinl(x) and cosl(x) of the library the reduction was proved against, to
// the bit, for every x (the sign of a zero, a NaN included).
Extended ReducedSin(Extended x);
Extended ReducedCos(Extended x);

// ReducedSin(x) and ReducedCos(x) from one reduction, the same two values.
void ReducedSinCos(Extended x, Extended& sine, Extended& cosine);

}  // namespace selvara
