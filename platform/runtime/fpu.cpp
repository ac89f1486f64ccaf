/*
 * Reads and loads the x87 control word by inline assembly and clears exception flags; on other
 * processors the word reads as 0 and setting it does nothing.
 */
#include "platform/runtime/fpu.h"

#include <cfenv>

namespace platform {

#if defined(__x86_64__) || defined(__i386__)
WORD Get8087CW() {
  WORD cw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

void Set8087CW(WORD controlWord) { __asm__ volatile("fldcw %0" : : "m"(controlWord)); }

void ClearFpuExceptions() {
  // fnclex reaches only the x87 flags; the library call also covers SSE.
  __asm__ volatile("fnclex");
  std::feclearexcept(FE_ALL_EXCEPT);
}
#else
WORD Get8087CW() { return 0; }
void Set8087CW(WORD) {}
void ClearFpuExceptions() { std::feclearexcept(FE_ALL_EXCEPT); }
#endif

}  // namespace platform
