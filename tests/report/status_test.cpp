// Phase names, icon bands, the age line, the percentage and the change test
// of the status update.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <string>

#include "platform/runtime/datetime.h"
#include "report/core/line_texts.h"
#include "report/core/phase_icon.h"
#include "report/core/phase_lines.h"
#include "report/core/rise_set_lines.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"
#include "report/core/universal_time.h"
#include "report/cycle/location.h"
#include "report/cycle/update_status.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

TEST(PhaseName, BandEdgesInBothHalves) {
  const struct {
    std::int32_t Percent;
    const char *Waxing, *Waning;
  } cases[] = {
      {0, "New moon ", "New moon "},           {4, "New moon ", "New moon "},
      {5, "Crescent moon ", "Old moon "},      {45, "Crescent moon ", "Old moon "},
      {46, "First quarter ", "Last quarter "}, {54, "First quarter ", "Last quarter "},
      {55, "Gibbous moon ", "Waning moon "},   {95, "Gibbous moon ", "Waning moon "},
      {96, "Full moon ", "Full moon "},        {100, "Full moon ", "Full moon "},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(PhaseName(c.Percent, true), c.Waxing) << c.Percent;
    EXPECT_STREQ(PhaseName(c.Percent, false), c.Waning) << c.Percent;
  }
}

TEST(PhaseIconNumber, BandEdgesInBothHalves) {
  // {first percent of the band, waxing icon, waning icon}
  const struct {
    std::int32_t From, To, Waxing, Waning;
  } bands[] = {
      {0, 12, 1, 1},    {13, 20, 2, 28},  {21, 26, 3, 27},  {27, 32, 4, 26},  {33, 38, 5, 25},
      {39, 42, 6, 24},  {43, 46, 7, 23},  {47, 52, 8, 22},  {53, 56, 9, 21},  {57, 60, 10, 20},
      {61, 66, 11, 19}, {67, 72, 12, 18}, {73, 78, 13, 17}, {79, 86, 14, 16}, {87, 100, 15, 15},
  };
  for (const auto& b : bands) {
    for (std::int32_t p : {b.From, b.To}) {
      EXPECT_EQ(PhaseIconNumber(p, true), b.Waxing) << p << " waxing";
      EXPECT_EQ(PhaseIconNumber(p, false), b.Waning) << p << " waning";
    }
  }
  // Name bands and icon bands differ: 46 per cent waxing is a first quarter on icon 7.
  EXPECT_STREQ(PhaseName(46, true), "First quarter ");
  EXPECT_EQ(PhaseIconNumber(46, true), 7);
}

TEST(AgeLine, DaysHoursAndMinutesOfTheRoundedMillisecond) {
  const Extended second = 1.0L / 86400;
  const struct {
    Extended Age;
    const char* Text;
  } cases[] = {
      {1.25L, "Age: 1 days, 6 hours, 0 minutes."},
      {0.5L, "Age: 0 days, 12 hours, 0 minutes."},
      {0, "Age: 0 days, 0 hours, 0 minutes."},
      // Within half a millisecond below a whole minute, the minute turns.
      {1 + 10.0L / 1440 - 0.0004L * second, "Age: 1 days, 0 hours, 10 minutes."},
      {1 + 10.0L / 1440 - 0.0006L * second, "Age: 1 days, 0 hours, 9 minutes."},
      // Near a whole day: the days come from the same rounded count.
      {9.99999999999L, "Age: 10 days, 0 hours, 0 minutes."},
      {10 - 0.001L * second, "Age: 9 days, 23 hours, 59 minutes."},
      {29.530588L, "Age: 29 days, 12 hours, 44 minutes."},
  };
  for (const auto& c : cases) EXPECT_EQ(AgeLine(c.Age), c.Text) << static_cast<double>(c.Age);
}

TEST(RoundedPercent, HalvesGoToTheEvenPercentage) {
  EXPECT_EQ(RoundedPercent(0.125L), 12);
  EXPECT_EQ(RoundedPercent(0.375L), 38);
  EXPECT_EQ(RoundedPercent(0.994L), 99);
  EXPECT_EQ(RoundedPercent(0.996L), 100);
  EXPECT_EQ(RoundedPercent(0), 0);
}

// The status update on a fixed clock in universal time.
class UpdateStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock([] { return ClockValue; });
    for (auto& line : StatusLines) line.clear();
    LastPercent = 199;
  }
  void TearDown() override { platform::SetClock(nullptr); }
  static inline DateTime ClockValue = 0;
  selvara::testing::ScopedZone zone_{"UTC"};
  selvara::testing::ScopedLocale locale_{"C.UTF-8"};
};

