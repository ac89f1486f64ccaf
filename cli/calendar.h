// The principal phases of the Moon as an iCalendar object (RFC 5545): one
// event a phase, at the instant the phase lines of the report show, for a
// calendar program to import or subscribe to.
#pragma once

#include <string>
#include <vector>

#include "astro/numeric.h"
#include "astro/phases.h"

namespace selvara {

// The months a calendar may span, and how many it spans unless told.
inline constexpr int DefaultCalendarMonths = 12;
inline constexpr int MaxCalendarMonths = 1200;

// MONTHS as written on the command line: a whole number of ASCII digits from
// 1 to MaxCalendarMonths. False, with the reason in *why, for anything else.
bool ParseCalendarMonths(const std::string& text, int* months, std::string* why);

// The universal-time instant months calendar months after at: the same day
// of the month and time of day, the day cut to the last of a shorter month.
// False when that would lie after the year 9999.
bool CalendarEnd(DateTime at, int months, DateTime* end);

// One phase of the calendar: which, its lunation number (0 for the lunation
// begun by the new moon of 2000-01-06, as in Astronomical Algorithms,
// ch. 49) and its instant in universal time.
struct CalendarPhase {
  PhaseKind Kind;
  std::int32_t Lunation;
  DateTime Instant;
};

// Every phase from the new moon that begins the lunation in progress at at
// up to, not including, end, in order, each at the instant the report's
// phase lines show for it one second after it, by the same searches.
std::vector<CalendarPhase> CalendarPhases(DateTime at, DateTime end);

// The iCalendar object of the phases, with CRLF line ends and its lines
// folded: each phase an event of zero duration at its instant in UTC. stamp
// is the DTSTAMP of every event; caption is the place the calendar was asked
// for, in the locale's character set, named in the calendar's description;
// version goes into PRODID.
std::string CalendarText(const std::vector<CalendarPhase>& phases, DateTime stamp, const std::string& caption,
                         const std::string& version);

// The parts of the text, for tests.

// A universal-time instant as an iCalendar UTC DATE-TIME, 20041212T013002Z:
// rounded to the millisecond and the second then dropped, as the phase lines
// show it. Empty outside the years 1 to 9999.
std::string CalendarUtc(DateTime t);

// The event's UID: the lunation number and the phase, the same in every run
// and at every place, so that importing a later file updates the events
// instead of adding them twice. lunation-k299-full-moon@selvara.
std::string CalendarUid(const CalendarPhase& phase);

// The phase's name as the phase line writes it, without its trailing blank.
std::string CalendarPhaseName(PhaseKind kind);

// A TEXT value (RFC 5545, 3.3.11) from UTF-8 text: backslash, semicolon and
// comma escaped, a line feed written \n; any other control character and
// every byte of an invalid UTF-8 sequence become U+FFFD.
std::string EscapeCalendarText(const std::string& utf8);

// One content line folded (RFC 5545, 3.1): no line longer than 75 octets
// before its CRLF, each continuation begun by one blank, and no break inside
// a UTF-8 sequence.
std::string FoldCalendarLine(const std::string& line);

// The locale's text as UTF-8: as it is in a UTF-8 locale, converted from the
// locale's character set otherwise; what cannot be read becomes U+FFFD.
std::string LocaleTextToUtf8(const std::string& text);

}  // namespace selvara
