// The iCalendar object of the phases: its text rules (escaping, folding),
// its span, and its instants against the report's phase lines.
#include "cli/calendar.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "astro/phases.h"
#include "platform/runtime/datetime.h"
#include "report/core/phase_lines.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"

namespace selvara {
namespace {

DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return platform::EncodeDate(y, mo, d) + ((h * 60 + mi) * 60 + s) / 86400.0;
}

TEST(Calendar, TextIsEscapedAndControlsReplaced) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Harlsend 55.03N 1.25W", "Harlsend 55.03N 1.25W"},
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"two\nlines", "two\\nlines"},
      {"tab\tstays", "tab\tstays"},
      {"bell\a esc\x1b cr\r del\x7f", "bell\xEF\xBF\xBD esc\xEF\xBF\xBD cr\xEF\xBF\xBD del\xEF\xBF\xBD"},
      {"K\xC3\xB6ln \xE2\x80\x94 \xF0\x9F\x8C\x95", "K\xC3\xB6ln \xE2\x80\x94 \xF0\x9F\x8C\x95"},
      // Cut short, overlong, a surrogate: each byte replaced, the text after kept.
      {"x\xC3", "x\xEF\xBF\xBD"},
      {"\xC0\xAF;", "\xEF\xBF\xBD\xEF\xBF\xBD\\;"},
      {"\xED\xA0\x80z", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeCalendarText(c.In), c.Out) << c.In;
}

// The physical lines of folded text, each without its CRLF; fails on a bare
// line feed or carriage return.
std::vector<std::string> PhysicalLines(const std::string& folded) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < folded.size()) {
    const std::size_t crlf = folded.find("\r\n", start);
    EXPECT_NE(crlf, std::string::npos) << "no CRLF at the end";
    if (crlf == std::string::npos) break;
    const std::string line = folded.substr(start, crlf - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF";
    lines.push_back(line);
    start = crlf + 2;
  }
  return lines;
}

TEST(Calendar, LinesFoldAt75OctetsBetweenCharacters) {
  const std::string euro = "\xE2\x82\xAC";      // 3 octets
  const std::string moon = "\xF0\x9F\x8C\x95";  // 4 octets
  const struct {
    std::string Line;
    std::size_t PhysicalLines;
  } cases[] = {
      {std::string(75, 'a'), 1},
      {std::string(76, 'a'), 2},
      {std::string(75 + 74, 'a'), 2},
      {std::string(75 + 75, 'a'), 3},
      // A sequence that would cross octet 75 moves whole to the next line.
      {std::string(73, 'a') + euro + "b", 2},
      {std::string(72, 'a') + euro + "b", 2},
      {std::string(74, 'a') + moon, 2},
      {"X-WR-CALDESC:" +
           [&] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += euro + moon + "\xC3\xB6";
             return s;
           }(),
       0},
  };
  for (const auto& c : cases) {
    const std::string folded = FoldCalendarLine(c.Line);
    const auto lines = PhysicalLines(folded);
    if (c.PhysicalLines != 0) {
      EXPECT_EQ(lines.size(), c.PhysicalLines) << c.Line;
    }
    std::string unfolded;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 75u) << i;
      if (i > 0) {
        ASSERT_EQ(lines[i][0], ' ');
        // No line begins with a continuation octet: no sequence is split.
        ASSERT_GT(lines[i].size(), 1u);
        EXPECT_NE(static_cast<unsigned char>(lines[i][1]) & 0xC0, 0x80) << i;
        unfolded += lines[i].substr(1);
      } else {
        unfolded += lines[i];
      }
    }
    EXPECT_EQ(unfolded, c.Line);
  }
}

