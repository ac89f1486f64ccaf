// The machine's time zone, from the system's time-zone database (TZ, or
// /etc/localtime when TZ is unset), asked afresh at every call, so that a
// change of the system's zone shows at the next call.
#pragma once

#include "platform/runtime/datetime.h"
#include "platform/runtime/types.h"

namespace platform {

// The zone's rules in force at the current instant: its offsets in minutes
// to add to local time to obtain universal time (positive west of
// Greenwich), its names, and the changes that began and will end the
// current standard or daylight period, each in the local time in force
// before it (all zero where none lies within a year of now).
struct TIME_ZONE_INFORMATION {
  LONG Bias;  // of standard time
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;  // the change to standard time, or all zero
  LONG StandardBias;        // added to Bias in standard time (0)
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;  // the change to daylight time, or all zero
  LONG DaylightBias;        // added to Bias in daylight time
};

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;  // the zone has no daylight-saving rules
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// Fills the record for the rules in force now and tells whether standard or
// daylight time holds now (TIME_ZONE_ID_UNKNOWN when those rules have no
// daylight saving, TIME_ZONE_ID_INVALID on failure). Bias plus the bias of
// the time that holds is always the offset in force now, also in a year in
// which the zone changed its standard offset. Now is the system clock's
// instant or, while the run-time's clock is replaced (SetClock), the
// instant of the local time that clock gives: a local time that occurs
// twice is the earlier instant, a skipped one is read with the offset in
// force before the change.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);

// That offset alone, in minutes west of universal time: Bias plus
// StandardBias or DaylightBias of the record, as GetTimeZoneInformation
// fills it, for the id it returns (Bias alone for TIME_ZONE_ID_UNKNOWN), and
// 0 where it returns TIME_ZONE_ID_INVALID; without its search of the
// period's changes, which the sum does not need.
LONG GetCurrentTimeZoneBias();

// Converts a universal time to the local time of the machine's zone with the
// zone's rules in force at that instant (the zone argument must be null: only
// the machine's own zone is known). False when the conversion fails.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime);

}  // namespace platform
