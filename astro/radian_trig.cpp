// Sine and cosine of extended radians as the build chose them: the
// quarter-turn reduction (radian_trig_reduction.cpp) where the configure step
// proved it bit for bit against the C library's sinl and cosl, those
// functions themselves elsewhere. Either way the values are sinl's and cosl's.
#include "astro/radian_trig.h"

#include <cmath>

#include "astro/radian_trig_choice.h"  // written by the configure step

#if SELVARA_RADIAN_TRIG_REDUCED
#include <gnu/libc-version.h>

#include <cstring>

#include "astro/radian_trig_reduction.h"
#endif

namespace selvara {

#if SELVARA_RADIAN_TRIG_REDUCED
namespace {

// The C library of the run is the release the reduction was proved against:
// a program built on one release and run on another takes the library's
// own functions. Asked once, when the program starts (the release cannot
// change while it runs); a sine asked for before that, by another file's
// start-up, finds false and takes the library's function, which gives the
// same value.
const bool ReductionHolds = std::strcmp(gnu_get_libc_version(), SELVARA_RADIAN_TRIG_PROVED_ON) == 0;

}  // namespace
#endif

Extended SinRad(Extended x) {
#if SELVARA_RADIAN_TRIG_REDUCED
  if (ReductionHolds) return ReducedSin(x);
#endif
  return sinl(x);
}

Extended CosRad(Extended x) {
#if SELVARA_RADIAN_TRIG_REDUCED
  if (ReductionHolds) return ReducedCos(x);
#endif
  return cosl(x);
}

void SinCosRad(Extended x, Extended& sine, Extended& cosine) {
#if SELVARA_RADIAN_TRIG_REDUCED
  if (ReductionHolds) {
    ReducedSinCos(x, sine, cosine);
    return;
  }
#endif
  sine = sinl(x);
  cosine = cosl(x);
}

}  // namespace selvara