TEST(Calendar, MonthsAreAWholeNumberInRange) {
  const struct {
    const char* Text;
    int Months;  // 0: refused
  } cases[] = {
      {"1", 1}, {"12", 12}, {"007", 7}, {"1200", 1200}, {"0", 0},   {"1201", 0}, {"99999999999999999999", 0},
      {"", 0},  {"-3", 0},  {"+3", 0},  {"1.5", 0},     {"12x", 0}, {" 12", 0},  {"\xD9\xA3", 0},
  };
  for (const auto& c : cases) {
    int months = -1;
    std::string why;
    EXPECT_EQ(ParseCalendarMonths(c.Text, &months, &why), c.Months != 0) << c.Text;
    if (c.Months != 0) {
      EXPECT_EQ(months, c.Months);
    } else {
      EXPECT_EQ(why, "MONTHS must be a whole number from 1 to 1200") << c.Text;
    }
  }
}

TEST(Calendar, TheSpanEndsOnTheSameDayMonthsLater) {
  const struct {
    DateTime At;
    int Months;
    DateTime End;
  } cases[] = {
      {Utc(2024, 3, 15, 19, 30, 5), 12, Utc(2025, 3, 15, 19, 30, 5)},
      {Utc(2024, 1, 31, 6), 1, Utc(2024, 2, 29, 6)},  // cut to a leap February
      {Utc(2023, 1, 31, 6), 1, Utc(2023, 2, 28, 6)},
      {Utc(2024, 2, 29), 12, Utc(2025, 2, 28)},
      {Utc(2024, 11, 30), 3, Utc(2025, 2, 28)},
      {Utc(2024, 12, 1), 1200, Utc(2124, 12, 1)},
      {Utc(9998, 12, 31, 23, 59, 59), 12, Utc(9999, 12, 31, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    DateTime end = 0;
    ASSERT_TRUE(CalendarEnd(c.At, c.Months, &end)) << c.At;
    EXPECT_EQ(CalendarUtc(end), CalendarUtc(c.End));
  }
  DateTime end = 0;
  EXPECT_FALSE(CalendarEnd(Utc(9999, 1, 1), 12, &end));
  EXPECT_FALSE(CalendarEnd(Utc(9998, 12, 31), 13, &end));
}

// Every event of a year is the instant the report's phase line shows a
// second after it (the same search, bit for bit), in phase order, one per
// lunation and kind, from the lunation in progress at the start.
TEST(Calendar, EveryPhaseIsTheInstantTheReportShows) {
  const DateTime at = Utc(2024, 3, 15, 12);
  DateTime end = 0;
  ASSERT_TRUE(CalendarEnd(at, 12, &end));
  const std::vector<CalendarPhase> phases = CalendarPhases(at, end);
  ASSERT_GE(phases.size(), 49u);
  ASSERT_LE(phases.size(), 53u);
  EXPECT_EQ(phases.front().Kind, NewMoon);
  // The lunation in progress at the start, its new moon as the lines show
  // it then (to the drift of its search, a few milliseconds).
  EXPECT_NEAR(phases.front().Instant, LunationNewMoon(at), 0.1 / 86400);
  EXPECT_LE(phases.front().Instant, at);
  EXPECT_EQ(phases.front().Lunation, 299);  // 2024-03-10, 299 lunations after 2000-01-06
  std::set<std::string> uids;
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const CalendarPhase& p = phases[i];
    EXPECT_LT(p.Instant, end);
    EXPECT_EQ(p.Kind, static_cast<PhaseKind>(i % 4)) << i;
    EXPECT_EQ(p.Lunation, 299 + static_cast<int>(i / 4)) << i;
    if (i > 0) {
      EXPECT_GT(p.Instant, phases[i - 1].Instant) << i;
    }
    EXPECT_TRUE(uids.insert(CalendarUid(p)).second) << CalendarUid(p);

    StatusSnapshot s{};
    ComputeStatus(p.Instant + 1.0 / 86400, 55.03, 1.25, &s);
    const DateTime shown[] = {s.Phase.LastNewMoon, s.Phase.FirstQuarter, s.Phase.FullMoon, s.Phase.LastQuarter};
    EXPECT_EQ(shown[p.Kind], p.Instant) << i;
    // The new moon that begins a lunation is the one shown as the next
    // new moon just before it, to far less than a millisecond.
    if (p.Kind == NewMoon) {
      ComputeStatus(p.Instant - 1.0 / 86400, 55.03, 1.25, &s);
      EXPECT_NEAR(s.Phase.NextNewMoon, p.Instant, 1e-6 / 86400) << i;
    }
  }
  // The phase after the last event lies at or after the end.
  const CalendarPhase& last = phases.back();
  const DateTime after = last.Kind == LastQuarter ? FollowingNewMoon(last.Instant)
                                                  : LunationPhase(last.Kind + 1, LunationNewMoon(last.Instant));
  EXPECT_GE(after, end);
}

TEST(Calendar, NamesAreThePhaseLinesNames) {
  EXPECT_EQ(CalendarPhaseName(NewMoon), "New moon");
  EXPECT_EQ(CalendarPhaseName(FirstQuarter), "First quarter");
  EXPECT_EQ(CalendarPhaseName(FullMoon), "Full moon");
  EXPECT_EQ(CalendarPhaseName(LastQuarter), "Last quarter");
}

// Astronomical Algorithms, Example 49.a: the new moon of 1977 February,
// k = -283, at JDE 2443192.65118 (03:37:41.9 on the 18th), shown to the
// second as 03:37:41.
TEST(Calendar, Example49aIsLunationMinus283) {
  DateTime end = 0;
  ASSERT_TRUE(CalendarEnd(Utc(1977, 2, 20), 1, &end));
  const auto phases = CalendarPhases(Utc(1977, 2, 20), end);
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(CalendarUid(phases[0]), "lunation-k-283-new-moon@selvara");
  EXPECT_EQ(CalendarUtc(phases[0].Instant), "19770218T033741Z");
}

TEST(Calendar, ObjectHasItsFramingAndOneEventAPhase) {
  const std::vector<CalendarPhase> phases = {{FullMoon, 60, Utc(2004, 11, 26, 20, 7, 30) + 0.9994 / 86400}};
  const std::string text = CalendarText(phases, Utc(2004, 12, 21), "Old Harbour Light 40.71N 74.01W", "1.2.3");
  EXPECT_EQ(text,
            "BEGIN:VCALENDAR\r\n"
            "VERSION:2.0\r\n"
            "PRODID:-//Selvara//selvara-status 1.2.3//EN\r\n"
            "CALSCALE:GREGORIAN\r\n"
            "X-WR-CALNAME:Moon phases\r\n"
            "X-WR-CALDESC:Phases of the Moon\\, made by selvara-status for Old Harbour Li\r\n"
            " ght 40.71N 74.01W. The instants are the same at every place.\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:lunation-k60-full-moon@selvara\r\n"
            "DTSTAMP:20041221T000000Z\r\n"
            "DTSTART:20041126T200730Z\r\n"
            "DURATION:PT0S\r\n"
            "SUMMARY:Full moon\r\n"
            "TRANSP:TRANSPARENT\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n");
}

TEST(Calendar, ALocaleTextBecomesUtf8) {
  const struct {
    const char* Locale;
    const char* In;
    const char* Out;
  } cases[] = {
      {"C.UTF-8", "K\xC3\xB6ln", "K\xC3\xB6ln"},
      {"C.UTF-8", "K\xF6ln", "K\xEF\xBF\xBDln"},  // not UTF-8: replaced
      {"C", "Koln", "Koln"},
      {"C", "K\xF6ln", "K\xEF\xBF\xBDln"},  // ASCII has no 0xF6
  };
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  for (const auto& c : cases) {
    ASSERT_NE(std::setlocale(LC_CTYPE, c.Locale), nullptr) << c.Locale;
    EXPECT_EQ(LocaleTextToUtf8(c.In), c.Out) << c.Locale << " " << c.In;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace selvara
