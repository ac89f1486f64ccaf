// Phase names, icon bands, the age line, the percentage and the change test
// of the status update.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/datetime.h"
#include "report/status.h"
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
  EXPECT_EQ(StatusLines[0], "Gibbous moon 73% ");
  EXPECT_EQ(LastPercent, 73);
  EXPECT_EQ(IconNumber, 13);
  for (int i = 0; i < 13; ++i) EXPECT_FALSE(StatusLines[i].empty()) << i;
  EXPECT_TRUE(StatusLines[13].empty());
  EXPECT_TRUE(StatusLines[14].empty());

  // One second later the percentage is the same: the lines are rebuilt but
  // the icon is not chosen again.
  IconNumber = -1;
  StatusLines[7] = "stale";
  ClockValue += 1.0 / 86400;
  UpdateStatus();
  EXPECT_EQ(IconNumber, -1);
  EXPECT_NE(StatusLines[7], "stale");

  // Two days later it has changed, and the refresh runs again.
  ClockValue += 2;
  UpdateStatus();
  EXPECT_NE(LastPercent, 73);
  EXPECT_EQ(IconNumber, PhaseIconNumber(LastPercent, CurrentPhaseAngle < 180));
}

TEST_F(UpdateStatusTest, WaxingAndWaningHalves) {
  // Five days after the full moon of 2004-12-26 the Moon wanes.
  ClockValue = platform::EncodeDate(2004, 12, 31);
  UpdateStatus();
  EXPECT_GE(CurrentPhaseAngle, 180);
  EXPECT_LT(CurrentPhaseAngle, 360);
  EXPECT_EQ(StatusLines[0].rfind("Waning moon ", 0), 0u) << StatusLines[0];
  EXPECT_GE(IconNumber, 16);
  // The quarters and full moon are those of the lunation begun at the last
  // new moon, here partly before now; the next new moon lies after now.
  EXPECT_EQ(StatusLines[3], "First quarter:       12/18/04 16:40:46");
  EXPECT_EQ(StatusLines[4], "Full moon:          12/26/04 15:07:22");
  EXPECT_EQ(StatusLines[6], "New new moon: 01/10/05 12:03:49");
}

}  // namespace
}  // namespace selvara
