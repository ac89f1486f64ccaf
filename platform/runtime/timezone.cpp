#include "platform/runtime/timezone.h"

#include <cstring>
#include <ctime>

namespace platform {

namespace {

// The zone's state at one instant.
struct ZoneState {
  long OffsetSeconds;  // east of Greenwich
  bool Daylight;
  char Name[16];
};

bool StateAt(time_t t, ZoneState* state) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return false;
  state->OffsetSeconds = tm.tm_gmtoff;
  state->Daylight = tm.tm_isdst > 0;
  std::strncpy(state->Name, tm.tm_zone != nullptr ? tm.tm_zone : "", sizeof state->Name - 1);
  state->Name[sizeof state->Name - 1] = '\0';
  return true;
}

LONG MinutesWest(long offsetSeconds) {
  long west = -offsetSeconds;
  return static_cast<LONG>(west >= 0 ? (west + 30) / 60 : -((-west + 30) / 60));
}

void CopyName(WCHAR (&to)[32], const char* from) {
  std::size_t i = 0;
  for (; from[i] != '\0' && i < 31; ++i) to[i] = static_cast<unsigned char>(from[i]);
  for (; i < 32; ++i) to[i] = 0;
}

bool ToSystemTime(time_t t, long offsetSeconds, SYSTEMTIME* st) {
  time_t local = t + offsetSeconds;
  std::tm tm{};
  if (gmtime_r(&local, &tm) == nullptr) return false;
  st->wYear = static_cast<WORD>(tm.tm_year + 1900);
  st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st->wDay = static_cast<WORD>(tm.tm_mday);
  st->wHour = static_cast<WORD>(tm.tm_hour);
  st->wMinute = static_cast<WORD>(tm.tm_min);
  st->wSecond = static_cast<WORD>(tm.tm_sec);
  st->wMilliseconds = 0;
  return true;
}

// The first second in (from, to] whose daylight flag differs from that at
// from, found by halving; from and to must differ in that flag.
time_t Transition(time_t from, time_t to) {
  ZoneState a{};
  StateAt(from, &a);
  while (to - from > 1) {
    time_t mid = from + (to - from) / 2;
    ZoneState m{};
    StateAt(mid, &m);
    if (m.Daylight == a.Daylight) from = mid; else to = mid;
  }
  return to;
}

}  // namespace

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  std::memset(info, 0, sizeof *info);
  tzset();  // re-reads the zone when TZ or /etc/localtime has changed
  const time_t now = time(nullptr);
  ZoneState current{};
  if (!StateAt(now, &current)) return TIME_ZONE_ID_INVALID;

  // Sample the current year twice a month for its standard and daylight
  // states and the instants where one turns into the other.
  std::tm year{};
  localtime_r(&now, &year);
  std::tm start{};
  start.tm_year = year.tm_year;
  start.tm_mday = 1;
  start.tm_isdst = -1;
  const time_t yearStart = timegm(&start);
  constexpr time_t HalfMonth = 15 * 86400;
  ZoneState standard{}, daylight{};
  bool haveStandard = false, haveDaylight = false;
  time_t toDaylight = 0, toStandard = 0;
  ZoneState previous{};
  StateAt(yearStart, &previous);
  for (int i = 0; i <= 24; ++i) {
    const time_t t = yearStart + i * HalfMonth;
    ZoneState s{};
    StateAt(t, &s);
    if (s.Daylight && !haveDaylight) { daylight = s; haveDaylight = true; }
    if (!s.Daylight && !haveStandard) { standard = s; haveStandard = true; }
    if (i > 0 && s.Daylight != previous.Daylight) {
      const time_t when = Transition(t - HalfMonth, t);
      if (s.Daylight) toDaylight = when; else toStandard = when;
    }
    previous = s;
  }

  if (!haveDaylight) {
    info->Bias = MinutesWest(current.OffsetSeconds);
    CopyName(info->StandardName, current.Name);
    return TIME_ZONE_ID_UNKNOWN;
  }
  if (!haveStandard) standard = current;
  info->Bias = MinutesWest(standard.OffsetSeconds);
  info->StandardBias = 0;
  info->DaylightBias = MinutesWest(daylight.OffsetSeconds) - info->Bias;
  CopyName(info->StandardName, standard.Name);
  CopyName(info->DaylightName, daylight.Name);
  // The transition instants, in the local time in force before each.
  if (toStandard != 0) ToSystemTime(toStandard - 1, daylight.OffsetSeconds, &info->StandardDate);
  if (toDaylight != 0) ToSystemTime(toDaylight - 1, standard.OffsetSeconds, &info->DaylightDate);
  return current.Daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime) {
  if (zone != nullptr || universalTime == nullptr || localTime == nullptr) return FALSE;
  std::tm utc{};
  utc.tm_year = universalTime->wYear - 1900;
  utc.tm_mon = universalTime->wMonth - 1;
  utc.tm_mday = universalTime->wDay;
  utc.tm_hour = universalTime->wHour;
  utc.tm_min = universalTime->wMinute;
  utc.tm_sec = universalTime->wSecond;
  const time_t t = timegm(&utc);
  tzset();
  ZoneState s{};
  if (!StateAt(t, &s)) return FALSE;
  if (!ToSystemTime(t, s.OffsetSeconds, localTime)) return FALSE;
  localTime->wMilliseconds = universalTime->wMilliseconds;
  return TRUE;
}

}  // namespace platform
