#include "astro/local_time.h"

#include "platform/runtime/datetime.h"
#include "platform/runtime/timezone.h"

namespace selvara {

std::int32_t UtcBiasMinutes() {
  platform::TIME_ZONE_INFORMATION info{};
  switch (platform::GetTimeZoneInformation(&info)) {
    case platform::TIME_ZONE_ID_STANDARD: return info.Bias + info.StandardBias;
    case platform::TIME_ZONE_ID_DAYLIGHT: return info.Bias + info.DaylightBias;
    // A zone without daylight-saving rules still has its offset.
    case platform::TIME_ZONE_ID_UNKNOWN: return info.Bias;
    default: return 0;
  }
}

std::int32_t UtcBiasMinutesAt(DateTime t) {
  platform::SYSTEMTIME universal{}, local{};
  if (!platform::DateTimeToSystemTime(t, &universal) ||
      !platform::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return UtcBiasMinutes();
  const Extended minutes = (static_cast<Extended>(platform::SystemTimeToDateTime(universal)) -
                            platform::SystemTimeToDateTime(local)) * 1440;
  return Round32(minutes);
}

DateTime LocalDateTimeOf(DateTime t) {
  const std::int32_t b = UtcBiasMinutesAt(t);
  return ToDateTime(t - static_cast<Extended>(b) / 1440);
}

std::string FormatLocalDateTime(DateTime t) { return platform::DateTimeToString(LocalDateTimeOf(t)); }

}  // namespace selvara
