// Sine and cosine of an extended radian argument, bit for bit the C
// library's sinl and cosl of the same argument, with a cheaper reduction for
// the arguments the degree functions pass (0 to 2 pi) where the build has
// proved it: on x86-64 with glibc, by a check at configure time
// (cmake/RadianTrig.cmake); elsewhere, and when that check fails, sinl and
// cosl themselves. The build says which in its configure output, in the
// cache entry SELVARA_RADIAN_TRIG_CHOSEN and in the generated header
// astro/radian_trig_choice.h of the build folder.
//
// The library reduces every argument above pi/4 with a general multi-word
// product by 2/pi, whatever its size; that is most of the cost of one sine.
// The reduction takes an argument between pi/4 and 8 with one 128-bit product,
// and repeats the library's own evaluation of the reduced argument step
// for step. Where the reduced value cannot be shown to round as the
// library's does (a few arguments in a million), and outside 0..8, the
// library's function itself is called.
#pragma once

#include "astro/numeric.h"

namespace selvara {

// sinl(x) and cosl(x), to the bit, for every x (the sign of a zero, a NaN
// included).
Extended SinRad(Extended x);
Extended CosRad(Extended x);

// SinRad(x) and CosRad(x) from one reduction, the same two values.
void SinCosRad(Extended x, Extended& sine, Extended& cosine);

}  // namespace selvara
