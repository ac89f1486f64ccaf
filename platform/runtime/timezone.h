// The machine's time zone, from the system's time-zone database (TZ, or
// /etc/localtime when TZ is unset), asked afresh at every call, so that a
// change of the system's zone shows at the next call.
#pragma once

#include "platform/runtime/datetime.h"
#include "platform/runtime/types.h"

namespace platform {

// The zone's offsets in minutes to add to local time to obtain universal
// time (positive west of Greenwich), its names and its transition dates of
// the current year.
struct TIME_ZONE_INFORMATION {
  LONG Bias;  // of standard time
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;  // the change to standard time this year, or all zero
  LONG StandardBias;        // added to Bias in standard time (0)
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;  // the change to daylight time this year, or all zero
  LONG DaylightBias;        // added to Bias in daylight time
};

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;  // the zone has no daylight-saving rules
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// Fills the record for the zone in force now and tells whether standard or
// daylight time holds now (TIME_ZONE_ID_UNKNOWN for a zone without
// daylight saving this year, TIME_ZONE_ID_INVALID on failure).
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);

// Converts a universal time to the local time of the machine's zone with the
// zone's rules in force at that instant (the zone argument must be null: only
// the machine's own zone is known). False when the conversion fails.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime);

}  // namespace platform
