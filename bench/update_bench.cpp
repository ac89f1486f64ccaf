// Timings of the status update: the reference update (ComputeStatus, which
// keeps nothing) beside the fast path (ComputeStatusFast with the results it
// keeps), over the same instants, and the heaviest parts of the update.
//
//   scripts/bench                  all of them, with the table of ratios
//   selvara_bench --smoke          every case for a few iterations only
//
// selvara_bench_library_math is the same program with the update's
// arithmetic as it was before it was made faster: the C library's sinl and
// cosl behind the degree functions and the plain casts in Round and Trunc
// (bench/library_math.cpp).
//
// Every case runs in zone UTC at the default place, with the clock replaced
// by the instants named at each case.
//
//   Tick*        the tray's once-a-second tick over one whole UT day: the
//                instant from the clock and the zone, then the report into
//                the lines the tick before left. The fast path runs all
//                86 400 consecutive seconds of the day through one
//                KeptResults, as the tray does, so the time is the mean of
//                a day's ticks, its first (cold) tick included. The reference
//                update keeps nothing from one tick to the next, so the
//                cost of its tick does not depend on the tick before: it
//                runs over a spread sample of the same day's seconds (one
//                every 43.2 s). Two days: an ordinary one (2024-03-20, no
//                phase) and one with a new moon at 11:57 UT (2024-01-11),
//                on which the lunation's phase instants change.
//   Cold*        the first tick of a UT day (00:00:00) over the days of
//                bench/instants.h: with a fresh KeptResults, and after the
//                last second of the day before went through the same one
//                (the day change; only the tick at midnight is timed).
//   Companion*   the one-shot report as selvara-status makes it for a
//                status bar: the place from its arguments, its caption, the
//                instant from the clock, the report with a fresh
//                KeptResults, and the JSON object on one line.
//   UpdateStatus the tray's own update call over the ordinary day's ticks.
//   SinL         one extended-precision sine, the unit of the floor that
//                scripts/bench works out from the counted sines and
//                cosines; WholeUpdate is the reference update over the
//                instants of bench/instants.h, the update of that floor.
//   SinRad       the same sines as the degree functions compute them: the
//                library's bits with a reduction of our own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "astro/moon_position.h"
#include "astro/phases.h"
#include "astro/radian_trig.h"
#include "astro/rise_transit_set.h"
#include "bench/instants.h"
#include "cli/report_json.h"
#include "platform/runtime/datetime.h"
#include "report/core/kept_results.h"
#include "report/core/place.h"
#include "report/core/snapshot.h"
#include "report/core/universal_time.h"
#include "report/cycle/location.h"
#include "report/cycle/update_status.h"

