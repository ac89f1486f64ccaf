// The instants of the principal phases of the Moon and the searches for the
// phase before and after a date (Astronomical Algorithms, ch. 49).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "astro/phases.h"
#include "platform/runtime/datetime.h"

namespace selvara {
namespace {

constexpr Extended SecondsPerDay = 86400;

// A UT instant from its calendar fields; the seconds may carry a fraction.
DateTime At(int year, int month, int day, int hour, int minute, Extended second) {
  return static_cast<DateTime>(platform::EncodeDate(year, month, day) +
                               ((hour * 60 + minute) * 60 + second) / SecondsPerDay);
}

// "yyyy-mm-dd hh:mm:ss.sss", for the failure messages.
std::string Text(DateTime t) {
  if (!std::isfinite(t)) return "not finite";
  const Extended days = floorl(static_cast<Extended>(t));
  const platform::CivilDate date = platform::CivilFromDays(static_cast<std::int64_t>(days));
  const long milliseconds = lroundl((t - days) * SecondsPerDay * 1000);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02ld:%02ld:%06.3f", static_cast<long long>(date.Year), date.Month,
                date.Day, milliseconds / 3600000, milliseconds / 60000 % 60,
                static_cast<double>(milliseconds % 60000) / 1000);
  return text;
}

// The instants are published to a tenth of a second.
constexpr Extended TenthTolerance = (0.05L + 1e-6L) / SecondsPerDay;

void ExpectInstant(const char* name, DateTime got, DateTime want) {
  EXPECT_LE(fabsl(static_cast<Extended>(got) - want), TenthTolerance)
      << name << ": want " << Text(want) << ", got " << Text(got);
}

struct WorkedPhase {
  const char* Name;
  PhaseKind Kind;
  DateTime X;
  DateTime Want;
};

TEST(PhaseInstant, WorkedInstants) {
  const DateTime d2000 = platform::EncodeDate(2000, 1, 1);
  const WorkedPhase cases[] = {
      {"new moon from 2000-01-01", NewMoon, d2000, At(2000, 1, 6, 18, 14, 45.4L)},
      {"first quarter from 2000-01-01", FirstQuarter, d2000, At(2000, 1, 14, 13, 35, 9.0L)},
      {"full moon from 2000-01-01", FullMoon, d2000, At(2000, 1, 21, 4, 41, 27.4L)},
      {"last quarter from 2000-01-01", LastQuarter, d2000, At(2000, 1, 28, 7, 57, 50.2L)},
      // Example 49.a: lunation -283; a neighbouring lunation number would
      // miss by 29.5 days. The book's JDE 2443192.65118 comes from the
      // second edition's constants of the mean phase, this instant from the
      // first edition's.
      {"Example 49.a, new moon from 1977-02-15", NewMoon, platform::EncodeDate(1977, 2, 15),
       At(1977, 2, 18, 3, 37, 41.4L)},
  };
  for (const WorkedPhase& c : cases) ExpectInstant(c.Name, PhaseInstant(c.Kind, c.X), c.Want);
}

// The lunation of 2004-12-12 as the status update finds it on 2004-12-21.
TEST(PhaseSearch, WorkedLunationOfDecember2004) {
  const DateTime x = platform::EncodeDate(2004, 12, 21);
  const DateTime lastNew = PreviousPhase(NewMoon, x);
  ExpectInstant("previous new moon", lastNew, At(2004, 12, 12, 1, 30, 2.9L));
  ExpectInstant("first quarter", NextPhase(FirstQuarter, lastNew), At(2004, 12, 18, 16, 40, 46.3L));
  ExpectInstant("full moon", NextPhase(FullMoon, lastNew), At(2004, 12, 26, 15, 7, 22.1L));
  ExpectInstant("last quarter", NextPhase(LastQuarter, lastNew), At(2005, 1, 3, 17, 46, 41.9L));
  ExpectInstant("next new moon", NextPhase(NewMoon, x), At(2005, 1, 10, 12, 3, 49.4L));
}

// E comes from the date, so two dates that select the same lunation give
// instants a few hundredths of a second apart (E from k would make them equal).
TEST(PhaseInstant, EccentricityFollowsTheDate) {
  const DateTime centre = platform::EncodeDate(2000, 1, 1) + 3 * 36525.0 / 1236.85;  // lunation 3
  const DateTime early = PhaseInstant(NewMoon, centre - 14);
  const DateTime late = PhaseInstant(NewMoon, centre + 14);
  const Extended apart = fabsl(static_cast<Extended>(late) - early) * SecondsPerDay;
  EXPECT_GT(apart, 0.005L) << Text(early) << " / " << Text(late);
  EXPECT_LT(apart, 0.05L) << Text(early) << " / " << Text(late);
}

// The mean phase of lunation k, as a DateTime.
Extended MeanPhase(Extended k) {
  const Extended t = k / 1236.85L;
  return 2451550.09765L + 29.530588853L * k + 0.0001337L * t * t - 0.000000150L * t * t * t +
         0.00000000073L * t * t * t * t - 2415018.5L;
}

// A selector outside 0..3 moves k by selector / 4 (read as a signed 8-bit
// number) and drops the periodic correction; the planetary terms, at most
// 0.001332 days in all, still apply. On 2004-12-21 the lunation number is 61
// and the periodic corrections of the four phases are 0.1 to 0.65 days.
TEST(PhaseInstant, SelectorsOutsideTheFourPhases) {
  const DateTime x = platform::EncodeDate(2004, 12, 21);
  const PhaseKind kinds[] = {4, 5, 6, 7, -1, -4, 127, -128, static_cast<PhaseKind>(0xFF)};
  for (const PhaseKind kind : kinds) {
    const Extended k = 61 + static_cast<Extended>(kind) / 4;
    const Extended fromMean = PhaseInstant(kind, x) - MeanPhase(k);
    EXPECT_LE(fabsl(fromMean), 0.001332L + 1e-9L) << "kind " << int{kind} << ": " << fromMean;
    EXPECT_GT(fabsl(fromMean), 1e-5L) << "kind " << int{kind} << ": no planetary terms";
  }
}

TEST(PhaseInstant, ZeroBeforeTheGregorianReform) {
  const DateTime reform = platform::EncodeDate(1582, 10, 15);
  // The new moon selected by 1582-10-01 falls before 1582-10-15; the one
  // selected by 1582-10-14 falls on 1582-10-26.
  EXPECT_EQ(PhaseInstant(NewMoon, reform - 14), 0);
  const DateTime first = PhaseInstant(NewMoon, reform - 1);
  EXPECT_GT(first, reform) << Text(first);
  EXPECT_LT(first, reform + 29.93) << Text(first);
}

// Every date from 1900 to 2100 lies between the phase before it and the one
// after it, and those two are successive instants of the phase.
TEST(PhaseSearch, BracketsEveryDateFrom1900To2100) {
  const DateTime end = platform::EncodeDate(2100, 1, 1);
  for (PhaseKind kind = NewMoon; kind <= LastQuarter; ++kind) {
    int failures = 0;
    for (DateTime x = platform::EncodeDate(1900, 1, 1); x < end && failures < 5; x += 11.3) {
      const DateTime before = PreviousPhase(kind, x);
      const DateTime after = NextPhase(kind, x);
      const double apart = after - before;
      if (before <= x && x <= after && apart >= 29.17 && apart <= 29.93) continue;
      ++failures;
      ADD_FAILURE() << "kind " << int{kind} << " at " << Text(x) << ": previous " << Text(before) << ", next "
                    << Text(after);
    }
  }
}

// A phase instant y computed at the very probe date where both searches from y
// end: y itself for a new moon, y - 28 for a full moon or last quarter; the
// probes before it select other lunations. Searching from y returns y. (A
// first quarter lies mid-way in the dates that select its lunation, so the
// probe 28 days before it may select that lunation too.)
struct ProbeOffset {
  PhaseKind Kind;
  double Offset;
};

TEST(PhaseSearch, AnInstantEqualToXEndsTheSearch) {
  const ProbeOffset cases[] = {{NewMoon, 0}, {FullMoon, 28}, {LastQuarter, 28}};
  for (const DateTime start : {platform::EncodeDate(2004, 12, 21), platform::EncodeDate(2031, 6, 2)}) {
    for (const ProbeOffset& c : cases) {
      DateTime y = PhaseInstant(c.Kind, start);
      DateTime previous = 0;
      for (int i = 0; i < 10 && y != previous; ++i) {
        previous = y;
        y = PhaseInstant(c.Kind, y - c.Offset);
      }
      ASSERT_EQ(y, previous) << "kind " << int{c.Kind} << ": no fixed instant";
      EXPECT_EQ(PreviousPhase(c.Kind, y), y) << "kind " << int{c.Kind} << " at " << Text(y);
      EXPECT_EQ(NextPhase(c.Kind, y), y) << "kind " << int{c.Kind} << " at " << Text(y);
    }
  }
}

// Near the reform the searches meet the 0 that PhaseInstant gives before it.
// From 1582-10-20 there is no new moon since 1582-10-15 (the first one falls
// on 1582-10-26), and the first probe of the forward search selects the new
// moon before 1582-10-15, whose 0 is not below x. The last quarter of
// 1582-10-18 is found both ways.
TEST(PhaseSearch, EndsAtTheGregorianReform) {
  const DateTime reform = platform::EncodeDate(1582, 10, 15);
  const DateTime x = platform::EncodeDate(1582, 10, 20);
  EXPECT_EQ(PreviousPhase(NewMoon, x), 0);
  EXPECT_EQ(NextPhase(NewMoon, x), 0);
  const DateTime before = PreviousPhase(LastQuarter, x);
  const DateTime after = NextPhase(LastQuarter, x);
  EXPECT_GE(before, reform) << Text(before);
  EXPECT_LE(before, x) << Text(before);
  EXPECT_GE(after, x) << Text(after);
  EXPECT_LE(after - before, 29.93) << Text(before) << " / " << Text(after);
}

const PhaseKind AllKinds[] = {-128, -1, NewMoon, FirstQuarter, FullMoon, LastQuarter, 4, 127};

// Far before 1582 there is no phase to find: both searches give 0, also where
// the polynomials in T give instants after 1900 again (-2e9) or the lunation
// number no longer fits 32 bits (-1e11).
TEST(PhaseSearch, EndsFarBeforeTheReform) {
  for (const DateTime x : {-200000.0, -1e8, -2e9, -6e10, -1e11}) {
    for (const PhaseKind kind : AllKinds) {
      EXPECT_EQ(PreviousPhase(kind, x), 0) << "kind " << int{kind} << " at " << x;
      EXPECT_EQ(NextPhase(kind, x), 0) << "kind " << int{kind} << " at " << x;
    }
  }
}

// After the year 9999 both searches still end on the right side of x; the
// backward one gives 0 once the polynomials in T carry every phase away from
// its probe. Where the lunation number no longer fits 32 bits both raise.
TEST(PhaseSearch, EndsFarAfterTheYear9999) {
  for (const DateTime x : {3e6, 1e7, 1e8, 1e9, 6e10}) {
    for (const PhaseKind kind : AllKinds) {
      EXPECT_LE(PreviousPhase(kind, x), x) << "kind " << int{kind} << " at " << x;
      EXPECT_GE(NextPhase(kind, x), x) << "kind " << int{kind} << " at " << x;
    }
  }
  EXPECT_THROW(PreviousPhase(NewMoon, 1e11), ArithmeticError);
  EXPECT_THROW(NextPhase(NewMoon, 1e11), ArithmeticError);
}

}  // namespace
}  // namespace selvara
