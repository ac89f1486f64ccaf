// The machine's offset from universal time and the local date-time text,
// through the system's time-zone database and locale data.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "astro/local_time.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/timezone.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

using selvara::testing::ScopedClock;
using selvara::testing::ScopedLocale;
using selvara::testing::ScopedZone;

// The time of day is summed in seconds and added as a fraction of a day: 1:30:02.93 becomes
// 5402.93 / 86400. Adding it moves forward in time because the dates used here lie after day 0 of
// the count. No zone is applied, so Local can share the arithmetic.
DateTime Utc(int y, int mo, int d, int h, int mi, double s) {
  return platform::EncodeDate(y, mo, d) + ((h * 60 + mi) * 60 + s) / 86400.0;
}

// Each wide character is cut down to one char, which is right only for ASCII. That covers the zone
// abbreviations compared here, such as "CEST" or "+03". The text must end in a zero character,
// since nothing else stops the loop.
std::string Narrow(const platform::WCHAR* w) {
  std::string s;
  for (; *w != 0; ++w) s += static_cast<char>(*w);
  return s;
}

// A local clock time, as the run-time's clock gives it.
DateTime Local(int y, int mo, int d, int h, int mi) { return Utc(y, mo, d, h, mi, 0); }

// The offset of the rules in force at the clock's time, in zones that changed
// their standard offset (before and after each change), in ordinary zones, and
// on the days of a change in both hemispheres, where a skipped local time is
// read with the offset in force before the change and a repeated one is the
// earlier instant. Now (the clock's local time plus UtcBiasMinutes / 1440)
// must be the universal time of that local time. The universal times, the
// standard offsets in force and the abbreviations were computed with Python's
// zoneinfo by tests/reference/zone_offsets.py.
TEST(UtcBiasMinutes, RulesInForceAtTheClocksTime) {
  // StandardBias is universal time minus local standard time in minutes, so zones west of
  // Greenwich are positive. Daylight time takes another 60 off: Whitehorse on 2020-06-15 has 480 -
  // 60 = 420, and local 12:00 is 19:00 universal. Apia crosses the date line at the end of 2011,
  // so its bias jumps from 660 to -780, and local noon on the 31st falls on the 30th in universal
  // time.
  const struct {
    const char* Zone;
    DateTime Clock;
    DateTime Universal;
    std::int32_t StandardBias;
    bool Daylight;
    const char* Name;
  } cases[] = {
      // tz database 2025b
      {"America/Whitehorse", Local(2020, 1, 15, 12, 0), Utc(2020, 1, 15, 20, 0, 0), 480, false, "PST"},
      {"America/Whitehorse", Local(2020, 6, 15, 12, 0), Utc(2020, 6, 15, 19, 0, 0), 480, true, "PDT"},
      {"America/Whitehorse", Local(2020, 10, 31, 23, 30), Utc(2020, 11, 1, 6, 30, 0), 480, true, "PDT"},
      {"America/Whitehorse", Local(2020, 11, 1, 0, 30), Utc(2020, 11, 1, 7, 30, 0), 420, false, "MST"},
      {"America/Whitehorse", Local(2020, 12, 15, 12, 0), Utc(2020, 12, 15, 19, 0, 0), 420, false, "MST"},
      {"America/Dawson", Local(2020, 6, 15, 12, 0), Utc(2020, 6, 15, 19, 0, 0), 480, true, "PDT"},
      {"America/Dawson", Local(2020, 12, 15, 12, 0), Utc(2020, 12, 15, 19, 0, 0), 420, false, "MST"},
      {"Asia/Amman", Local(2022, 1, 15, 15, 0), Utc(2022, 1, 15, 13, 0, 0), -120, false, "EET"},
      {"Asia/Amman", Local(2022, 7, 15, 15, 0), Utc(2022, 7, 15, 12, 0, 0), -120, true, "EEST"},
      {"Asia/Amman", Local(2022, 11, 15, 15, 0), Utc(2022, 11, 15, 12, 0, 0), -180, false, "+03"},
      {"Asia/Damascus", Local(2022, 7, 15, 15, 0), Utc(2022, 7, 15, 12, 0, 0), -120, true, "EEST"},
      {"Asia/Damascus", Local(2022, 11, 15, 15, 0), Utc(2022, 11, 15, 12, 0, 0), -180, false, "+03"},
      {"Europe/Istanbul", Local(2016, 1, 15, 12, 0), Utc(2016, 1, 15, 10, 0, 0), -120, false, "EET"},
      {"Europe/Istanbul", Local(2016, 7, 15, 12, 0), Utc(2016, 7, 15, 9, 0, 0), -120, true, "EEST"},
      {"Europe/Istanbul", Local(2016, 11, 15, 12, 0), Utc(2016, 11, 15, 9, 0, 0), -180, false, "+03"},
      {"America/Ciudad_Juarez", Local(2022, 7, 15, 12, 0), Utc(2022, 7, 15, 18, 0, 0), 420, true, "MDT"},
      {"America/Ciudad_Juarez", Local(2022, 11, 15, 12, 0), Utc(2022, 11, 15, 18, 0, 0), 360, false, "CST"},
      {"America/Ciudad_Juarez", Local(2022, 12, 15, 12, 0), Utc(2022, 12, 15, 19, 0, 0), 420, false, "MST"},
      {"America/Ciudad_Juarez", Local(2023, 7, 15, 12, 0), Utc(2023, 7, 15, 18, 0, 0), 420, true, "MDT"},
      {"Pacific/Apia", Local(2011, 6, 15, 12, 0), Utc(2011, 6, 15, 23, 0, 0), 660, false, "-11"},
      {"Pacific/Apia", Local(2011, 12, 29, 12, 0), Utc(2011, 12, 29, 22, 0, 0), 660, true, "-10"},
      {"Pacific/Apia", Local(2011, 12, 31, 12, 0), Utc(2011, 12, 30, 22, 0, 0), -780, true, "+14"},
      {"Pacific/Apia", Local(2012, 6, 15, 12, 0), Utc(2012, 6, 14, 23, 0, 0), -780, false, "+13"},
      {"Europe/Berlin", Local(2004, 12, 21, 12, 0), Utc(2004, 12, 21, 11, 0, 0), -60, false, "CET"},
      {"Europe/Berlin", Local(2004, 6, 21, 12, 0), Utc(2004, 6, 21, 10, 0, 0), -60, true, "CEST"},
      {"America/New_York", Local(2004, 12, 21, 12, 0), Utc(2004, 12, 21, 17, 0, 0), 300, false, "EST"},
      {"America/New_York", Local(2004, 7, 4, 12, 0), Utc(2004, 7, 4, 16, 0, 0), 300, true, "EDT"},
      {"Asia/Kolkata", Local(2004, 12, 21, 12, 0), Utc(2004, 12, 21, 6, 30, 0), -330, false, "IST"},
      {"Australia/Sydney", Local(2024, 1, 15, 12, 0), Utc(2024, 1, 15, 1, 0, 0), -600, true, "AEDT"},
      {"Australia/Sydney", Local(2024, 7, 15, 12, 0), Utc(2024, 7, 15, 2, 0, 0), -600, false, "AEST"},
      {"Europe/London", Local(2004, 12, 21, 12, 0), Utc(2004, 12, 21, 12, 0, 0), 0, false, "GMT"},
      {"Europe/London", Local(2004, 6, 21, 12, 0), Utc(2004, 6, 21, 11, 0, 0), 0, true, "BST"},
      {"Europe/Berlin", Local(2024, 3, 31, 1, 30), Utc(2024, 3, 31, 0, 30, 0), -60, false, "CET"},
      {"Europe/Berlin", Local(2024, 3, 31, 2, 30), Utc(2024, 3, 31, 1, 30, 0), -60, false, "CET"},
      {"Europe/Berlin", Local(2024, 3, 31, 3, 30), Utc(2024, 3, 31, 1, 30, 0), -60, true, "CEST"},
      {"Europe/Berlin", Local(2024, 10, 27, 1, 30), Utc(2024, 10, 26, 23, 30, 0), -60, true, "CEST"},
      {"Europe/Berlin", Local(2024, 10, 27, 2, 30), Utc(2024, 10, 27, 0, 30, 0), -60, true, "CEST"},
      {"Europe/Berlin", Local(2024, 10, 27, 3, 30), Utc(2024, 10, 27, 2, 30, 0), -60, false, "CET"},
      {"America/New_York", Local(2024, 3, 10, 2, 30), Utc(2024, 3, 10, 7, 30, 0), 300, false, "EST"},
      {"America/New_York", Local(2024, 11, 3, 1, 30), Utc(2024, 11, 3, 5, 30, 0), 300, true, "EDT"},
      {"Australia/Sydney", Local(2024, 4, 7, 1, 30), Utc(2024, 4, 6, 14, 30, 0), -600, true, "AEDT"},
      {"Australia/Sydney", Local(2024, 4, 7, 2, 30), Utc(2024, 4, 6, 15, 30, 0), -600, true, "AEDT"},
      {"Australia/Sydney", Local(2024, 4, 7, 3, 30), Utc(2024, 4, 6, 17, 30, 0), -600, false, "AEST"},
      {"Australia/Sydney", Local(2024, 10, 6, 1, 30), Utc(2024, 10, 5, 15, 30, 0), -600, false, "AEST"},
      {"Australia/Sydney", Local(2024, 10, 6, 2, 30), Utc(2024, 10, 5, 16, 30, 0), -600, false, "AEST"},
      {"Australia/Sydney", Local(2024, 10, 6, 3, 30), Utc(2024, 10, 5, 16, 30, 0), -600, true, "AEDT"},
  };
  // Zone and clock must both be in place before the query, because the rules in force depend on
  // the clock's local time as well as on the zone. The same zone recurs with different clocks, and
  // an answer kept from an earlier row would fail here.
  for (const auto& c : cases) {
    ScopedZone zone(c.Zone);
    ScopedClock clock(c.Clock);
    SCOPED_TRACE(std::string(c.Zone) + " at local " + platform::DateTimeToString(c.Clock));
    platform::TIME_ZONE_INFORMATION info{};
    const platform::DWORD id = platform::GetTimeZoneInformation(&info);
    // The assertion stops the test here, since after a failed query the fields of info would say
    // nothing about the zone.
    ASSERT_NE(id, platform::TIME_ZONE_ID_INVALID);
    EXPECT_EQ(id == platform::TIME_ZONE_ID_DAYLIGHT, c.Daylight);
    // Bias holds the standard offset alone, also while daylight time is in force; the returned id
    // tells the two states apart. Whitehorse therefore keeps 480 from January to October 2020 and
    // changes to 420 only with its new standard time.
    EXPECT_EQ(info.Bias, c.StandardBias);
    EXPECT_EQ(Narrow(id == platform::TIME_ZONE_ID_DAYLIGHT ? info.DaylightName : info.StandardName), c.Name);
    // Unlike info.Bias, UtcBiasMinutes has to include the daylight part, or the summer rows would
    // be an hour off. Dividing by 1440.0 keeps the fraction of a day that an integer division
    // would drop.
    const DateTime now = platform::Now() + UtcBiasMinutes() / 1440.0;
    // The difference is scaled from days to seconds, so the tolerance is one millisecond. A double
    // near day 44000 resolves less than a microsecond, so rounding stays far below that, while an
    // offset wrong by a single minute shows as 60.
    EXPECT_NEAR((now - c.Universal) * 86400, 0, 0.001) << platform::DateTimeToString(now);
  }
}

