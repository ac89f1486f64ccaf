// The current instant of the report, from the clock and the time zone.
#pragma once

#include "astro/numeric.h"

namespace selvara {

// The current instant in universal time: the clock's local time plus the
// offset from universal time in force now.
DateTime CurrentUniversalTime();

}  // namespace selvara
