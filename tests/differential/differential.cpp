// The fast status report against the reference one, tick by tick: every line,
// the tip, the icon, the percentage, the numbers behind them and the eleven
// event instants must be the same bytes and bits.
//
//   selvara_differential [--count N] [--seed S] [--jobs J]
//
// The ticks come in runs, each run through one KeptResults as the tray's
// update cycle keeps it: random instants from 1583 to 9998 at random places
// (two ticks a second apart each, the run jumping between days, places and
// lunations), every second of one UT day at three places (in hour-long
// runs; a sample of each hour when N is small), and the ticks across a
// change of the UT day, of the lunation and of the offset in force, and
// across a change of TZ or of the locale between two ticks. The zone and the
// locale are process-wide, so the runs are spread over J forked processes,
// each setting them for its own runs. Prints the number of cases (ticks
// compared) and of differences; exits 1 on any difference, 2 on a usage or
// set-up error.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iterator>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "astro/phases.h"
#include "platform/runtime/datetime.h"
#include "report/core/kept_results.h"
#include "report/core/line_texts.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"

namespace selvara {
namespace {

constexpr const char* Zones[] = {
    "UTC",
    "Europe/Berlin",
    "America/New_York",
    "Asia/Tokyo",
    "Australia/Lord_Howe",
    "Asia/Kolkata",
    "Pacific/Kiritimati",
    "America/St_Johns",
    "Europe/Moscow",
    "Pacific/Apia",
    "America/Sao_Paulo",
    "Africa/Casablanca",
    "Europe/Dublin",
    "Antarctica/Troll",
    "Australia/Sydney",
};
constexpr int ZoneCount = static_cast<int>(std::size(Zones));
constexpr const char* Locales[] = {"C.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"};
constexpr int LocaleCount = static_cast<int>(std::size(Locales));

constexpr double Second = 1.0 / 86400;

struct Tick {
  DateTime Now;
  Extended Latitude, Longitude;
  int Zone, Locale;
};

// Ticks run in this order through one KeptResults, started cold.
struct Run {
  std::string Name;
  std::vector<Tick> Ticks;
};

// One report, or the error that stopped it.
struct Outcome {
  StatusSnapshot Snapshot;
  std::string Error;
};

template <typename Compute>
Outcome Report(const StatusSnapshot& before, Compute compute) {
  Outcome o;
  // The lines start as the last update left them.
  std::copy(std::begin(before.Lines), std::end(before.Lines), std::begin(o.Snapshot.Lines));
  o.Snapshot.Icon = before.Icon;
  try {
    compute(&o.Snapshot);
  } catch (const std::exception& e) {
    o.Error = std::string(typeid(e).name()) + ": " + e.what();
  }
  return o;
}

bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }
// The significant bytes of an x87 extended value; the rest is padding.
constexpr std::size_t ExtendedBytes = 10;

std::string Hex(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", v);
  return buffer;
}

// The first difference between the two outcomes, or empty.
std::string Difference(const Outcome& reference, const Outcome& fast) {
  if (reference.Error != fast.Error) return "error '" + reference.Error + "' vs '" + fast.Error + "'";
  const StatusSnapshot& w = reference.Snapshot;
  const StatusSnapshot& f = fast.Snapshot;
  for (int i = 0; i < StatusLineCount; ++i) {
    if (w.Lines[i] != f.Lines[i]) return "line " + std::to_string(i) + " '" + w.Lines[i] + "' vs '" + f.Lines[i] + "'";
  }
  // The tip: line 0 cut to the 63 bytes of the tray's tip field.
  if (w.Lines[0].substr(0, 63) != f.Lines[0].substr(0, 63)) return "tip";
  if (w.Icon != f.Icon) return "icon " + std::to_string(w.Icon) + " vs " + std::to_string(f.Icon);
  if (reference.Error.empty()) {
    const PhaseReport& a = w.Phase;
    const PhaseReport& b = f.Phase;
    if (a.Percent != b.Percent) return "percent " + std::to_string(a.Percent) + " vs " + std::to_string(b.Percent);
    if (a.Waxing != b.Waxing) return "waxing";
    if (!SameBits(&a.Now, &b.Now, sizeof(DateTime))) return "now " + Hex(a.Now) + " vs " + Hex(b.Now);
    for (const PhaseInstantLine& p : PhaseInstantLines) {
      if (!SameBits(&(a.*p.Instant), &(b.*p.Instant), sizeof(DateTime)))
        return std::string(p.Name) + " " + Hex(a.*p.Instant) + " vs " + Hex(b.*p.Instant);
    }
    const Extended* xa[] = {&a.Age, &a.Fraction, &a.PhaseAngle, &a.ReducedPhaseAngle};
    const Extended* xb[] = {&b.Age, &b.Fraction, &b.PhaseAngle, &b.ReducedPhaseAngle};
    for (int i = 0; i < 4; ++i) {
      if (!SameBits(xa[i], xb[i], ExtendedBytes)) return "phase number " + std::to_string(i);
    }
    for (const EventSlotEntry& slot : EventSlotTable) {
      const SlotEvent& we = w.Events[slot.Slot];
      const SlotEvent& fe = f.Events[slot.Slot];
      if (we.Found != fe.Found) return std::string(slot.Name) + " found";
      if (!SameBits(&we.Instant, &fe.Instant, sizeof(DateTime)))
        return std::string(slot.Name) + " " + Hex(we.Instant) + " vs " + Hex(fe.Instant);
    }
  }
  return "";
}

struct Counts {
  long Cases = 0;
  long Differences = 0;
};

// Runs the runs given, in this process, and prints the first differences.
Counts RunAll(const std::vector<Run>& runs, FILE* out) {
  Counts counts;
  int zone = -1, locale = -1;
  for (const Run& run : runs) {
    KeptResults kept;
    StatusSnapshot before{};
    for (int i = 0; i < StatusLineCount; ++i) before.Lines[i] = "line " + std::to_string(i) + " before";
    for (const Tick& t : run.Ticks) {
      if (t.Zone != zone) {
        setenv("TZ", Zones[t.Zone], 1);
        tzset();
        zone = t.Zone;
      }
      if (t.Locale != locale) {
        std::setlocale(LC_ALL, Locales[t.Locale]);
        platform::LoadRegionalSettings();
        locale = t.Locale;
      }
      const Outcome reference =
          Report(before, [&](StatusSnapshot* s) { ComputeStatus(t.Now, t.Latitude, t.Longitude, s); });
      const Outcome fast =
          Report(before, [&](StatusSnapshot* s) { ComputeStatusFast(t.Now, t.Latitude, t.Longitude, s, &kept); });
      ++counts.Cases;
      const std::string d = Difference(reference, fast);
      if (!d.empty()) {
        if (++counts.Differences <= 10) {
          std::fprintf(out, "difference in %s at %s (%.17g) %s %s lat %.21Lg lon %.21Lg: %s\n", run.Name.c_str(),
                       Hex(t.Now).c_str(), t.Now, Zones[t.Zone], Locales[t.Locale], t.Latitude, t.Longitude, d.c_str());
        }
      }
      before = reference.Snapshot;
    }
  }
  return counts;
}

// The runs of the whole check for about count cases.
class Plan {
 public:
  Plan(long count, std::uint64_t seed) : random_(seed) {
    AddEdges();
    const long edgeCases = Cases();
    const long rest = std::max(0L, count - edgeCases);
    AddWholeDays(std::min(3L * 86400, rest * 3 / 10));
    AddRandom(std::max(0L, count - Cases()));
  }
  std::vector<Run>& Runs() { return runs_; }

