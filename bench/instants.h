// The instants every benchmark of the update runs over: local DateTime values
// from 2024-01-01 (zone UTC), t_i = 45292 + 1.3713 i + 0.000173 (i mod 97),
// i = 0..1999, so that the phases, the hours of the day and the days of the
// lunation are all visited; with the default place.
#pragma once

namespace selvara::bench {

constexpr int InstantCount = 2000;

constexpr double Instant(int i) { return 45292 + 1.3713 * i + 0.000173 * (i % 97); }

}  // namespace selvara::bench
