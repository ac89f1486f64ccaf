// Sine and cosine of an extended radian argument, bit for bit the C
// library's sinl and cosl of the same argument, with a cheaper reduction for
// the arguments the degree functions pass (0 to 2 pi).
//
// The library reduces every argument above pi/4 with a general multi-word
// product by 2/pi, whatever its size; that is most of the cost of one sine.
// Here an argument between pi/4 and 8 is reduced with one 128-bit product,
// and the library's own evaluation of the reduced argument is repeated step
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