 private:
  long Cases() const {
    long n = 0;
    for (const Run& r : runs_) n += static_cast<long>(r.Ticks.size());
    return n;
  }

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A random instant from 1583 to 9998: a raw double, a whole second, a
  // whole millisecond or a UT midnight.
  DateTime RandomInstant() {
    const double t = Uniform(platform::EncodeDate(1583, 1, 1), platform::EncodeDate(9999, 1, 1));
    switch (Below(8)) {
      case 0: return std::floor(t);
      case 1: return std::round(t * 86400000) / 86400000;
      case 2:
      case 3: return std::round(t * 86400) / 86400;
      default: return t;
    }
  }
  Extended RandomLatitude() {
    switch (Below(50)) {
      case 0: return 90;
      case 1: return -90;
      case 2: return 0;
      default: return Uniform(-90, 90);
    }
  }
  Extended RandomLongitude() {
    switch (Below(50)) {
      case 0: return 180;
      case 1: return -180;
      case 2: return 0;
      case 3:
      case 4: return Uniform(-720, 720);
      default: return Uniform(-180, 180);
    }
  }

  void Add(std::string name, DateTime from, int ticks, double step, Extended lat, Extended lon, int zone, int locale) {
    Run r{std::move(name), {}};
    for (int i = 0; i < ticks; ++i) r.Ticks.push_back({from + i * step, lat, lon, zone, locale});
    runs_.push_back(std::move(r));
  }

