#include "astro/local_time.h"

#include "platform/runtime/datetime.h"
#include "platform/runtime/timezone.h"

namespace selvara {

// The bias of GetTimeZoneInformation's record for the time that holds now
// (Bias plus StandardBias or DaylightBias; Bias alone in a zone without
// daylight-saving rules; 0 on failure), which the platform works out
// without the record's dates of change.
std::int32_t UtcBiasMinutes() { return platform::GetCurrentTimeZoneBias(); }

std::int32_t UtcBiasMinutesAt(DateTime t) {
  platform::SYSTEMTIME universal{}, local{};
  if (!platform::DateTimeToSystemTime(t, &universal) ||
      !platform::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return UtcBiasMinutes();
  const Extended minutes =
      (static_cast<Extended>(platform::SystemTimeToDateTime(universal)) - platform::SystemTimeToDateTime(local)) * 1440;
  return Round32(minutes);
}

DateTime LocalDateTimeOf(DateTime t) {
  const std::int32_t b = UtcBiasMinutesAt(t);
  return ToDateTime(t - static_cast<Extended>(b) / 1440);
}

std::string FormatLocalDateTime(DateTime t) { return platform::DateTimeToString(LocalDateTimeOf(t)); }

}  // namespace selvara
