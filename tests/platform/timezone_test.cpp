// The run-time's time-zone information: the rules in force at the clock's
// time, read through the system's time-zone database.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/runtime/datetime.h"
#include "platform/runtime/timezone.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

using platform::DateTime;
using selvara::testing::ScopedClock;
using selvara::testing::ScopedZone;

DateTime Utc(int y, int mo, int d, int h, int mi, double s) {
  return platform::EncodeDate(y, mo, d) + ((h * 60 + mi) * 60 + s) / 86400.0;
}

std::string Narrow(const platform::WCHAR* w) {
  std::string s;
  for (; *w != 0; ++w) s += static_cast<char>(*w);
  return s;
}

// A local clock time, as the run-time's clock gives it.
DateTime Local(int y, int mo, int d, int h, int mi) { return Utc(y, mo, d, h, mi, 0); }

// Whether the rules in force have daylight saving at all: not once a zone has
// left it for good, although its last summer lies in the same year; again in a
// standard period that ends in a summer of the new rules. The dates are the
// changes that began and will end the current period, each as the local time
// of the second before it, as zdump -v prints it.
TEST(GetTimeZoneInformation, DaylightSavingOfTheRulesInForce) {
  const struct {
    const char* Zone;
    DateTime Clock;
    platform::DWORD Id;
    std::int32_t Bias, DaylightBias;
    const char *StandardName, *DaylightName;
    DateTime StandardDate, DaylightDate;  // local, 0 for none
  } cases[] = {
      {"Asia/Amman", Local(2022, 11, 15, 15, 0), platform::TIME_ZONE_ID_UNKNOWN, -180, 0, "+03", "", 0, 0},
      {"Asia/Damascus", Local(2022, 11, 15, 15, 0), platform::TIME_ZONE_ID_UNKNOWN, -180, 0, "+03", "", 0, 0},
      {"Europe/Istanbul", Local(2016, 11, 15, 12, 0), platform::TIME_ZONE_ID_UNKNOWN, -180, 0, "+03", "", 0, 0},
      {"America/Whitehorse", Local(2020, 12, 15, 12, 0), platform::TIME_ZONE_ID_UNKNOWN, 420, 0, "MST", "", 0, 0},
      {"America/Ciudad_Juarez", Local(2022, 11, 15, 12, 0), platform::TIME_ZONE_ID_UNKNOWN, 360, 0, "CST", "", 0, 0},
      {"America/Ciudad_Juarez", Local(2022, 12, 15, 12, 0), platform::TIME_ZONE_ID_STANDARD, 420, -60, "MST", "MDT",
       Utc(2022, 10, 30, 1, 59, 59), Utc(2023, 3, 12, 1, 59, 59)},
      {"Asia/Amman", Local(2022, 7, 15, 15, 0), platform::TIME_ZONE_ID_DAYLIGHT, -120, -60, "EET", "EEST",
       Utc(2022, 10, 28, 0, 59, 59), Utc(2022, 2, 24, 23, 59, 59)},
      {"Pacific/Apia", Local(2011, 12, 31, 12, 0), platform::TIME_ZONE_ID_DAYLIGHT, -780, -60, "+13", "+14",
       Utc(2012, 4, 1, 3, 59, 59), Utc(2011, 9, 24, 2, 59, 59)},
      {"Europe/Berlin", Local(2024, 6, 21, 12, 0), platform::TIME_ZONE_ID_DAYLIGHT, -60, -60, "CET", "CEST",
       Utc(2024, 10, 27, 2, 59, 59), Utc(2024, 3, 31, 1, 59, 59)},
      {"Asia/Tokyo", Local(2024, 6, 21, 12, 0), platform::TIME_ZONE_ID_UNKNOWN, -540, 0, "JST", "", 0, 0},
  };
  for (const auto& c : cases) {
    ScopedZone zone(c.Zone);
    ScopedClock clock(c.Clock);
    SCOPED_TRACE(std::string(c.Zone) + " at local " + platform::DateTimeToString(c.Clock));
    platform::TIME_ZONE_INFORMATION info{};
    EXPECT_EQ(platform::GetTimeZoneInformation(&info), c.Id);
    EXPECT_EQ(info.Bias, c.Bias);
    EXPECT_EQ(info.StandardBias, 0);
    EXPECT_EQ(info.DaylightBias, c.DaylightBias);
    EXPECT_EQ(Narrow(info.StandardName), c.StandardName);
    EXPECT_EQ(Narrow(info.DaylightName), c.DaylightName);
    const auto date = [](const platform::SYSTEMTIME& st) {
      return st.wMonth == 0 ? 0 : platform::SystemTimeToDateTime(st);
    };
    EXPECT_EQ(platform::DateTimeToString(date(info.StandardDate)), platform::DateTimeToString(c.StandardDate));
    EXPECT_EQ(platform::DateTimeToString(date(info.DaylightDate)), platform::DateTimeToString(c.DaylightDate));
  }
}

TEST(GetTimeZoneInformation, AClockThatIsNotANumberFails) {
  ScopedZone zone("Europe/Berlin");
  ScopedClock clock(std::numeric_limits<double>::quiet_NaN());
  platform::TIME_ZONE_INFORMATION info{};
  EXPECT_EQ(platform::GetTimeZoneInformation(&info), platform::TIME_ZONE_ID_INVALID);
}

}  // namespace
}  // namespace selvara
