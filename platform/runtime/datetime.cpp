/*
 * Converts between day-count date-times, calendar fields and regional text. Both directions work
 * in whole milliseconds: a DateTime is rounded first and then split into day and time of day, so
 * that a carry reaches the date. Now() takes either the replaced clock or the system's local time
 * through the same encoding. The replaced clock and the regional settings are function-local
 * statics without a lock of their own, shared by all callers.
 */
#include "platform/runtime/datetime.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/time.h>

#include <cmath>
#include <ctime>

namespace platform {

namespace {

constexpr std::int64_t MillisecondsPerDay = 86400000;

// Rounds towards minus infinity, where plain division rounds towards zero. For -1.25 days,
// -108000000 ms gives day -2 and leaves 64800000 ms, which is 18:00; the time of day is therefore
// never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Replaces the composite conversions of a time pattern by their parts and
// drops the zone name, which the date-time text never shows.
std::string ExpandTimePattern(const std::string& pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    char c = pattern[++i];
    switch (c) {
      // The locale's 12-hour pattern may itself hold composites or a zone, so it is expanded by
      // the same rules.
      case 'r': out += ExpandTimePattern(nl_langinfo(T_FMT_AMPM)); break;
      case 'T': out += "%H:%M:%S"; break;
      case 'Z':
      case 'z':
        while (!out.empty() && out.back() == ' ') out.pop_back();
        break;
      // Other conversions are copied as a pair, so the second character of "%%" is not taken for
      // the start of a new conversion.
      default: out += '%'; out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  return out;
}

RegionalSettings ReadRegionalSettings() {
  RegionalSettings s;
  s.ShortDateFormat = nl_langinfo(D_FMT);
  s.LongTimeFormat = ExpandTimePattern(nl_langinfo(T_FMT));
  if (s.ShortDateFormat.empty()) s.ShortDateFormat = "%m/%d/%y";
  if (s.LongTimeFormat.empty()) s.LongTimeFormat = "%H:%M:%S";
  const char* radix = nl_langinfo(RADIXCHAR);
  // The separator is a single char; a radix text that is empty or longer than one byte falls back
  // to the point.
  s.DecimalSeparator = (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
  return s;
}

RegionalSettings& Settings() {
  static RegionalSettings settings = ReadRegionalSettings();
  return settings;
}

std::string Strftime(const std::string& pattern, const std::tm& tm) {
  char buffer[256];
  // strftime returns 0 when the result does not fit, which gives an empty text here.
  std::size_t n = std::strftime(buffer, sizeof buffer, pattern.c_str(), &tm);
  return std::string(buffer, n);
}

}  // namespace

CivilDate CivilFromDays(std::int64_t days) {
  // Days since 1970-01-01, then the civil date by eras of 400 years.
  std::int64_t z = days - 25569 + 719468;
  // Division truncates, so negative values are shifted by 146096 first to get the floor.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March (0), which puts the leap day at the end of the counted year. Day
  // 0 gives doy 304, mp 9, and so December 30.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // 1899-12-30 was a Saturday (6).
  const unsigned dow = static_cast<unsigned>(((days % 7) + 7 + 6) % 7);
  // January and February close the counted year, so they belong to the next calendar year.
  return CivilDate{y + (m <= 2), m, d, dow};
}

bool DateTimeToSystemTime(DateTime t, SYSTEMTIME* st) {
  // Bounds the value before the conversion to an integer; the exact year limits are checked once
  // the date is known.
  if (!std::isfinite(t) || std::fabs(t) > 4e6) return false;
  const std::int64_t ms = llrintl(static_cast<long double>(t) * MillisecondsPerDay);
  const std::int64_t days = FloorDiv(ms, MillisecondsPerDay);
  const std::int64_t msOfDay = ms - days * MillisecondsPerDay;
  const CivilDate date = CivilFromDays(days);
  if (date.Year < 1 || date.Year > 9999) return false;
  st->wYear = static_cast<WORD>(date.Year);
  st->wMonth = static_cast<WORD>(date.Month);
  st->wDayOfWeek = static_cast<WORD>(date.DayOfWeek);
  st->wDay = static_cast<WORD>(date.Day);
  st->wHour = static_cast<WORD>(msOfDay / 3600000);
  st->wMinute = static_cast<WORD>(msOfDay / 60000 % 60);
  st->wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(msOfDay % 1000);
  return true;
}

DateTime SystemTimeToDateTime(const SYSTEMTIME& st) {
  const std::int64_t ms =
      ((static_cast<std::int64_t>(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
  // The time is added to negative day numbers too: day -2 at 18:00 is -1.25.
  return EncodeDate(st.wYear, st.wMonth, st.wDay) + static_cast<double>(ms) / MillisecondsPerDay;
}

namespace {

ClockFunction& Clock() {
  static ClockFunction clock = nullptr;
  return clock;
}

}  // namespace

void SetClock(ClockFunction clock) { Clock() = clock; }

ClockFunction ReplacedClock() { return Clock(); }

DateTime Now() {
  if (Clock() != nullptr) return Clock()();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  time_t seconds = ts.tv_sec;
  tzset();
  localtime_r(&seconds, &local);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  // A leap second (60) is folded into second 59, so it does not run into the next minute.
  st.wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  st.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
  return SystemTimeToDateTime(st);
}

// Overwrites the shared object in place, so references handed out earlier see the new values.
void LoadRegionalSettings() { Settings() = ReadRegionalSettings(); }

const RegionalSettings& CurrentRegionalSettings() { return Settings(); }

std::string DateTimeToString(DateTime t) {
  SYSTEMTIME st{};
  if (!DateTimeToSystemTime(t, &st)) return std::string();
  std::tm tm{};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_wday = st.wDayOfWeek;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  tm.tm_yday = static_cast<int>(EncodeDate(st.wYear, st.wMonth, st.wDay) - EncodeDate(st.wYear, 1, 1));
  const RegionalSettings& s = Settings();
  std::string text = Strftime(s.ShortDateFormat, tm);
  // Milliseconds do not count: 0.4 s after midnight still shows the date alone.
  if (st.wHour != 0 || st.wMinute != 0 || st.wSecond != 0) {
    text += ' ';
    text += Strftime(s.LongTimeFormat, tm);
  }
  return text;
}

}  // namespace platform