// A failed zone query (the clock is not a number) gives an offset of 0.
TEST(UtcBiasMinutes, AFailedZoneQueryGivesZero) {
  // Berlin is chosen because its real offset is -60 or -120, so a result of 0 can only come from
  // the failed query.
  ScopedZone zone("Europe/Berlin");
  ScopedClock clock(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(UtcBiasMinutes(), 0);
}

TEST(UtcBiasMinutesAt, OffsetInForceAtTheInstant) {
  // Bias is the whole offset here, daylight time included, so Berlin is -60 in winter and -120 in
  // summer. At is universal time, which has no skipped or repeated hours, so each row has a single
  // answer. The sign in Etc/GMT-10 is inverted by convention: that zone is ten hours ahead of
  // universal time, hence -600.
  const struct {
    const char* Zone;
    DateTime At;
    std::int32_t Bias;
  } cases[] = {
      {"Europe/Berlin", Utc(2004, 12, 21, 12, 0, 0), -60},
      {"Europe/Berlin", Utc(2004, 6, 21, 12, 0, 0), -120},
      // Summer time begins at 01:00 UT on the last Sunday of March.
      {"Europe/Berlin", Utc(2024, 3, 31, 0, 59, 59), -60},
      {"Europe/Berlin", Utc(2024, 3, 31, 1, 0, 0), -120},
      {"America/New_York", Utc(2004, 12, 21, 12, 0, 0), 300},
      {"America/New_York", Utc(2004, 7, 4, 12, 0, 0), 240},
      {"Asia/Tokyo", Utc(2004, 7, 4, 12, 0, 0), -540},
      {"Asia/Kolkata", Utc(2004, 12, 21, 12, 0, 0), -330},
      {"UTC", Utc(2004, 7, 4, 12, 0, 0), 0},
      {"Etc/GMT-10", Utc(2004, 7, 4, 12, 0, 0), -600},
      {"Europe/London", Utc(2004, 12, 21, 12, 0, 0), 0},
      {"Europe/London", Utc(2004, 6, 21, 12, 0, 0), -60},
  };
  // No clock is set: the result must follow from the instant passed in, whatever the season when
  // the test runs.
  for (const auto& c : cases) {
    ScopedZone zone(c.Zone);
    EXPECT_EQ(UtcBiasMinutesAt(c.At), c.Bias) << c.Zone << " at " << c.At;
  }
}

TEST(UtcBiasMinutes, RealOffsetAlsoWithoutDaylightSaving) {
  // These zones keep one offset all year, so the machine's own clock can be used.
  // TIME_ZONE_ID_UNKNOWN means that the zone has no daylight saving, not that the query failed,
  // and Bias must still be valid. An offset of 0 for that id would pass for UTC only.
  const struct {
    const char* Zone;
    platform::DWORD Id;
    std::int32_t Bias;
  } cases[] = {
      {"Asia/Tokyo", platform::TIME_ZONE_ID_UNKNOWN, -540},
      {"Asia/Kolkata", platform::TIME_ZONE_ID_UNKNOWN, -330},
      {"UTC", platform::TIME_ZONE_ID_UNKNOWN, 0},
      {"Etc/GMT-10", platform::TIME_ZONE_ID_UNKNOWN, -600},
  };
  for (const auto& c : cases) {
    ScopedZone zone(c.Zone);
    platform::TIME_ZONE_INFORMATION info{};
    EXPECT_EQ(platform::GetTimeZoneInformation(&info), c.Id) << c.Zone;
    EXPECT_EQ(info.Bias, c.Bias) << c.Zone;
    EXPECT_EQ(UtcBiasMinutes(), c.Bias) << c.Zone;
  }
}

TEST(UtcBiasMinutes, ZonesWithDaylightSavingReportTheirState) {
  // Bias is the standard offset and DaylightBias the correction added to it in summer, so both
  // zones have -60 there although their standard offsets differ in sign.
  const struct {
    const char* Zone;
    std::int32_t Bias, DaylightBias;
    const char *StandardName, *DaylightName;
  } cases[] = {
      {"Europe/Berlin", -60, -60, "CET", "CEST"},
      {"America/New_York", 300, -60, "EST", "EDT"},
  };
  for (const auto& c : cases) {
    ScopedZone zone(c.Zone);
    platform::TIME_ZONE_INFORMATION info{};
    const platform::DWORD id = platform::GetTimeZoneInformation(&info);
    // The test runs on the real clock, so either state is right, depending on the date.
    // TIME_ZONE_ID_UNKNOWN would mean that the zone's daylight rules were not found.
    ASSERT_TRUE(id == platform::TIME_ZONE_ID_STANDARD || id == platform::TIME_ZONE_ID_DAYLIGHT) << c.Zone;
    EXPECT_EQ(info.Bias, c.Bias);
    EXPECT_EQ(info.StandardBias, 0);
    EXPECT_EQ(info.DaylightBias, c.DaylightBias);
    EXPECT_EQ(Narrow(info.StandardName), c.StandardName);
    EXPECT_EQ(Narrow(info.DaylightName), c.DaylightName);
    // A month of 0 marks a zone without a change of that kind, so both dates must be filled in for
    // these zones.
    EXPECT_NE(info.StandardDate.wMonth, 0);
    EXPECT_NE(info.DaylightDate.wMonth, 0);
    // The expected offset is built from the state just reported: Berlin gives -60 in winter and
    // -60 - 60 = -120 in summer, New York 300 and 240.
    const std::int32_t expected = info.Bias + (id == platform::TIME_ZONE_ID_DAYLIGHT ? info.DaylightBias : 0);
    EXPECT_EQ(UtcBiasMinutes(), expected);
    // The offset in force now is the one the zone's rules give for now.
    EXPECT_EQ(UtcBiasMinutesAt(platform::Now() + expected / 1440.0), expected);
  }
}

// One universal instant with the exact text it must give in a zone and a locale. The zone decides
// the date and hour, the locale their order, separators and 12-hour or 24-hour clock.
struct FormatCase {
  const char* Zone;
  const char* Locale;
  DateTime At;
  const char* Text;
};

TEST(FormatLocalDateTime, ZonesAndLocales) {
  // The fraction .93 would show as 03 if seconds were rounded, but the texts below end in 02. At
  // 01:30 universal time New York is still on the evening before, so the date must be taken after
  // the shift to local time.
  const DateTime newMoon = Utc(2004, 12, 12, 1, 30, 2.93);
  const DateTime summer = Utc(2004, 6, 15, 12, 0, 0);
  const FormatCase cases[] = {
      {"Europe/Berlin", "C.UTF-8", newMoon, "12/12/04 02:30:02"},
      {"Europe/Berlin", "en_US.UTF-8", newMoon, "12/12/2004 02:30:02 AM"},
      {"Europe/Berlin", "en_GB.UTF-8", newMoon, "12/12/04 02:30:02"},
      {"Europe/Berlin", "de_DE.UTF-8", newMoon, "12.12.2004 02:30:02"},
      // A summer instant is shown in summer time, whatever the season now.
      {"Europe/Berlin", "de_DE.UTF-8", summer, "15.06.2004 14:00:00"},
      {"Europe/Berlin", "en_US.UTF-8", summer, "06/15/2004 02:00:00 PM"},
      {"America/New_York", "en_US.UTF-8", newMoon, "12/11/2004 08:30:02 PM"},
      {"America/New_York", "en_US.UTF-8", summer, "06/15/2004 08:00:00 AM"},
      {"Asia/Tokyo", "C.UTF-8", newMoon, "12/12/04 10:30:02"},
      {"Asia/Kolkata", "en_GB.UTF-8", newMoon, "12/12/04 07:00:02"},
      {"UTC", "C.UTF-8", newMoon, "12/12/04 01:30:02"},
      // Noon and midnight on the 12-hour clock.
      {"UTC", "en_US.UTF-8", Utc(2004, 12, 12, 12, 0, 1), "12/12/2004 12:00:01 PM"},
      {"UTC", "en_US.UTF-8", Utc(2004, 12, 12, 0, 0, 1), "12/12/2004 12:00:01 AM"},
  };
  for (const auto& c : cases) {
    ScopedZone zone(c.Zone);
    ScopedLocale locale(c.Locale);
    // A missing locale ends the test at once; otherwise the text of some other locale would be
    // compared and the failure would look like a formatting error.
    ASSERT_TRUE(locale.available()) << c.Locale << " is not installed";
    EXPECT_EQ(FormatLocalDateTime(c.At), c.Text) << c.Zone << " " << c.Locale;
  }
}

TEST(FormatLocalDateTime, LocalMidnightShowsTheDateAlone) {
  ScopedLocale locale("de_DE.UTF-8");
  ASSERT_TRUE(locale.available());
  {
    // The zone lives in its own block so that it is gone before the next one is set, while the
    // locale holds for the whole test. Berlin's midnight is 23:00 universal time in December and
    // 22:00 in June, so both offsets are covered.
    ScopedZone zone("Europe/Berlin");
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 20, 23, 0, 0)), "21.12.2004");
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 6, 20, 22, 0, 0)), "21.06.2004");
  }
  {
    ScopedZone zone("UTC");
    // Rounded to the millisecond first: 23:59:59.9996 is midnight, and a
    // time of 00:00:00.400 still shows no time.
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 20, 23, 59, 59.9996)), "21.12.2004");
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 0, 0, 0.4)), "21.12.2004");
    // One whole second past midnight brings the time back.
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 0, 0, 1)), "21.12.2004 00:00:01");
  }
}

