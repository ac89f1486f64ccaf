// Counts the extended-precision sines and cosines of one worded status
// update (ComputeStatus, which keeps nothing) over the benchmark's instants,
// by wrapping sinl and cosl at link time. Prints the mean count per update.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/runtime/datetime.h"
#include "report/cycle/location.h"
#include "report/core/snapshot.h"
#include "report/core/universal_time.h"
#include "bench/instants.h"

namespace {
long long Count = 0;
double ClockValue = 0;
}  // namespace

extern "C" {
long double __real_sinl(long double);
long double __real_cosl(long double);
long double __wrap_sinl(long double x) {
  ++Count;
  return __real_sinl(x);
}
long double __wrap_cosl(long double x) {
  ++Count;
  return __real_cosl(x);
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
