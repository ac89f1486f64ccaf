// Mean sidereal time at Greenwich against the worked values of Astronomical
// Algorithms, ch. 12.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/sidereal.h"

namespace selvara {
namespace {

constexpr Extended Hair = 1e-12L;

TEST(SiderealTime, WorkedValues) {
  const struct {
    const char* Name;
    DateTime Instant;
    Extended Want;
    Extended HalfUnit;
  } cases[] = {
      {"Example 12.a, 1987-04-10 0h UT", 31877, 197.693195L, 0.5e-6L},
      // The instant of Example 12.b; the value worked out in exact arithmetic
      // (the book prints 128.7378734, from shorter arithmetic).
      {"Example 12.b, 1987-04-10 19:21 UT", 31877 + 19.35 / 24, 128.73787328L, 0.5e-8L},
      {"J2000.0, JD 2451545", 36526.5, 280.46061837L, 0.5e-8L},
  };
  for (const auto& c : cases) {
    const Extended got = SiderealTime(c.Instant);
    EXPECT_LE(fabsl(got - c.Want), c.HalfUnit + Hair)
        << c.Name << ": want " << static_cast<double>(c.Want) << " got " << static_cast<double>(got);
  }
}

TEST(SiderealTime, StaysInOneTurn) {
  // A day and a third in steps of about an hour passes 360 at least once.
  for (int i = 0; i <= 30; ++i) {
    const Extended got = SiderealTime(31877 + i * 0.0437);
    EXPECT_GE(got, 0) << i;
    EXPECT_LT(got, 360) << i;
  }
}

}  // namespace
}  // namespace selvara
