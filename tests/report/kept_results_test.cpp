// The fast report through one KeptResults against the reference report, over
// the changes between ticks that the kept entries must see through: the
// zone, the locale, the place, the UT day, the lunation, and an update
// stopped by an error. tests/differential checks the same over a million
// random ticks; these are the cases a wrong rule of validity fails at once.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "astro/phases.h"
#include "platform/runtime/datetime.h"
#include "report/core/kept_results.h"
#include "report/core/line_texts.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

constexpr double Second = 1.0 / 86400;

struct Tick {
  DateTime Now;
  Extended Latitude, Longitude;
  const char* Zone;
  const char* Locale;
};

struct Outcome {
  StatusSnapshot Snapshot;
  std::string Error;
};

template <typename Compute>
Outcome Report(const StatusSnapshot& before, Compute compute) {
  Outcome o;
  std::copy(std::begin(before.Lines), std::end(before.Lines), std::begin(o.Snapshot.Lines));
  o.Snapshot.Icon = before.Icon;
  try {
    compute(&o.Snapshot);
  } catch (const std::exception& e) {
    o.Error = e.what();
  }
  return o;
}

// Runs the ticks in order through one KeptResults and expects every tick's
// report to equal the reference one: lines, icon, error, the numbers and the
// instants bit for bit. Returns the reference reports.
std::vector<Outcome> ExpectSameTicks(const std::vector<Tick>& ticks) {
  KeptResults kept;
  StatusSnapshot before{};
  for (int i = 0; i < StatusLineCount; ++i) before.Lines[i] = "before " + std::to_string(i);
  std::vector<Outcome> reference;
  for (std::size_t n = 0; n < ticks.size(); ++n) {
    const Tick& t = ticks[n];
    SCOPED_TRACE("tick " + std::to_string(n) + " at " + std::to_string(t.Now) + " in " + t.Zone + ", " + t.Locale);
    selvara::testing::ScopedZone zone(t.Zone);
    selvara::testing::ScopedLocale locale(t.Locale);
    EXPECT_TRUE(locale.available());
    const Outcome w = Report(before, [&](StatusSnapshot* s) { ComputeStatus(t.Now, t.Latitude, t.Longitude, s); });
    const Outcome f =
        Report(before, [&](StatusSnapshot* s) { ComputeStatusFast(t.Now, t.Latitude, t.Longitude, s, &kept); });
    EXPECT_EQ(f.Error, w.Error);
    for (int i = 0; i < StatusLineCount; ++i) EXPECT_EQ(f.Snapshot.Lines[i], w.Snapshot.Lines[i]) << "line " << i;
    EXPECT_EQ(f.Snapshot.Icon, w.Snapshot.Icon);
    if (w.Error.empty()) {
      const PhaseReport& a = w.Snapshot.Phase;
      const PhaseReport& b = f.Snapshot.Phase;
      EXPECT_EQ(b.Percent, a.Percent);
      for (const PhaseInstantLine& p : PhaseInstantLines)
        EXPECT_EQ(std::memcmp(&(a.*p.Instant), &(b.*p.Instant), sizeof(DateTime)), 0) << p.Name;
      EXPECT_EQ(std::memcmp(&a.Age, &b.Age, 10), 0);
      EXPECT_EQ(std::memcmp(&a.PhaseAngle, &b.PhaseAngle, 10), 0);
      for (const EventSlotEntry& slot : EventSlotTable) {
        const SlotEvent& fe = f.Snapshot.Events[slot.Slot];
        const SlotEvent& we = w.Snapshot.Events[slot.Slot];
        EXPECT_EQ(fe.Found, we.Found) << slot.Name;
        EXPECT_EQ(std::memcmp(&fe.Instant, &we.Instant, sizeof(DateTime)), 0) << slot.Name;
      }
    }
    before = w.Snapshot;
    reference.push_back(w);
  }
  return reference;
}

const DateTime Noon = platform::EncodeDate(2024, 6, 20) + 0.5;

TEST(KeptResults, TheTextsFollowAZoneChangedBetweenTicks) {
  // The kept events are instants in UT; their texts must be made again in
  // the zone in force at the tick.
  const auto w = ExpectSameTicks({
      {Noon, 52.5L, -13.4L, "Europe/Berlin", "de_DE.UTF-8"},
      {Noon + Second, 52.5L, -13.4L, "Asia/Tokyo", "de_DE.UTF-8"},
      {Noon + 2 * Second, 52.5L, -13.4L, "America/New_York", "en_US.UTF-8"},
      {Noon + 3 * Second, 52.5L, -13.4L, "Europe/Berlin", "C.UTF-8"},
  });
  EXPECT_NE(w[0].Snapshot.Lines[LineIndex(StatusLine::SunRise)], w[1].Snapshot.Lines[LineIndex(StatusLine::SunRise)]);
  EXPECT_NE(w[1].Snapshot.Lines[LineIndex(StatusLine::LastNewMoon)],
            w[2].Snapshot.Lines[LineIndex(StatusLine::LastNewMoon)]);
}