TEST_F(UpdateStatusTest, FirstUpdateRefreshesAndAnUnchangedPercentageDoesNot) {
  ClockValue = platform::EncodeDate(2004, 12, 21);
  UpdateStatus();
  EXPECT_EQ(StatusLines[LineIndex(StatusLine::Phase)], "Gibbous moon 73% ");
  EXPECT_EQ(LastPercent, 73);
  EXPECT_EQ(IconNumber, 13);
  for (const StatusLineEntry& line : StatusLineTable) EXPECT_FALSE(StatusLines[line.Index].empty()) << line.Index;
  // The room after the written lines stays empty.
  for (int i = UsedStatusLineCount; i < StatusLineCount; ++i) EXPECT_TRUE(StatusLines[i].empty()) << i;

  // One second later the percentage is the same: the lines are rebuilt but
  // the icon is not chosen again.
  IconNumber = -1;
  StatusLines[LineIndex(StatusLine::MoonRise)] = "stale";
  ClockValue += 1.0 / 86400;
  UpdateStatus();
  EXPECT_EQ(IconNumber, -1);
  EXPECT_NE(StatusLines[LineIndex(StatusLine::MoonRise)], "stale");

  // Two days later it has changed, and the refresh runs again.
  ClockValue += 2;
  UpdateStatus();
  EXPECT_NE(LastPercent, 73);
  EXPECT_EQ(IconNumber, PhaseIconNumber(LastPercent, CurrentPhaseAngle < 180));
}

// Whether an update changed a line's text is what tells the tray to bring an
// exported menu up to date: a second within the same minute changes none,
// the next minute the Moon's age, and a line left stale is written anew.
TEST_F(UpdateStatusTest, SaysWhetherALineChanged) {
  ClockValue = platform::EncodeDate(2004, 12, 21) + (10 * 60 + 20.5) / 1440.0;  // 10:20:30
  EXPECT_TRUE(UpdateStatus());                                                  // from empty lines
  ClockValue += 1.0 / 86400;
  EXPECT_FALSE(UpdateStatus());
  const std::string age = StatusLines[LineIndex(StatusLine::Age)];
  ClockValue += 30.0 / 86400;  // 10:21:01
  EXPECT_TRUE(UpdateStatus());
  EXPECT_NE(StatusLines[LineIndex(StatusLine::Age)], age);
  StatusLines[LineIndex(StatusLine::SunSet)] = "stale";
  ClockValue += 1.0 / 86400;
  EXPECT_TRUE(UpdateStatus());
  EXPECT_FALSE(UpdateStatus());
}

TEST_F(UpdateStatusTest, WaxingAndWaningHalves) {
  // Five days after the full moon of 2004-12-26 the Moon wanes.
  ClockValue = platform::EncodeDate(2004, 12, 31);
  UpdateStatus();
  EXPECT_GE(CurrentPhaseAngle, 180);
  EXPECT_LT(CurrentPhaseAngle, 360);
  const std::string& phase = StatusLines[LineIndex(StatusLine::Phase)];
  EXPECT_EQ(phase.rfind("Waning moon ", 0), 0u) << phase;
  EXPECT_GE(IconNumber, 16);
  // The quarters and full moon are those of the lunation begun at the last
  // new moon, here partly before now; the next new moon lies after now.
  EXPECT_EQ(StatusLines[LineIndex(StatusLine::ThisFirstQuarter)], "First quarter:       12/18/04 16:40:46");
  EXPECT_EQ(StatusLines[LineIndex(StatusLine::ThisFullMoon)], "Full moon:          12/26/04 15:07:22");
  EXPECT_EQ(StatusLines[LineIndex(StatusLine::NextNewMoon)], "New new moon: 01/10/05 12:03:49");
}

// An error in the middle of an update goes on to the caller; the lines the
// update had written by then keep their new texts, the others the texts of
// the last update, and the tray is not refreshed. A clock far outside the
// calendar makes the phase instants unreadable (their lines are written
// with an empty date) and the Moon's age raise.
TEST_F(UpdateStatusTest, AnErrorKeepsTheLinesWrittenAndTheRestAsTheyWere) {
  ClockValue = platform::EncodeDate(2004, 12, 21);
  UpdateStatus();
  std::string before[StatusLineCount];
  std::copy(std::begin(StatusLines), std::end(StatusLines), std::begin(before));
  const std::int32_t percent = LastPercent;
  const std::int32_t icon = IconNumber;

  ClockValue = 1e300;
  EXPECT_THROW(UpdateStatus(), std::exception);
  const struct {
    StatusLine Line;
    const char* Text;  // nullptr: as before
  } cases[] = {
      {StatusLine::Phase, nullptr},
      {StatusLine::Age, nullptr},
      {StatusLine::LastNewMoon, "Last new moon: "},
      {StatusLine::ThisFirstQuarter, "First quarter:       "},
      {StatusLine::ThisFullMoon, "Full moon:          "},
      {StatusLine::ThisLastQuarter, "Last quarter:       "},
      {StatusLine::NextNewMoon, "New new moon: "},
      {StatusLine::MoonRise, nullptr},
      {StatusLine::SunSet, nullptr},
  };
  for (const auto& c : cases) {
    const int i = LineIndex(c.Line);
    EXPECT_EQ(StatusLines[i], c.Text ? std::string(c.Text) : before[i]) << i;
  }
  EXPECT_EQ(LastPercent, percent);
  EXPECT_EQ(IconNumber, icon);
}

