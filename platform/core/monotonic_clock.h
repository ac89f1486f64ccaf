// The surfaces' tick count: milliseconds on the monotonic clock, which no
// change of the date or time of day moves.
#pragma once

#include <cstdint>

namespace platform {

std::uint64_t MonotonicMs();

}  // namespace platform
