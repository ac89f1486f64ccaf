// The Julian Day conversions and their two cut-offs at the calendar reform.
#include <gtest/gtest.h>

#include "astro/calendar.h"
#include "platform/runtime/datetime.h"

namespace selvara {
namespace {

TEST(DateEncoding, DayNumbersOfTheProlepticGregorianCalendar) {
  EXPECT_EQ(platform::EncodeDate(1582, 10, 14), -115859);
  EXPECT_EQ(platform::EncodeDate(1582, 10, 15), -115858);
  EXPECT_EQ(platform::EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(platform::EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(Date2000(), 36526);
}

TEST(DateTimeToJulian, WorkedValuesAndCutOff) {
  const struct {
    DateTime In;
    Extended Out;
  } cases[] = {
      {36526, 2451544.5L}, {0, 2415018.5L}, {-115859, 0}, {-115858.5, 2299160.0L}, {-200000, 0}, {36526.5, 2451545.0L},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeToJulian(c.In), c.Out) << c.In;
}

TEST(JulianToDateTime, WorkedValuesAndCutOff) {
  const struct {
    Extended In;
    DateTime Out;
  } cases[] = {
      {2451545.0L, 36526.5}, {2299160.5L, -115858}, {2299160.0L, 0}, {2415018.5L, 0}, {1e6L, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(JulianToDateTime(c.In), c.Out) << static_cast<double>(c.In);
  // 2299160.0 is what DateTimeToJulian gives for -115858.5, yet it lies
  // before the second cut-off.
  EXPECT_EQ(JulianToDateTime(DateTimeToJulian(-115858.5)), 0);
}

// Example 7.a: 1957 October 4.81 is JD 2436116.31; Example 7.c, the way back.
TEST(JulianDay, Examples7aAnd7c) {
  const DateTime instant = platform::EncodeDate(1957, 10, 4) + 0.81;
  EXPECT_NEAR(static_cast<double>(DateTimeToJulian(instant)), 2436116.31, 1e-9);
  EXPECT_NEAR(JulianToDateTime(2436116.31L), instant, 1e-9);
}

TEST(JulianToDateTime, RoundTripsInstantsOfThePresentEra) {
  for (DateTime t : {36526.123456789, 45292.75, 46000.0 / 3, 73050.999988426})
    EXPECT_EQ(JulianToDateTime(DateTimeToJulian(t)), t);
}

}  // namespace
}  // namespace selvara