namespace {

using selvara::DateTime;
using selvara::KeptResults;
using selvara::StatusSnapshot;
using selvara::bench::Instant;
using selvara::bench::InstantCount;

constexpr int SecondsPerDay = 86400;
constexpr int ReferenceSampleCount = 2000;  // one second in every 43.2 of the day
constexpr DateTime OrdinaryDay = 45371;     // 2024-03-20
constexpr DateTime NewMoonDay = 45302;      // 2024-01-11, new moon 11:57 UT

DateTime ClockValue = 0;

// Zone UTC, the clock replaced, the default place in the tray's Location.
void Prepare() {
  setenv("TZ", "UTC", 1);
  tzset();
  platform::SetClock([] { return ClockValue; });
  selvara::Location = {selvara::DefaultLatitude, selvara::DefaultLongitude, selvara::DefaultPlaceName};
}

DateTime SecondOfDay(DateTime day, int second) { return day + static_cast<DateTime>(second) / SecondsPerDay; }

// The k-th of the reference update's spread sample of a day's seconds.
int SampledSecond(int k) { return static_cast<int>((k + 0.5) * SecondsPerDay / ReferenceSampleCount); }

// One tick as the tray's update makes it: the instant from the clock and the
// zone, the report written over the lines of the tick before.
void ReferenceTick(StatusSnapshot* snapshot) {
  selvara::ComputeStatus(selvara::CurrentUniversalTime(), selvara::Location.Latitude, selvara::Location.Longitude,
                         snapshot);
}

void FastTick(StatusSnapshot* snapshot, KeptResults* kept) {
  selvara::ComputeStatusFast(selvara::CurrentUniversalTime(), selvara::Location.Latitude, selvara::Location.Longitude,
                             snapshot, kept);
}

const std::string& Shown(const StatusSnapshot& s) { return s.Lines[selvara::LineIndex(selvara::StatusLine::SunSet)]; }

void TickReference(benchmark::State& state, DateTime day) {
  Prepare();
  StatusSnapshot snapshot{};
  int k = 0;
  for (auto _ : state) {
    ClockValue = SecondOfDay(day, SampledSecond(k));
    ReferenceTick(&snapshot);
    benchmark::DoNotOptimize(Shown(snapshot).data());
    k = (k + 1) % ReferenceSampleCount;
  }
}

void TickFast(benchmark::State& state, DateTime day) {
  Prepare();
  StatusSnapshot snapshot{};
  KeptResults kept{};
  int second = 0;
  for (auto _ : state) {
    ClockValue = SecondOfDay(day, second);
    FastTick(&snapshot, &kept);
    benchmark::DoNotOptimize(Shown(snapshot).data());
    second = (second + 1) % SecondsPerDay;
  }
}

void TrayUpdateStatus(benchmark::State& state) {
  Prepare();
  int second = 0;
  for (auto _ : state) {
    ClockValue = SecondOfDay(OrdinaryDay, second);
    selvara::UpdateStatus();
    benchmark::DoNotOptimize(selvara::StatusLines[0].data());
    second = (second + 1) % SecondsPerDay;
  }
}

// Midnight UT of the i-th day of bench/instants.h.
DateTime Midnight(int i) { return std::floor(Instant(i % InstantCount)); }

void ColdReference(benchmark::State& state) {
  Prepare();
  StatusSnapshot snapshot{};
  int i = 0;
  for (auto _ : state) {
    ClockValue = Midnight(i++);
    ReferenceTick(&snapshot);
    benchmark::DoNotOptimize(Shown(snapshot).data());
  }
}

void ColdFreshKept(benchmark::State& state) {
  Prepare();
  StatusSnapshot snapshot{};
  int i = 0;
  for (auto _ : state) {
    ClockValue = Midnight(i++);
    KeptResults kept{};
    FastTick(&snapshot, &kept);
    benchmark::DoNotOptimize(Shown(snapshot).data());
  }
}

// The day change: the last second of the day before goes through the same
// KeptResults untimed, then the tick at midnight is timed.
void ColdDayChange(benchmark::State& state) {
  Prepare();
  StatusSnapshot snapshot{};
  KeptResults kept{};
  int i = 0;
  for (auto _ : state) {
    const DateTime midnight = Midnight(i++);
    ClockValue = SecondOfDay(midnight - 1, SecondsPerDay - 1);
    FastTick(&snapshot, &kept);
    ClockValue = midnight;
    const auto start = std::chrono::steady_clock::now();
    FastTick(&snapshot, &kept);
    benchmark::DoNotOptimize(Shown(snapshot).data());
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

// The companion's report for a status bar (selvara-status --json, default
// place, now), made in-process.
template <bool Fast>
void Companion(benchmark::State& state) {
  Prepare();
  const std::vector<std::string> arguments;
  int i = 0;
  for (auto _ : state) {
    ClockValue = Instant(i++ % InstantCount);
    const selvara::LocationRecord place = selvara::PlaceFromArguments(arguments);
    const std::string caption = selvara::PlaceCaption(place.Name, place.Latitude, place.Longitude);
    const DateTime at = selvara::CurrentUniversalTime();
    StatusSnapshot snapshot{};
    if constexpr (Fast) {
      KeptResults kept{};
      selvara::ComputeStatusFast(at, place.Latitude, place.Longitude, &snapshot, &kept);
    } else {
      selvara::ComputeStatus(at, place.Latitude, place.Longitude, &snapshot);
    }
    const std::string text =
        selvara::ReportJson(caption, place, snapshot).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    benchmark::DoNotOptimize(text.data());
  }
}

void WholeUpdate(benchmark::State& state) {
  Prepare();
  StatusSnapshot snapshot{};
  int i = 0;
  for (auto _ : state) {
    ClockValue = Instant(i);
    ReferenceTick(&snapshot);
    benchmark::DoNotOptimize(Shown(snapshot).data());
    i = (i + 1) % InstantCount;
  }
}

void PhaseInstant(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(selvara::PhaseInstant(static_cast<selvara::PhaseKind>(i % 4), Instant(i % InstantCount)));
    ++i;
  }
}

void ComputeMoonPosition(benchmark::State& state) {
  int i = 0;
  selvara::BodyPosition moon{};
  for (auto _ : state) {
    selvara::ComputeMoonPosition(moon, Instant(i++ % InstantCount));
    benchmark::DoNotOptimize(moon.Declination);
  }
}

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

void SinRad(benchmark::State& state) {
  long double x = 0.1L;
  long double sum = 0;
  for (auto _ : state) {
    sum += selvara::SinRad(x);
    x += 2.3999632297286533L;
    if (x > 6.283185307179586L) x -= 6.283185307179586L;
  }
  benchmark::DoNotOptimize(sum);
}

// The cases, each with the number of iterations of one repetition; with
// smoke, a handful each, to see that every case runs.
void RegisterCases(bool smoke) {
  const auto n = [smoke](benchmark::IterationCount full) { return smoke ? 3 : full; };
  using benchmark::RegisterBenchmark;
  RegisterBenchmark("TickReference/ordinary", TickReference, OrdinaryDay)
      ->Iterations(n(ReferenceSampleCount))
      ->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("TickFast/ordinary", TickFast, OrdinaryDay)
      ->Iterations(n(SecondsPerDay))
      ->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("TickReference/newmoon", TickReference, NewMoonDay)
      ->Iterations(n(ReferenceSampleCount))
      ->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("TickFast/newmoon", TickFast, NewMoonDay)
      ->Iterations(n(SecondsPerDay))
      ->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("UpdateStatus", TrayUpdateStatus)->Iterations(n(SecondsPerDay))->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("ColdReference", ColdReference)->Iterations(n(1000))->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("ColdFreshKept", ColdFreshKept)->Iterations(n(1000))->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("ColdDayChange", ColdDayChange)
      ->Iterations(n(1000))
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("CompanionReference", Companion<false>)->Iterations(n(1000))->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("CompanionFast", Companion<true>)->Iterations(n(1000))->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("WholeUpdate", WholeUpdate)->Iterations(n(InstantCount))->Unit(benchmark::kMillisecond);
  auto free = [&](const char* name, auto function, benchmark::TimeUnit unit) {
    auto* b = RegisterBenchmark(name, function)->Unit(unit);
    if (smoke) b->Iterations(3);
  };
  free("PhaseInstant", PhaseInstant, benchmark::kMicrosecond);
  free("ComputeMoonPosition", ComputeMoonPosition, benchmark::kMicrosecond);
  free("MoonRiseTransitSet", RiseTransitSet<false>, benchmark::kMicrosecond);
  free("SunRiseTransitSet", RiseTransitSet<true>, benchmark::kMicrosecond);
  free("SinL", SinL, benchmark::kNanosecond);
  free("SinRad", SinRad, benchmark::kNanosecond);
}

}  // namespace

#ifdef SELVARA_BENCH_LIBRARY_MATH
namespace selvara::bench {
bool LibraryMathInUse();
}
#endif

int main(int argc, char** argv) {
#ifdef SELVARA_BENCH_LIBRARY_MATH
  if (!selvara::bench::LibraryMathInUse()) {
    std::fprintf(stderr, "selvara_bench_library_math: the update does not reach the wrapped sine, cosine and casts\n");
    return 1;
  }
#endif
  // --smoke is ours; everything else goes to Google Benchmark.
  bool smoke = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  RegisterCases(smoke);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
