/*
 * Turns the local clock reading into universal time by adding the time-zone bias in days: -60
 * minutes takes off 1/24.
 */
#include "report/core/universal_time.h"

#include "astro/local_time.h"
#include "platform/runtime/datetime.h"

namespace selvara {

DateTime CurrentUniversalTime() {
  const std::int32_t bias = UtcBiasMinutes();
  const DateTime local = platform::Now();
  return ToDateTime(local + static_cast<Extended>(bias) / 1440);
}

}  // namespace selvara
