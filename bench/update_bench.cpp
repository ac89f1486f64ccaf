// Timings of the status update and of its heaviest parts.
//
//   scripts/bench
//
// The whole update runs through UpdateStatus, as the tray calls it, with the
// clock replaced by the instants of bench/instants.h, at the default place. SinL measures one extended-precision sine, the unit of the floor
// that scripts/bench works out from the counted sines and cosines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "astro/moon_position.h"
#include "astro/phases.h"
#include "astro/rise_transit_set.h"
#include "platform/runtime/datetime.h"
#include "report/cycle/location.h"
#include "report/cycle/update_status.h"
#include "bench/instants.h"

namespace {

using selvara::bench::Instant;
using selvara::bench::InstantCount;

double ClockValue = 0;

void UseUtc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

void WholeUpdate(benchmark::State& state) {
  UseUtc();
  platform::SetClock([] { return ClockValue; });
  selvara::Location = {selvara::DefaultLatitude, selvara::DefaultLongitude, "Harlsend 55.03N 1.25W"};
  int i = 0;
  for (auto _ : state) {
    ClockValue = Instant(i);
    selvara::UpdateStatus();
    benchmark::DoNotOptimize(selvara::StatusLines[selvara::LineIndex(selvara::StatusLine::SunSet)].data());
    i = (i + 1) % InstantCount;
  }
  platform::SetClock(nullptr);
}
BENCHMARK(WholeUpdate)->Unit(benchmark::kMillisecond)->Iterations(InstantCount);

void PhaseInstant(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(selvara::PhaseInstant(static_cast<selvara::PhaseKind>(i % 4), Instant(i % InstantCount)));
    ++i;
  }
}
BENCHMARK(PhaseInstant)->Unit(benchmark::kMicrosecond);

void ComputeMoonPosition(benchmark::State& state) {
  int i = 0;
  selvara::BodyPosition moon{};
  for (auto _ : state) {
    selvara::ComputeMoonPosition(moon, Instant(i++ % InstantCount));
    benchmark::DoNotOptimize(moon.Declination);
  }
}
BENCHMARK(ComputeMoonPosition)->Unit(benchmark::kMicrosecond);

template <bool Sun>
void RiseTransitSet(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    const double day = std::floor(Instant(i++ % InstantCount));
    try {
      benchmark::DoNotOptimize(selvara::RiseTransitSet(Sun, selvara::EventKind::Rise, day, selvara::DefaultLatitude,
                                                       selvara::DefaultLongitude));
    } catch (const selvara::ArithmeticError&) {
    }
  }
}
BENCHMARK(RiseTransitSet<false>)->Name("MoonRiseTransitSet")->Unit(benchmark::kMicrosecond);
BENCHMARK(RiseTransitSet<true>)->Name("SunRiseTransitSet")->Unit(benchmark::kMicrosecond);

void SinL(benchmark::State& state) {
  // Arguments spread over 0..2 pi, as the degree functions pass them.
  long double x = 0.1L;
  long double sum = 0;
  for (auto _ : state) {
    sum += sinl(x);
    x += 2.3999632297286533L;  // the golden angle: no two arguments alike
    if (x > 6.283185307179586L) x -= 6.283185307179586L;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(SinL)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
