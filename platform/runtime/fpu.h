// The processor's floating-point control word and exception flags.
#pragma once

#include "platform/runtime/types.h"

namespace platform {

// The x87 control word (precision, rounding, exception masks).
WORD Get8087CW();
void Set8087CW(WORD controlWord);
// Clears the pending floating-point exception flags.
void ClearFpuExceptions();

}  // namespace platform
