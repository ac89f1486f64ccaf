// Counts the extended-precision sines and cosines of one reference status
// update (ComputeStatus, which keeps nothing) over the benchmark's instants,
// by wrapping sinl and cosl and the degree functions' SinRad and CosRad at
// link time (a sinl or cosl that SinRad or CosRad calls is not counted
// again). Prints the mean count per update.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/instants.h"
#include "platform/runtime/datetime.h"
#include "report/core/snapshot.h"
#include "report/core/universal_time.h"
#include "report/cycle/location.h"

namespace {
long long Count = 0;
int InsideRad = 0;
double ClockValue = 0;
}  // namespace

extern "C" {
long double __real_sinl(long double);
long double __real_cosl(long double);
long double __wrap_sinl(long double x) {
  if (InsideRad == 0) ++Count;
  return __real_sinl(x);
}
long double __wrap_cosl(long double x) {
  if (InsideRad == 0) ++Count;
  return __real_cosl(x);
}
// The mangled names of selvara::SinRad(long double) and CosRad.
long double __real__ZN7selvara6SinRadEe(long double);
long double __real__ZN7selvara6CosRadEe(long double);
long double __wrap__ZN7selvara6SinRadEe(long double x) {
  ++Count;
  ++InsideRad;
  const long double v = __real__ZN7selvara6SinRadEe(x);
  --InsideRad;
  return v;
}
long double __wrap__ZN7selvara6CosRadEe(long double x) {
  ++Count;
  ++InsideRad;
  const long double v = __real__ZN7selvara6CosRadEe(x);
  --InsideRad;
  return v;
}
}

int main() {
  setenv("TZ", "UTC", 1);
  tzset();
  platform::SetClock([] { return ClockValue; });
  selvara::Location = {selvara::DefaultLatitude, selvara::DefaultLongitude, "Harlsend 55.03N 1.25W"};
  using selvara::bench::InstantCount;
  for (int i = 0; i < InstantCount; ++i) {
    ClockValue = selvara::bench::Instant(i);
    selvara::StatusSnapshot snapshot{};
    selvara::ComputeStatus(selvara::CurrentUniversalTime(), selvara::Location.Latitude, selvara::Location.Longitude,
                           &snapshot);
  }
  std::printf("%.1f\n", static_cast<double>(Count) / InstantCount);
  return 0;
}
