// The update's arithmetic as it was before it was made faster, for the
// benchmark program selvara_bench_library_math: SinRad, CosRad and SinCosRad
// put back to the C library's sinl and cosl, and Round, Trunc, Round32 and
// Trunc32 back to the plain cast of the rounded value (which sets the x87 control word to
// truncation and back on every call), by wrapping them at link time
// (bench/CMakeLists.txt). The results are the same bits either way
// (bench/trig_identity.cpp; a whole number converts exactly in any rounding
// mode); only the time differs.
#include <cmath>
#include <cstdint>

#include "astro/angles.h"
#include "astro/numeric.h"

namespace {

long WrappedTrig = 0;
long WrappedCasts = 0;

constexpr long double TwoTo63 = 9223372036854775808.0L;
constexpr long double TwoTo31 = 2147483648.0L;

template <typename Integer>
Integer Cast(long double r, long double limit) {
  ++WrappedCasts;
  if (!(r >= -limit && r < limit)) selvara::RaiseArithmeticError(selvara::ArithmeticFault::InvalidOperation);
  return static_cast<Integer>(r);
}

}  // namespace

extern "C" {
// selvara::SinRad and selvara::CosRad (long double).
long double __wrap__ZN7selvara6SinRadEe(long double x) {
  ++WrappedTrig;
  return sinl(x);
}
long double __wrap__ZN7selvara6CosRadEe(long double x) {
  ++WrappedTrig;
  return cosl(x);
}
// selvara::SinCosRad(long double, long double&, long double&), which the fast
// report's lunar theory and nutation call.
void __wrap__ZN7selvara9SinCosRadEeReS0_(long double x, long double& sine, long double& cosine) {
  ++WrappedTrig;
  sine = sinl(x);
  cosine = cosl(x);
}
// selvara::Round, Trunc, Round32 and Trunc32 (long double).
std::int64_t __wrap__ZN7selvara5RoundEe(long double x) { return Cast<std::int64_t>(rintl(x), TwoTo63); }
std::int64_t __wrap__ZN7selvara5TruncEe(long double x) { return Cast<std::int64_t>(truncl(x), TwoTo63); }
std::int32_t __wrap__ZN7selvara7Round32Ee(long double x) { return Cast<std::int32_t>(rintl(x), TwoTo31); }
std::int32_t __wrap__ZN7selvara7Trunc32Ee(long double x) { return Cast<std::int32_t>(truncl(x), TwoTo31); }
}

namespace selvara::bench {

// Whether the update reaches the wrappers: false when a changed name or
// signature left the link's wrapping without effect.
bool LibraryMathInUse() {
  const long trig = WrappedTrig, casts = WrappedCasts;
  volatile Extended x = 750;
  (void)NormalizeDegrees(x);  // Round(x / 360)
  (void)SinDeg(x);
  (void)CosDeg(x);
  Extended sine = 0, cosine = 0;
  SinCosDeg(x, sine, cosine);
  return WrappedTrig == trig + 3 && WrappedCasts > casts;
}

}  // namespace selvara::bench
