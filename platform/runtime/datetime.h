// The run-time's date and time routines: the clock, date encoding and
// decoding, and the date-time text in the user's regional formats.
//
// DateTime counts days since 1899-12-30 00:00 in the proleptic Gregorian
// calendar; the fraction is the time of day. The count is linear: -1.25 is
// 1899-12-28 18:00.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/types.h"

namespace platform {

using DateTime = double;

// A calendar date and time of day, field by field.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Days from 1899-12-30 to the given proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 25569;
}

// The DateTime of a calendar date at 00:00.
constexpr DateTime EncodeDate(int year, int month, int day) {
  return static_cast<DateTime>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

// Calendar fields of a day number (days since 1899-12-30).
struct CivilDate {
  std::int64_t Year;
  unsigned Month;
  unsigned Day;
  unsigned DayOfWeek;  // 0 = Sunday
};
CivilDate CivilFromDays(std::int64_t days);

// The fields of a DateTime after rounding it to the nearest millisecond.
// False when the year does not fit a SYSTEMTIME (1 to 9999) or t is not finite.
bool DateTimeToSystemTime(DateTime t, SYSTEMTIME* st);
DateTime SystemTimeToDateTime(const SYSTEMTIME& st);

// The current local date and time, to the millisecond.
DateTime Now();

// Replaces the clock behind Now() (a virtual clock for tests and benchmarks);
// null puts the system clock back.
using ClockFunction = DateTime (*)();
void SetClock(ClockFunction clock);
// The clock set by SetClock, or null while the system clock runs.
ClockFunction ReplacedClock();

// The user's regional settings for dates, times and numbers, read from the
// C library's locale (LC_TIME, LC_NUMERIC) by LoadRegionalSettings. The
// program reads them once, at start; until then the C locale's hold.
struct RegionalSettings {
  std::string ShortDateFormat;  // strftime pattern of the short date
  std::string LongTimeFormat;   // strftime pattern of hours, minutes, seconds
  char DecimalSeparator;
};
void LoadRegionalSettings();
const RegionalSettings& CurrentRegionalSettings();

// The default date-time text of a local DateTime: the short date, then,
// unless the time of day is 00:00:00, one blank and the time with seconds.
// All fields are those of the instant rounded to the nearest millisecond.
std::string DateTimeToString(DateTime t);

}  // namespace platform