  // Random instants and places, two ticks a second apart each, in runs of
  // 50 through one KeptResults, each run in one zone and locale.
  void AddRandom(long cases) {
    for (long done = 0; done < cases;) {
      Run r{"random", {}};
      const int zone = Below(ZoneCount), locale = Below(LocaleCount);
      for (int i = 0; i < 50 && done < cases; ++i) {
        const DateTime t = RandomInstant();
        const Extended lat = RandomLatitude(), lon = RandomLongitude();
        r.Ticks.push_back({t, lat, lon, zone, locale});
        ++done;
        if (done < cases) {
          r.Ticks.push_back({t + Second, lat, lon, zone, locale});
          ++done;
        }
      }
      runs_.push_back(std::move(r));
    }
  }

  // Every second of 2024-03-31 (UT), the day the offset of Europe/Berlin
  // changes at 01:00 UT, at three places, in hour-long runs; with fewer
  // cases, the first seconds of each hour.
  void AddWholeDays(long cases) {
    struct Place {
      const char* Name;
      Extended Latitude, Longitude;
      int Zone, Locale;
    } places[] = {
        {"day at 55.03N 1.25W", 55.03L, 1.25L, 1, 1},
        {"day at 78.22N 15.65E", 78.22L, -15.65L, 0, 0},
        {"day at 33.87S 151.21E", -33.87L, -151.21L, 14, 2},
    };
    const int perHour = static_cast<int>(std::min(3600L, cases / (3 * 24)));
    if (perHour <= 0) return;
    const DateTime day = platform::EncodeDate(2024, 3, 31);
    for (const Place& p : places) {
      for (int hour = 0; hour < 24; ++hour)
        Add(p.Name, day + hour / 24.0, perHour, Second, p.Latitude, p.Longitude, p.Zone, p.Locale);
    }
  }

  // The ticks around the edges the kept results must see.
  void AddEdges() {
    const DateTime edgesFrom = platform::EncodeDate(1583, 1, 1);
    // UT day changes: the last and first 30 seconds, at random days and places.
    for (int i = 0; i < 20; ++i) {
      const DateTime midnight = std::floor(RandomInstant()) + 1;
      Add("day change", midnight - 30 * Second, 61, Second, RandomLatitude(), RandomLongitude(), Below(ZoneCount),
          Below(LocaleCount));
    }
    // Lunations: the ticks around each phase instant (a new lunation, and the
    // next new moon passing now), and exactly at it and one bit either side.
    for (int i = 0; i < 20; ++i) {
      const DateTime from = i < 4 ? edgesFrom + i : RandomInstant();
      const PhaseKind kind = static_cast<PhaseKind>(i % 4);
      const DateTime at = NextPhase(kind, from);
      const Extended lat = RandomLatitude(), lon = RandomLongitude();
      const int zone = Below(ZoneCount), locale = Below(LocaleCount);
      Add("phase instant", at - 30 * Second, 61, Second, lat, lon, zone, locale);
      Run exact{"exact phase instant", {}};
      for (DateTime t : {std::nextafter(at, 0.0), at, std::nextafter(at, 1e9), std::nextafter(at, 0.0), at})
        exact.Ticks.push_back({t, lat, lon, zone, locale});
      runs_.push_back(std::move(exact));
    }
    // The searches' probes change lunation where 28 days after (or before)
    // now the lunation estimate crosses a half: the ticks around those.
    for (int i = 0; i < 20; ++i) {
      const DateTime t = RandomInstant();
      const double perLunation = 36525 / 1236.85;
      const double since = t - platform::EncodeDate(2000, 1, 1);
      const double half = (std::floor(since / perLunation) + 0.5) * perLunation + platform::EncodeDate(2000, 1, 1);
      for (double shift : {-28.0, 28.0}) {
        Add("probe lunation change", half + shift - 20 * Second, 41, Second, RandomLatitude(), RandomLongitude(),
            Below(ZoneCount), Below(LocaleCount));
      }
    }
    // The offset in force changing between two ticks: daylight-saving
    // changes of Europe/Berlin, America/New_York, Australia/Lord_Howe (half
    // an hour) and Europe/Moscow's change of rules in 2011 and 2014.
    struct Change {
      int Year, Month, Day;
      double UtHours;
      int Zone;
    } changes[] = {
        {2024, 3, 31, 1, 1},    {2024, 10, 27, 1, 1}, {2024, 11, 3, 6, 2},   {2024, 3, 10, 7, 2}, {2024, 4, 6, 15, 4},
        {2024, 10, 5, 15.5, 4}, {2011, 3, 26, 23, 8}, {2014, 10, 25, 22, 8}, {1970, 4, 26, 7, 2}, {2011, 12, 30, 10, 9},
    };
    for (const Change& c : changes) {
      const DateTime at = platform::EncodeDate(c.Year, c.Month, c.Day) + c.UtHours / 24;
      for (int locale = 0; locale < LocaleCount; ++locale)
        Add("offset change", at - 30 * Second, 61, Second, 52.5L, -13.4L, c.Zone, locale);
    }
    // TZ and the locale changed between ticks of one run, as the tests do
    // to a running update cycle.
    for (int i = 0; i < 10; ++i) {
      Run r{"zone and locale changed between ticks", {}};
      const DateTime t = RandomInstant();
      const Extended lat = RandomLatitude(), lon = RandomLongitude();
      for (int k = 0; k < 60; ++k)
        r.Ticks.push_back({t + k * Second, lat, lon, (k / 3) % ZoneCount, (k / 7) % LocaleCount});
      runs_.push_back(std::move(r));
    }
    // The place changed between ticks of one run.
    for (int i = 0; i < 10; ++i) {
      Run r{"place changed between ticks", {}};
      const DateTime t = RandomInstant();
      const int zone = Below(ZoneCount), locale = Below(LocaleCount);
      Extended lat = RandomLatitude(), lon = RandomLongitude();
      for (int k = 0; k < 40; ++k) {
        if (k % 4 == 0) lat = RandomLatitude();
        if (k % 4 == 2) lon = RandomLongitude();
        r.Ticks.push_back({t + k * Second, lat, lon, zone, locale});
      }
      runs_.push_back(std::move(r));
    }
  }