TEST(KeptResults, TheTextsFollowTheTimeLocaleChangedAlone) {
  // The patterns of en_US (a 12-hour clock, "%I:%M:%S %p") kept while the C
  // library's LC_TIME alone turns German, which has no AM and PM: the same
  // local instants get other texts.
  selvara::testing::ScopedZone zone("UTC");
  selvara::testing::ScopedLocale english("en_US.UTF-8");
  ASSERT_TRUE(english.available());
  KeptResults kept;
  std::string before;
  for (const char* timeLocale : {"en_US.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_TIME, timeLocale), nullptr);
    StatusSnapshot reference{}, fast{};
    ComputeStatus(Noon, 55.03L, 1.25L, &reference);
    ComputeStatusFast(Noon, 55.03L, 1.25L, &fast, &kept);
    for (int i = 0; i < StatusLineCount; ++i)
      EXPECT_EQ(fast.Lines[i], reference.Lines[i]) << timeLocale << " line " << i;
    EXPECT_NE(reference.Lines[LineIndex(StatusLine::SunSet)], before) << timeLocale;
    before = reference.Lines[LineIndex(StatusLine::SunSet)];
  }
}

TEST(KeptResults, TheEventsFollowAPlaceChangedBetweenTicks) {
  // Within one UT day, the place alone changes, by a whole place, by the
  // last bit of the longitude, and from 0 to -0.
  const Extended lon = 1.25L;
  const auto w = ExpectSameTicks({
      {Noon, 55.03L, lon, "UTC", "C.UTF-8"},
      {Noon + Second, -33.87L, -151.21L, "UTC", "C.UTF-8"},
      {Noon + 2 * Second, 55.03L, lon, "UTC", "C.UTF-8"},
      {Noon + 3 * Second, 55.03L, std::nextafter(lon, Extended{2}), "UTC", "C.UTF-8"},
      {Noon + 4 * Second, 0.0L, 0.0L, "UTC", "C.UTF-8"},
      {Noon + 5 * Second, -0.0L, -0.0L, "UTC", "C.UTF-8"},
  });
  EXPECT_NE(w[0].Snapshot.Lines[LineIndex(StatusLine::MoonRise)], w[1].Snapshot.Lines[LineIndex(StatusLine::MoonRise)]);
}

TEST(KeptResults, ADayWithoutEventsAndTheDaysAroundIt) {
  // 78.2 N: the Sun's block fails ("---") on the days of polar night and
  // not before them; the kept failure belongs to its day and place only.
  const DateTime october = platform::EncodeDate(2024, 10, 24) + 23.0 / 24;
  std::vector<Tick> ticks;
  for (int day = 0; day < 6; ++day) {
    ticks.push_back({october + day, 78.22L, -15.65L, "UTC", "C.UTF-8"});
    ticks.push_back({october + day + 2 * 3600 * Second, 78.22L, -15.65L, "UTC", "C.UTF-8"});
  }
  ticks.push_back({october + 2 * 3600 * Second, 40, -15.65L, "UTC", "C.UTF-8"});
  const auto w = ExpectSameTicks(ticks);
  int without = 0, with = 0;
  for (const Outcome& o : w) (o.Snapshot.Lines[LineIndex(StatusLine::SunTransit)] == "Transit: ---" ? without : with)++;
  EXPECT_GT(without, 0);
  EXPECT_GT(with, 0);
}

TEST(KeptResults, AcrossADayChangeAndALunationChange) {
  const DateTime midnight = platform::EncodeDate(2024, 3, 10);
  const DateTime newMoon = NextPhase(NewMoon, midnight + 1);
  std::vector<Tick> ticks;
  for (int s = -3; s <= 3; ++s)
    ticks.push_back({midnight + s * Second, -33.87L, -151.21L, "Australia/Sydney", "en_US.UTF-8"});
  for (DateTime t :
       {newMoon - Second, std::nextafter(newMoon, 0.0), newMoon, std::nextafter(newMoon, 1e9), newMoon + Second})
    ticks.push_back({t, -33.87L, -151.21L, "Australia/Sydney", "en_US.UTF-8"});
  const auto w = ExpectSameTicks(ticks);
  EXPECT_NE(w.front().Snapshot.Lines[LineIndex(StatusLine::SunRise)],
            w[6].Snapshot.Lines[LineIndex(StatusLine::SunRise)]);
  EXPECT_NE(w[7].Snapshot.Lines[LineIndex(StatusLine::LastNewMoon)],
            w.back().Snapshot.Lines[LineIndex(StatusLine::LastNewMoon)]);
}

TEST(KeptResults, AnUpdateStoppedByAnErrorLeavesTheSameLinesAndTheNextTickIsRight) {
  // A NaN instant stops the report in its first phase search; a latitude of
  // 1e30 degrees fails every rise, transit and set computation ("---").
  const Extended nan = std::numeric_limits<double>::quiet_NaN();
  const auto w = ExpectSameTicks({
      {Noon, 55.03L, 1.25L, "UTC", "C.UTF-8"},
      {static_cast<DateTime>(nan), 55.03L, 1.25L, "UTC", "C.UTF-8"},
      {Noon + Second, 55.03L, 1.25L, "UTC", "C.UTF-8"},
      {Noon + Second, 1e30L, 1.25L, "UTC", "C.UTF-8"},
      {Noon + Second, 55.03L, 1.25L, "UTC", "C.UTF-8"},
  });
  EXPECT_FALSE(w[1].Error.empty());
  EXPECT_EQ(w[3].Snapshot.Lines[LineIndex(StatusLine::MoonRise)], "Rise: ---");
  EXPECT_EQ(w[3].Snapshot.Lines[LineIndex(StatusLine::SunSet)], "Set: ---");
  EXPECT_NE(w[4].Snapshot.Lines[LineIndex(StatusLine::MoonRise)], "Rise: ---");
}

}  // namespace
}  // namespace selvara
