// The offset from universal time and the local date-time text, through the
// system's time-zone database and locale data.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "astro/local_time.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/timezone.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

using selvara::testing::ScopedLocale;
using selvara::testing::ScopedZone;

// Gives the instant as a count of days, with the time of day as the fraction: 12:00:00 adds 43200
// / 86400 = 0.5. Seconds are a double so that the rounding cases can pass parts of a millisecond.
DateTime Utc(int y, int mo, int d, int h, int mi, double s) {
  return platform::EncodeDate(y, mo, d) + ((h * 60 + mi) * 60 + s) / 86400.0;
}

// Cuts each unit to one char and stops at the terminating zero, so it is only right for ASCII
// names such as "CEST".
std::string Narrow(const platform::WCHAR* w) {
  std::string s;
  for (; *w != 0; ++w) s += static_cast<char>(*w);
  return s;
}

// The bias is what is added to local time to reach universal time, so zones east of Greenwich are
// negative: Berlin in winter is -60, New York 300. "Etc/GMT-10" follows the POSIX sign and lies
// ten hours east, hence -600.
TEST(UtcBiasMinutesAt, OffsetInForceAtTheInstant) {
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
  for (const auto& c : cases) {
    ScopedZone zone(c.Zone);
    EXPECT_EQ(UtcBiasMinutesAt(c.At), c.Bias) << c.Zone << " at " << c.At;
  }
}

// A zone without daylight saving answers TIME_ZONE_ID_UNKNOWN although its Bias is set. Taking
// that answer to mean no offset would give 0 instead of -540 for Tokyo.
TEST(UtcBiasMinutes, RealOffsetAlsoWithoutDaylightSaving) {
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

// The result depends on the day the test runs, so either state is accepted and the expected offset
// is worked out from the one reported.
TEST(UtcBiasMinutes, ZonesWithDaylightSavingReportTheirState) {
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
    ASSERT_TRUE(id == platform::TIME_ZONE_ID_STANDARD || id == platform::TIME_ZONE_ID_DAYLIGHT) << c.Zone;
    EXPECT_EQ(info.Bias, c.Bias);
    EXPECT_EQ(info.StandardBias, 0);
    EXPECT_EQ(info.DaylightBias, c.DaylightBias);
    EXPECT_EQ(Narrow(info.StandardName), c.StandardName);
    EXPECT_EQ(Narrow(info.DaylightName), c.DaylightName);
    // A month of 0 in these records means that the zone has no change of time.
    EXPECT_NE(info.StandardDate.wMonth, 0);
    EXPECT_NE(info.DaylightDate.wMonth, 0);
    // StandardBias can be left out because it was just checked to be 0. In Berlin this gives -60
    // in winter and -60 + -60 = -120 in summer. Added to the local clock below, it yields
    // universal time: 14:00 in summer becomes 12:00.
    const std::int32_t expected = info.Bias + (id == platform::TIME_ZONE_ID_DAYLIGHT ? info.DaylightBias : 0);
    EXPECT_EQ(UtcBiasMinutes(), expected);
    // The offset in force now is the one the zone's rules give for now.
    EXPECT_EQ(UtcBiasMinutesAt(platform::Now() + expected / 1440.0), expected);
  }
}

struct FormatCase {
  const char* Zone;
  const char* Locale;
  DateTime At;
  const char* Text;
};

TEST(FormatLocalDateTime, ZonesAndLocales) {
  // Early enough in the day that New York, 300 minutes behind, still shows 20:30 on the 11th. The
  // 2.93 seconds must appear as 02, not 03.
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
    // Ends the whole test at the first missing locale, as the texts would otherwise be compared
    // under the wrong settings.
    ASSERT_TRUE(locale.available()) << c.Locale << " is not installed";
    EXPECT_EQ(FormatLocalDateTime(c.At), c.Text) << c.Zone << " " << c.Locale;
  }
}

TEST(FormatLocalDateTime, LocalMidnightShowsTheDateAlone) {
  ScopedLocale locale("de_DE.UTF-8");
  ASSERT_TRUE(locale.available());
  {
    ScopedZone zone("Europe/Berlin");
    // Midnight is judged in local time: 23:00 UT in December and 22:00 UT in June both begin the
    // next day in Berlin.
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 20, 23, 0, 0)), "21.12.2004");
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 6, 20, 22, 0, 0)), "21.06.2004");
  }
  {
    ScopedZone zone("UTC");
    // Rounded to the millisecond first: 23:59:59.9996 is midnight, and a
    // time of 00:00:00.400 still shows no time.
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 20, 23, 59, 59.9996)), "21.12.2004");
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 0, 0, 0.4)), "21.12.2004");
    EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 0, 0, 1)), "21.12.2004 00:00:01");
  }
}

// The time is rounded to the millisecond, then the rest of the second is dropped: 0.9994 becomes
// 0.999 and shows 00, 0.9996 becomes 1.000 and shows 01, and 59.6 stays 59.
TEST(FormatLocalDateTime, SecondsAreNotRoundedBeyondTheMillisecond) {
  ScopedZone zone("UTC");
  ScopedLocale locale("C.UTF-8");
  EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 12, 0, 0.9994)), "12/21/04 12:00:00");
  EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 12, 0, 0.9996)), "12/21/04 12:00:01");
  EXPECT_EQ(FormatLocalDateTime(Utc(2004, 12, 21, 12, 0, 59.6)), "12/21/04 12:00:59");
}

// Replaces the zone file the system reads when TZ is unset and checks that
// the next call sees the new zone. It needs a private mount namespace, so it
// runs in a child process and is skipped where one cannot be made.
TEST(UtcBiasMinutes, SeesTheSystemZoneChangeAtTheNextCall) {
  char dir[] = "/tmp/selvara-zone-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/localtime";
  // Rewrites the same file in place, so a bind mount made on it shows the new contents. The
  // modification time is set explicitly because two quick writes could otherwise carry nearly the
  // same one.
  auto copy = [&](const char* zone, time_t mtime) {
    std::ifstream in(std::string("/usr/share/zoneinfo/") + zone, std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closed before the time is set, since a later flush would change it again.
    out.close();
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
  };
  copy("Asia/Tokyo", 1000000000);

  // The mounts and the unset TZ stay in the child. It reports by exit status, as a failed
  // expectation there would not reach the parent's results.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The mounts are made private first so that the bind over /etc/localtime does not spread to
    // the rest of the system. A failure at any step exits with 77, which the parent turns into a
    // skip.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(file.c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr) != 0)
      _exit(77);
    unsetenv("TZ");
    if (UtcBiasMinutes() != -540) _exit(1);
    copy("Asia/Kolkata", 1000000100);
    if (UtcBiasMinutes() != -330) _exit(2);
    _exit(0);
  }
  int status = 0;
  // The child still rewrites the file, so it must have ended before the file is removed. The
  // removal in turn precedes the checks, which may leave the test early.
  waitpid(child, &status, 0);
  std::remove(file.c_str());
  rmdir(dir);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: first zone not seen, 2: the change not seen";
}

}  // namespace
}  // namespace selvara
