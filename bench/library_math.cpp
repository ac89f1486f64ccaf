// The update as it was before the degree functions had a reduction of their
// own: SinRad and CosRad put back to the C library's sinl and cosl, by
// wrapping them at link time (bench/CMakeLists.txt), for the benchmark
// program selvara_bench_library_trig. The results are the same bits either
// way (bench/trig_identity.cpp); only the time differs.
#include <cmath>

#include "astro/angles.h"

namespace {
long WrappedCalls = 0;
}  // namespace

extern "C" {
// selvara::SinRad(long double) and selvara::CosRad(long double).
long double __wrap__ZN7selvara6SinRadEe(long double x) {
  ++WrappedCalls;
  return sinl(x);
}
long double __wrap__ZN7selvara6CosRadEe(long double x) {
  ++WrappedCalls;
  return cosl(x);
}
}

namespace selvara::bench {

// Whether the degree functions reach the wrappers: false when a changed name
// or signature of SinRad or CosRad left the link's wrapping without effect.
bool LibraryTrigInUse() {
  const long before = WrappedCalls;
  volatile Extended x = 30;
  (void)SinDeg(x);
  (void)CosDeg(x);
  return WrappedCalls == before + 2;
}

}  // namespace selvara::bench
