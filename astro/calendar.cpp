/*
 * Converts between DateTime and Julian Day by one constant offset, with 0 standing for instants
 * before the calendar cut-offs.
 */
#include "astro/calendar.h"

#include "astro/constants.h"
#include "platform/runtime/datetime.h"

namespace selvara {

namespace {

DateTime Date15821014() { return platform::EncodeDate(1582, 10, 14); }
DateTime Date15821015() { return platform::EncodeDate(1582, 10, 15); }

}  // namespace

DateTime Date2000() { return platform::EncodeDate(2000, 1, 1); }

Extended DateTimeToJulian(DateTime t) {
  if (t <= Date15821014()) return 0;
  return t + (JulianDay2000 - Date2000());
}

DateTime JulianToDateTime(Extended j) {
  // Taken from the forward conversion so that both directions share one offset: -115858 +
  // 2415018.5 = 2299160.5.
  const Extended limit = DateTimeToJulian(Date15821015());
  if (j < limit) return 0;
  return ToDateTime(Date2000() + (j - JulianDay2000));
}

}  // namespace selvara
