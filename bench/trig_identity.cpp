// The full comparison of SinRad and CosRad with the C library's sinl and
// cosl, bit for bit:
//  1. 10^8 random arguments (tests/astro/trig_identity.h: degree values of
//     0..360 as the degree functions pass them, small ones, radians of
//     0..2 pi, and the points where the reduction decides);
//  2. every argument that 10^5 status reports pass to them: 50,000 random
//     instants from 1583 to 9998 at random places (latitudes -90..90, all
//     longitudes), each reported by ComputeStatus and, one second apart, by
//     ComputeStatusFast twice with the same kept results.
// The calls of the reports reach the two functions through link-time
// wrappers (-Wl,--wrap), which compare each argument's results as they pass.
// The work is split over worker processes. Prints the counts and the
// differences; exits 1 when there is one.
//
//   selvara_trig_identity [random-arguments [reports]]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "astro/radian_trig.h"
#include "platform/runtime/datetime.h"
#include "report/core/kept_results.h"
#include "report/core/snapshot.h"
#include "tests/astro/trig_identity.h"

namespace {

bool Recording = false;
unsigned long long Arguments = 0;
unsigned long long Differing = 0;

void Check(bool same) {
  if (!Recording) return;
  ++Arguments;
  if (!same) ++Differing;
}

}  // namespace

// The mangled names of selvara::SinRad(long double) and CosRad.
extern "C" {
long double __real__ZN7selvara6SinRadEe(long double);
long double __real__ZN7selvara6CosRadEe(long double);
long double __wrap__ZN7selvara6SinRadEe(long double x) {
  const long double v = __real__ZN7selvara6SinRadEe(x);
  Check(selvara::trig_identity::SameBits(v, sinl(x)));
  return v;
}
long double __wrap__ZN7selvara6CosRadEe(long double x) {
  const long double v = __real__ZN7selvara6CosRadEe(x);
  Check(selvara::trig_identity::SameBits(v, cosl(x)));
  return v;
}
// selvara::SinCosRad(long double, long double&, long double&), which the fast
// report's lunar theory and nutation call.
void __real__ZN7selvara9SinCosRadEeReS0_(long double, long double&, long double&);
void __wrap__ZN7selvara9SinCosRadEeReS0_(long double x, long double& sine, long double& cosine) {
  __real__ZN7selvara9SinCosRadEeReS0_(x, sine, cosine);
  Check(selvara::trig_identity::SameBits(sine, sinl(x)));
  Check(selvara::trig_identity::SameBits(cosine, cosl(x)));
}
}

namespace {

struct Counts {
  unsigned long long Arguments, Differences;
};

// Worker w of workers: its share of the random arguments and of the reports.
Counts RandomShare(int w, int workers, unsigned long long total) {
  const unsigned long long count = total / workers + (static_cast<unsigned long long>(w) < total % workers ? 1 : 0);
  return {count, selvara::trig_identity::RandomDifferences({selvara::SinRad, selvara::CosRad, selvara::SinCosRad},
                                                           1000 + w, count)};
}

Counts ReportShare(int w, int workers, long total) {
  std::mt19937_64 random(5000 + w);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const double from = platform::EncodeDate(1583, 1, 1), to = platform::EncodeDate(9999, 1, 1);
  Recording = true;
  for (long i = w; i < total / 2; i += workers) {
    const double t = uniform(from, to);
    const selvara::Extended latitude = uniform(-90, 90), longitude = uniform(-180, 180);
    selvara::StatusSnapshot reference, fast;
    selvara::ComputeStatus(t, latitude, longitude, &reference);
    selvara::KeptResults kept;
    selvara::ComputeStatusFast(t, latitude, longitude, &fast, &kept);
    selvara::ComputeStatusFast(t + 1.0 / 86400, latitude, longitude, &fast, &kept);
  }
  Recording = false;
  return {Arguments, Differing};
}

// Runs share in workers processes and adds up what they report.
template <class Share>
Counts InWorkers(int workers, Share share) {
  std::vector<int> pipes;
  std::vector<pid_t> pids;
  for (int w = 0; w < workers; ++w) {
    int fd[2];
    if (pipe(fd) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid < 0) std::exit(2);
    if (pid == 0) {
      close(fd[0]);
      const Counts c = share(w);
      const ssize_t written = write(fd[1], &c, sizeof c);
      _exit(written == static_cast<ssize_t>(sizeof c) ? 0 : 2);
    }
    close(fd[1]);
    pipes.push_back(fd[0]);
    pids.push_back(pid);
  }
  Counts sum{0, 0};
  bool failed = false;
  for (int w = 0; w < workers; ++w) {
    Counts c{};
    if (read(pipes[w], &c, sizeof c) != static_cast<ssize_t>(sizeof c)) failed = true;
    close(pipes[w]);
    int status = 0;
    if (waitpid(pids[w], &status, 0) != pids[w] || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    sum.Arguments += c.Arguments;
    sum.Differences += c.Differences;
  }
  if (failed) {
    std::fprintf(stderr, "a worker failed\n");
    std::exit(2);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long long randomCount = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000'000ULL;
  const long reports = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100'000;
  const int workers = static_cast<int>(std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, 64L));

  const Counts random = InWorkers(workers, [&](int w) { return RandomShare(w, workers, randomCount); });
  std::printf("trig identity, random arguments: %llu, differences: %llu\n", random.Arguments, random.Differences);
  const Counts report = InWorkers(workers, [&](int w) { return ReportShare(w, workers, reports); });
  std::printf("trig identity, arguments of %ld reports: %llu, differences: %llu\n", reports / 2 * 2, report.Arguments,
              report.Differences);
  return random.Differences == 0 && report.Differences == 0 ? 0 : 1;
}
