/*
 * Converts between ISO 8601 text and a DateTime, the count of days since 1899-12-30.
 * ParseIsoInstant moves one index through the text with Digits and Expect, then checks the field
 * values, and works in whole milliseconds until a final division gives days. FormatIsoInstant goes
 * the other way by splitting the DateTime into calendar fields.
 */
#include "cli/iso8601.h"

#include <cstdint>
#include <cstdio>

#include "platform/runtime/datetime.h"

namespace selvara {

namespace {

// Reads exactly n digits at text[*i].
bool Digits(const std::string& text, std::size_t* i, int n, int* value) {
  // On failure neither *i nor *value changes. Callers here ask for at most four digits, so v
  // cannot overflow.
  if (*i + static_cast<std::size_t>(n) > text.size()) return false;
  int v = 0;
  for (int k = 0; k < n; ++k) {
    const char c = text[*i + static_cast<std::size_t>(k)];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *i += static_cast<std::size_t>(n);
  *value = v;
  return true;
}

bool Expect(const std::string& text, std::size_t* i, char c) {
  if (*i >= text.size() || text[*i] != c) return false;
  ++*i;
  return true;
}

// The universal times that can be read and written: the years 1583 to 9998,
// in milliseconds since 1899-12-30 00:00.
constexpr int FirstYear = 1583, LastYear = 9998;
constexpr std::int64_t MillisecondsPerDay = 86400000;
constexpr std::int64_t FirstMillisecond = platform::DaysFromCivil(FirstYear, 1, 1) * MillisecondsPerDay;
// The first millisecond of 9999, so the range excludes it.
constexpr std::int64_t EndMillisecond = platform::DaysFromCivil(LastYear + 1, 1, 1) * MillisecondsPerDay;
constexpr const char* RangeMessage =
    "the year must lie between 1583 and 9998 in universal time "
    "(1583-01-01T00:00:00.000Z to 9998-12-31T23:59:59.999Z)";

// month must already be known to lie in 1 to 12, as it indexes the table. 2000 is a leap year,
// 1900 is not.
int DaysInMonth(int year, int month) {
  static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : Days[month - 1];
}

}  // namespace

// *universal is set only on success and *why only on failure. The form is read to its end before
// any date value is judged, so 2004-13-01T00:00 is reported as lacking a time zone, not as a wrong
// date.
bool ParseIsoInstant(const std::string& text, DateTime* universal, std::string* why) {
  std::size_t i = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  const char* form = "expected YYYY-MM-DDTHH:MM[:SS[.fff]] with Z or an offset such as +01:00";
  if (!Digits(text, &i, 4, &year) || !Expect(text, &i, '-') || !Digits(text, &i, 2, &month) || !Expect(text, &i, '-') ||
      !Digits(text, &i, 2, &day)) {
    *why = form;
    return false;
  }
  if (i >= text.size() || (text[i] != 'T' && text[i] != 't' && text[i] != ' ')) {
    *why = form;
    return false;
  }
  ++i;
  if (!Digits(text, &i, 2, &hour) || !Expect(text, &i, ':') || !Digits(text, &i, 2, &minute)) {
    *why = form;
    return false;
  }
  // Seconds may be left out and then stay 0; a fraction is accepted only after them.
  if (i < text.size() && text[i] == ':') {
    ++i;
    if (!Digits(text, &i, 2, &second)) {
      *why = form;
      return false;
    }
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
      ++i;
      // The fraction to the millisecond, half a millisecond rounded up: the
      // instant reported is then exactly the instant read.
      const std::size_t start = i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const int digit = text[i] - '0';
        const std::size_t place = i - start;
        // The first three digits are kept and the fourth alone decides the rounding; later ones
        // are only skipped. So .0125 gives 13, and .9996 gives 1000, a full second that the sum
        // below carries over.
        if (place < 3) millisecond = millisecond * 10 + digit;
        if (place == 3 && digit >= 5) ++millisecond;
        ++i;
      }
      if (i == start) {
        *why = form;
        return false;
      }
      // Scales a short fraction to milliseconds: .5 is read as 5 and becomes 500.
      for (std::size_t place = i - start; place < 3; ++place) millisecond *= 10;
    }
  }
  int offsetMinutes = 0;
  if (i < text.size() && (text[i] == 'Z' || text[i] == 'z')) {
    ++i;
  } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    const int sign = text[i] == '-' ? -1 : 1;
    ++i;
    int oh = 0, om = 0;
    if (!Digits(text, &i, 2, &oh)) {
      *why = form;
      return false;
    }
    const bool colon = i < text.size() && text[i] == ':';
    if (colon) ++i;
    // Minutes may be missing only when the text ends right after the hours: +01 passes, while
    // "+01:" fails because a colon demands them.
    if ((colon || i < text.size()) && !Digits(text, &i, 2, &om)) {
      *why = form;
      return false;
    }
    if (oh > 23 || om > 59) {
      *why = "the offset from universal time is out of range";
      return false;
    }
    // The sign covers the minutes too, so -01:30 is -90.
    offsetMinutes = sign * (oh * 60 + om);
  } else {
    *why = "the time zone is missing: end the instant with Z or an offset such as +01:00";
    return false;
  }
  if (i != text.size()) {
    *why = form;
    return false;
  }
  // A local year one beyond either end can still name a universal time
  // inside the range (1582-12-31T23:00-01:00 is 1583-01-01T00:00Z); the
  // range itself is checked on the universal time below.
  if (year < FirstYear - 1 || year > LastYear + 1) {
    *why = RangeMessage;
    return false;
  }
  // The month is tested before DaysInMonth is called, which keeps its table index in bounds. A
  // leap second written as 60 is refused.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
    *why = "no such date or time";
    return false;
  }
  const std::int64_t local =
      platform::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * MillisecondsPerDay +
      ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  // Local time is ahead of universal time by the offset, so 12:00+01:00 becomes 11:00Z. Testing
  // the range after this also catches rounding: 9998-12-31T23:59:59.9996Z lands exactly on
  // EndMillisecond and is refused.
  const std::int64_t ms = local - offsetMinutes * 60000LL;
  if (ms < FirstMillisecond || ms >= EndMillisecond) {
    *why = RangeMessage;
    return false;
  }
  *universal = static_cast<DateTime>(ms) / static_cast<DateTime>(MillisecondsPerDay);
  return true;
}

std::string FormatIsoInstant(DateTime universal) {
  platform::SYSTEMTIME st{};
  if (!platform::DateTimeToSystemTime(universal, &st)) return std::string();
  char buffer[64];
  // Zero padding gives each field the fixed width that Digits expects when the text is read back.
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", st.wYear, st.wMonth, st.wDay, st.wHour,
                st.wMinute, st.wSecond, st.wMilliseconds);
  return buffer;
}

}  // namespace selvara