  std::mt19937_64 random_;
  std::vector<Run> runs_;
};

int Usage() {
  std::fprintf(stderr, "usage: selvara_differential [--count N] [--seed S] [--jobs J]\n");
  return 2;
}

bool ParseNumber(const char* text, long* value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0) return false;
  *value = v;
  return true;
}

int Main(int argc, char** argv) {
  long count = 20000, seed = 1, jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long* target = a == "--count" ? &count : a == "--seed" ? &seed : a == "--jobs" ? &jobs : nullptr;
    if (target == nullptr || i + 1 >= argc || !ParseNumber(argv[++i], target)) return Usage();
  }
  if (jobs < 1) return Usage();
  for (const char* locale : Locales) {
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      std::fprintf(stderr, "selvara_differential: the locale %s is not installed (see scripts/setup)\n", locale);
      return 2;
    }
  }
  for (const char* zone : Zones) {
    if (std::string(zone) != "UTC" && access(("/usr/share/zoneinfo/" + std::string(zone)).c_str(), R_OK) != 0) {
      std::fprintf(stderr, "selvara_differential: the zone %s is not installed (tzdata)\n", zone);
      return 2;
    }
  }

  Plan plan(count, static_cast<std::uint64_t>(seed));
  std::vector<Run>& runs = plan.Runs();
  // The longest runs first, so that the processes end together.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.Ticks.size() > b.Ticks.size(); });

  struct Worker {
    pid_t Pid;
    int Pipe;
  };
  std::vector<Worker> workers;
  std::fflush(stdout);
  for (long w = 0; w < jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      close(fds[0]);
      std::vector<Run> mine;
      for (std::size_t i = static_cast<std::size_t>(w); i < runs.size(); i += static_cast<std::size_t>(jobs))
        mine.push_back(std::move(runs[i]));
      FILE* out = fdopen(fds[1], "w");
      const Counts c = RunAll(mine, out);
      std::fprintf(out, "counts %ld %ld\n", c.Cases, c.Differences);
      std::fclose(out);
      _exit(0);
    }
    close(fds[1]);
    workers.push_back({pid, fds[0]});
  }

  Counts total;
  bool failed = false;
  for (const Worker& w : workers) {
    FILE* in = fdopen(w.Pipe, "r");
    char line[4096];
    bool counted = false;
    while (std::fgets(line, sizeof line, in) != nullptr) {
      long cases = 0, differences = 0;
      if (std::sscanf(line, "counts %ld %ld", &cases, &differences) == 2) {
        total.Cases += cases;
        total.Differences += differences;
        counted = true;
      } else {
        std::fputs(line, stdout);
      }
    }
    std::fclose(in);
    int status = 0;
    waitpid(w.Pid, &status, 0);
    if (!counted || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  std::printf("selvara_differential: %ld cases, %ld differences\n", total.Cases, total.Differences);
  if (failed) {
    std::printf("selvara_differential: a worker process failed\n");
    return 2;
  }
  return total.Differences == 0 ? 0 : 1;
}

}  // namespace
}  // namespace selvara

int main(int argc, char** argv) { return selvara::Main(argc, argv); }