TEST(FormatLocalDateTime, SecondsAreNotRoundedBeyondTheMillisecond) {
  ScopedZone zone("UTC");
  ScopedLocale locale("C.UTF-8");
  // The time is rounded to the millisecond and then cut to the second: 0.9994 becomes 0.999 and
  // shows 00, 0.9996 becomes 1.000 and shows 01. In the last case 59.6 stays 59 and does not carry
  // into the next minute.
  EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 12, 0, 0.9994)), "12/21/04 12:00:00");
  EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 12, 0, 0.9996)), "12/21/04 12:00:01");
  EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 12, 0, 59.6)), "12/21/04 12:00:59");
}

// Replaces the zone file the system reads when TZ is unset and checks that
// the next call sees the new zone. It needs a private mount namespace, so it
// runs in a child process and is skipped where one cannot be made.
TEST(UtcBiasMinutes, SeesTheSystemZoneChangeAtTheNextCall) {
  // This must be a writable array, because mkdtemp puts the generated name in place of the X's.
  char dir[] = "/tmp/selvara-zone-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/localtime";
  // Truncating and rewriting keeps the same file on disk. The bind mount made later is tied to
  // that file, so new contents show through it, whereas a file renamed into place would not.
  auto copy = [&](const char* zone, time_t mtime) {
    std::ifstream in(std::string("/usr/share/zoneinfo/") + zone, std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closing first flushes the data; a write after utimensat would set the modification time
    // again.
    out.close();
    // The two copies may be written within one tick of the file system's clock, so each gets its
    // own explicit time and a reader that compares modification times can tell them apart.
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
  };
  // The file has to exist before the child can use it as the source of a bind mount.
  copy("Asia/Tokyo", 1000000000);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it does not return into the test runner or flush output
  // buffers inherited from the parent.
  if (child == 0) {
    // The order matters: first a mount namespace of its own, then all mounts made private so that
    // nothing propagates back to the system, and only then the file bound over /etc/localtime. The
    // first step that fails ends the chain.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(file.c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr) != 0)
      _exit(77);
    // A TZ value would take precedence over /etc/localtime and hide the mounted file.
    unsetenv("TZ");
    // This call also gives any cached zone the chance to fill, without which the second check
    // would prove little.
    if (UtcBiasMinutes() != -540) _exit(1);
    copy("Asia/Kolkata", 1000000100);
    if (UtcBiasMinutes() != -330) _exit(2);
    _exit(0);
  }
  int status = 0;
  // The child still rewrites the file, so it must have ended before the clean-up. The clean-up in
  // turn comes before the assertions, which may leave the test early.
  waitpid(child, &status, 0);
  std::remove(file.c_str());
  rmdir(dir);
  // A child killed by a signal has no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: first zone not seen, 2: the change not seen";
}

}  // namespace
}  // namespace selvara
