#include "platform/runtime/timezone.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

constexpr time_t Day = 86400;
constexpr time_t Week = 7 * Day;
// How far from now, in weeks, the periods of standard and daylight time next
// to the current one are looked for: a year and a little more.
constexpr int SearchWeeks = 53;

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

long OffsetAt(time_t t) {
  ZoneState s{};
  return StateAt(t, &s) ? s.OffsetSeconds : 0;
}

bool DaylightAt(time_t t) {
  ZoneState s{};
  return StateAt(t, &s) && s.Daylight;
}

LONG MinutesWest(long offsetSeconds) {
  long west = -offsetSeconds;
  return static_cast<LONG>(west >= 0 ? (west + 30) / 60 : -((-west + 30) / 60));
}

void CopyName(WCHAR (&to)[32], const char* from) {
  std::size_t i = 0;
  for (; i < 31 && from[i] != '\0'; ++i) to[i] = static_cast<unsigned char>(from[i]);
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

// The first second in (from, to] whose state differs from that at from in
// the daylight flag (or, with byOffset, in the offset), found by halving;
// the state at to must differ so.
time_t Change(time_t from, time_t to, bool byOffset) {
  ZoneState a{};
  StateAt(from, &a);
  while (to - from > 1) {
    const time_t mid = from + (to - from) / 2;
    ZoneState m{};
    StateAt(mid, &m);
    const bool same = byOffset ? m.OffsetSeconds == a.OffsetSeconds : m.Daylight == a.Daylight;
    if (same)
      from = mid;
    else
      to = mid;
  }
  return to;
}

// The period around now in which the daylight flag stays as it is now: the
// first second of it and the first second after it, each found when it lies
// within SearchWeeks of now (sampled a week apart, then halved; a period of
// the other kind shorter than a week can be missed, which leaves the offset
// in force now as it is).
struct Period {
  bool HaveStart, HaveEnd;
  time_t Start, End;
};

Period CurrentPeriod(time_t now) {
  const bool daylight = DaylightAt(now);
  Period p{};
  for (int k = 1; k <= SearchWeeks; ++k) {
    const time_t t = now - k * Week;
    if (DaylightAt(t) != daylight) {
      p.HaveStart = true;
      p.Start = Change(t, t + Week, false);
      break;
    }
  }
  for (int k = 1; k <= SearchWeeks; ++k) {
    const time_t t = now + k * Week;
    if (DaylightAt(t) != daylight) {
      p.HaveEnd = true;
      p.End = Change(t - Week, t, false);
      break;
    }
  }
  return p;
}

// The universal time of a local time given in seconds, read in the
// machine's zone. A local time that occurs twice (when the clock is set
// back) is the earlier instant; one that is skipped (when the clock is set
// forward) is read with the offset in force before the change, which gives
// the last second before it. Both readings keep the offset in force until
// the change has been passed.
time_t ResolveLocal(time_t local) {
  const long early = OffsetAt(local - Day), late = OffsetAt(local + Day);
  const time_t first = local - early, second = local - late;
  const bool firstHolds = OffsetAt(first) == early, secondHolds = OffsetAt(second) == late;
  if (firstHolds && secondHolds) return first < second ? first : second;
  if (firstHolds) return first;
  if (secondHolds) return second;
  if (early != late) {
    // Skipped: the change lies between the two readings.
    const time_t from = first < second ? first : second, to = first < second ? second : first;
    if (OffsetAt(from) != OffsetAt(to)) return Change(from, to, true) - 1;
  }
  const time_t guess = local - OffsetAt(local);
  return local - OffsetAt(guess);
}

// The current instant: the system clock's, or, while the run-time's clock is
// replaced, the universal time of the local time it gives.
bool CurrentInstant(time_t* now) {
  const ClockFunction clock = ReplacedClock();
  if (clock == nullptr) {
    *now = time(nullptr);
    return true;
  }
  const long double local = clock();
  if (!std::isfinite(local) || std::fabs(local) > 4e6L) return false;
  const long double seconds = std::floor((local - 25569) * 86400 + 0.0005L);
  *now = ResolveLocal(static_cast<time_t>(seconds));
  return true;
}

}  // namespace

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  std::memset(info, 0, sizeof *info);
  tzset();  // re-reads the zone when TZ or /etc/localtime has changed
  time_t now = 0;
  ZoneState current{};
  if (!CurrentInstant(&now) || !StateAt(now, &current)) return TIME_ZONE_ID_INVALID;

  // The rules in force now: the current state and, from the periods of the
  // other kind just before and just after the current one, the one that
  // belongs with it. A daylight neighbour of standard time belongs with it
  // only if its offset differs (a zone that leaves daylight saving for good
  // often ends its last summer into a standard time of the summer's offset);
  // a standard neighbour of daylight time belongs with it when its offset is
  // the nearer one (a zone that moves across the date line changes its
  // standard offset by a day inside a summer).
  const Period period = CurrentPeriod(now);
  ZoneState before{}, after{};
  const bool haveBefore = period.HaveStart && StateAt(period.Start - 1, &before);
  const bool haveAfter = period.HaveEnd && StateAt(period.End, &after);

  ZoneState standard{}, daylight{};
  if (!current.Daylight) {
    standard = current;
    if (haveBefore && before.OffsetSeconds != current.OffsetSeconds) {
      daylight = before;
    } else if (haveAfter && after.OffsetSeconds != current.OffsetSeconds) {
      daylight = after;
    } else {
      // No daylight saving in the rules in force now.
      info->Bias = MinutesWest(current.OffsetSeconds);
      CopyName(info->StandardName, current.Name);
      return TIME_ZONE_ID_UNKNOWN;
    }
  } else {
    daylight = current;
    auto distance = [&](const ZoneState& s) {
      const long d = s.OffsetSeconds - current.OffsetSeconds;
      return d == 0 ? 0x7FFFFFFFL : (d < 0 ? -d : d);
    };
    if (haveBefore && (!haveAfter || distance(before) <= distance(after)))
      standard = before;
    else if (haveAfter)
      standard = after;
    else
      standard = current;  // daylight time without end: no standard offset to tell
  }

  info->Bias = MinutesWest(standard.OffsetSeconds);
  info->StandardBias = 0;
  info->DaylightBias = MinutesWest(daylight.OffsetSeconds) - info->Bias;
  CopyName(info->StandardName, standard.Name);
  CopyName(info->DaylightName, daylight.Name);
  // The changes that begin and end the current period, in the local time in
  // force before each.
  SYSTEMTIME* into = current.Daylight ? &info->DaylightDate : &info->StandardDate;
  SYSTEMTIME* outOf = current.Daylight ? &info->StandardDate : &info->DaylightDate;
  if (period.HaveStart) ToSystemTime(period.Start - 1, before.OffsetSeconds, into);
  if (period.HaveEnd) ToSystemTime(period.End - 1, current.OffsetSeconds, outOf);
  return current.Daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

// Each branch of GetTimeZoneInformation gives MinutesWest of the offset now
// as the sum: the standard branches put it in Bias with StandardBias 0, the
// daylight branch sets DaylightBias to it less Bias, and the branch without
// daylight saving puts it in Bias; its failure is the failure here.
LONG GetCurrentTimeZoneBias() {
  tzset();  // as GetTimeZoneInformation: re-reads a changed zone
  time_t now = 0;
  ZoneState current{};
  if (!CurrentInstant(&now) || !StateAt(now, &current)) return 0;
  return MinutesWest(current.OffsetSeconds);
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