// Where the zone changed its standard offset in that year, the clock's local
// time plus the offset in force is the true universal time, and the whole
// update shows the report of that instant. The universal times are those of
// Python's zoneinfo (tests/reference/zone_offsets.py).
TEST_F(UpdateStatusTest, NowInZonesThatChangedTheirStandardOffset) {
  const struct {
    const char* Zone;
    DateTime Clock, Universal;
  } cases[] = {
      {"Asia/Amman", platform::EncodeDate(2022, 11, 15) + 15 / 24.0, platform::EncodeDate(2022, 11, 15) + 12 / 24.0},
      {"Europe/Istanbul", platform::EncodeDate(2016, 11, 15) + 12 / 24.0,
       platform::EncodeDate(2016, 11, 15) + 9 / 24.0},
      {"America/Whitehorse", platform::EncodeDate(2020, 12, 15) + 12 / 24.0,
       platform::EncodeDate(2020, 12, 15) + 19 / 24.0},
      {"America/Ciudad_Juarez", platform::EncodeDate(2022, 11, 15) + 12 / 24.0,
       platform::EncodeDate(2022, 11, 15) + 18 / 24.0},
      // The day skipped at the date line: a whole day, not an hour.
      {"Pacific/Apia", platform::EncodeDate(2011, 12, 31) + 12 / 24.0, platform::EncodeDate(2011, 12, 30) + 22 / 24.0},
      {"Europe/Berlin", platform::EncodeDate(2004, 12, 21) + 12 / 24.0, platform::EncodeDate(2004, 12, 21) + 11 / 24.0},
  };
  for (const auto& c : cases) {
    selvara::testing::ScopedZone zone(c.Zone);
    SCOPED_TRACE(c.Zone);
    ClockValue = c.Clock;
    EXPECT_NEAR((CurrentUniversalTime() - c.Universal) * 86400, 0, 0.001);
    UpdateStatus();
    StatusSnapshot expected{};
    ComputeStatus(c.Universal, Location.Latitude, Location.Longitude, &expected);
    for (const StatusLineEntry& line : StatusLineTable)
      EXPECT_EQ(StatusLines[line.Index], expected.Lines[line.Index]) << line.Index;
  }
}

// The rise, transit and set lines show the events of the universal-time day
// the instant lies in, also before 1899-12-30, where DateTime values are
// negative and rounding toward zero would take the next day (or, in the
// day tests, the day before). The instants are those of the reference model,
// tests/reference/reference.py, its entry points called for that day at
// 55.03 N, 1.25 W.
TEST(WriteRiseSetLines, EventsOfTheUniversalDayAlsoBefore1899) {
  selvara::testing::ScopedZone zone("UTC");
  selvara::testing::ScopedLocale locale("C.UTF-8");
  using Events = std::array<DateTime, 6>;  // Moon rise, transit, set; Sun rise, transit, set
  const Events dec29 = {-0.7781246153012313, -0.6188848362406784,  -0.46294414202838635,
                        -0.64529016533431,   -0.49496737968028787, -0.34454293748026144};
  const struct {
    DateTime Now;
    DateTime Day;
    Events Expected;
  } cases[] = {
      {platform::EncodeDate(1899, 12, 29) + 0.5, -1, dec29},
      {-1.0 / 86400, -1, dec29},  // 1899-12-29 23:59:59
      {platform::EncodeDate(1899, 12, 29), -1, dec29},
      {platform::EncodeDate(1700, 3, 1), -72987,
       Events{-72986.45806879262, -72986.12390115818, -72986.82723786926, -72986.71148059827, -72986.48768219062,
              -72986.2631898228}},
      {platform::EncodeDate(2004, 12, 21) + 0.5, 38342,
       Events{38342.5380917342, 38342.84646428628, 38342.115198796695, 38342.35310095461, 38342.502272299374,
              38342.65144337504}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Now);
    std::string lines[StatusLineCount];
    RiseSetEvents events{};
    WriteRiseSetLines(c.Now, 55.03L, 1.25L, lines, &events);
    for (std::size_t i = 0; i < std::size(EventSlotTable); ++i) {
      const EventSlotEntry& slot = EventSlotTable[i];
      const SlotEvent& got = events[slot.Slot];
      ASSERT_TRUE(got.Found) << slot.Name << ": " << lines[LineIndex(slot.Line)];
      EXPECT_GE(got.Instant, c.Day) << slot.Name;
      EXPECT_LT(got.Instant, c.Day + 1) << slot.Name;
      EXPECT_NEAR((got.Instant - c.Expected[i]) * 86400, 0, 0.001) << slot.Name;
    }
  }
  // The text shows the local date of the day: 1700-03-01 (year 00 in the
  // C locale's short date).
  std::string lines[StatusLineCount];
  RiseSetEvents events{};
  WriteRiseSetLines(platform::EncodeDate(1700, 3, 1) + 0.75, 55.03L, 1.25L, lines, &events);
  EXPECT_EQ(lines[LineIndex(StatusLine::SunRise)], "Rise:                   03/01/00 06:55:28");
}

}  // namespace
}  // namespace selvara
