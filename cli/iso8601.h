// Instants as ISO 8601 texts: read with "Z" or an offset, written in
// universal time with milliseconds.
#pragma once

#include <string>

#include "astro/numeric.h"

namespace selvara {

// YYYY-MM-DDTHH:MM[:SS[.fraction]] followed by Z, +HH:MM, -HH:MM, +HHMM or
// +HH ("T" may also be a blank), read to the millisecond (a finer fraction
// is rounded, half up). The universal time must lie in the years 1583 to
// 9998, so that every instant read can be written back and read again to
// the same value. False, with the reason in *why, for anything else.
bool ParseIsoInstant(const std::string& text, DateTime* universal, std::string* why);

// "2004-12-12T01:30:02.930Z", rounded to the millisecond; empty outside the
// years 1 to 9999.
std::string FormatIsoInstant(DateTime universal);

}  // namespace selvara
