// The machine's offset from universal time and the text of an instant in
// local time.
#pragma once

#include <cstdint>
#include <string>

#include "astro/numeric.h"

namespace selvara {

// Minutes to add to local time to obtain universal time, in force now:
// positive west of Greenwich, -60 for Central European winter time, -120 for
// its summer time. The zone is asked afresh at every call. A zone without
// daylight-saving rules gives its real offset (Asia/Tokyo -540); a failed
// query gives 0.
std::int32_t UtcBiasMinutes();

// The same offset as in force at the universal-time instant t, from the
// zone's rules for that instant (summer time for a summer instant).
std::int32_t UtcBiasMinutesAt(DateTime t);

// The local date-time text of the universal-time instant t, shown with the
// offset in force at t: the user's short date, then the time with seconds,
// or the date alone at exact local midnight.
std::string FormatLocalDateTime(DateTime t);

// Its first step: the local DateTime that text shows, t less the offset in
// force at t. The text is the platform's DateTimeToString of it.
DateTime LocalDateTimeOf(DateTime t);

}  // namespace selvara
