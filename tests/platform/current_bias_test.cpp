// The offset in force now, alone, against the sum GetTimeZoneInformation's
// record gives, in real zones (daylight saving, half-hour and odd offsets,
// changes of standard offset, a zone that left daylight saving, local mean
// time) at clock instants around their changes and at random, and where
// the query fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/runtime/datetime.h"
#include "platform/runtime/timezone.h"
#include "tests/platform/environment.h"

namespace platform {
namespace {

// What UtcBiasMinutes made of the record before: Bias plus the bias of the
// time that holds.
LONG BiasFromRecord() {
  TIME_ZONE_INFORMATION info{};
  switch (GetTimeZoneInformation(&info)) {
    case TIME_ZONE_ID_STANDARD: return info.Bias + info.StandardBias;
    case TIME_ZONE_ID_DAYLIGHT: return info.Bias + info.DaylightBias;
    case TIME_ZONE_ID_UNKNOWN: return info.Bias;
    default: return 0;
  }
}

TEST(GetCurrentTimeZoneBias, TheSumOfTheRecordInEveryZoneAndAtEveryInstant) {
  const char* zones[] = {"UTC",
                         "Europe/Berlin",
                         "America/New_York",
                         "Australia/Lord_Howe",
                         "Asia/Kolkata",
                         "Pacific/Apia",
                         "Europe/Moscow",
                         "Africa/Casablanca",
                         "Europe/Dublin",
                         "Antarctica/Troll",
                         "America/St_Johns",
                         "Asia/Tokyo",
                         "America/Sao_Paulo",
                         "No/Such_Zone"};
  std::vector<DateTime> clocks = {EncodeDate(1850, 6, 1),
                                  EncodeDate(1916, 5, 1),
                                  EncodeDate(1970, 1, 1),
                                  EncodeDate(2011, 3, 27) + 0.08,
                                  EncodeDate(2011, 12, 30) + 0.5,
                                  EncodeDate(2024, 3, 31) + 2.5 / 24,
                                  EncodeDate(2024, 10, 27) + 2.5 / 24,
                                  EncodeDate(2024, 11, 3) + 1.5 / 24,
                                  EncodeDate(2038, 1, 19) + 0.2,
                                  EncodeDate(2100, 7, 1),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  1e9};
  std::mt19937_64 random(3);
  for (int i = 0; i < 40; ++i) clocks.push_back(std::uniform_real_distribution<double>(-10000, 80000)(random));
  for (const char* zone : zones) {
    selvara::testing::ScopedZone scoped(zone);
    for (DateTime clock : clocks) {
      selvara::testing::ScopedClock at(clock);
      EXPECT_EQ(GetCurrentTimeZoneBias(), BiasFromRecord()) << zone << " at " << clock;
    }
  }
}

}  // namespace
}  // namespace platform
