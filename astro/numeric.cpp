#include "astro/numeric.h"

#include <cfloat>
#include <cmath>

namespace selvara {

namespace {

const char* FaultText(ArithmeticFault fault) {
  switch (fault) {
    case ArithmeticFault::InvalidOperation: return "Invalid floating point operation";
    case ArithmeticFault::DivisionByZero: return "Floating point division by zero";
    case ArithmeticFault::Overflow: return "Floating point overflow";
  }
  return "Floating point error";
}

// 2^63 and 2^31, exact in extended precision.
constexpr Extended TwoTo63 = 9223372036854775808.0L;
constexpr Extended TwoTo31 = 2147483648.0L;

// A whole number r with -2^63 <= r < 2^63 as an integer. It converts exactly
// whatever the rounding mode, so llrintl (one store in the current mode)
// gives what a cast gives; a cast of an extended value sets the x87 control
// word to truncation and back around the store, which stalls the pipeline
// and was the costliest step of every reduction to 0..360 degrees.
std::int64_t WholeToInteger(Extended r) { return static_cast<std::int64_t>(llrintl(r)); }

}  // namespace

ArithmeticError::ArithmeticError(ArithmeticFault fault) : std::runtime_error(FaultText(fault)), Fault(fault) {}

void RaiseArithmeticError(ArithmeticFault fault) { throw ArithmeticError(fault); }

Extended SquareRoot(Extended x) {
  if (!(x >= 0)) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  return sqrtl(x);
}

// rintl rounds in the current rounding mode, which the program never leaves
// at anything but the default round-to-nearest, ties to even. (nearbyintl
// gives the same result but saves and restores the floating-point
// environment on every call.)
std::int64_t Round(Extended x) {
  Extended r = rintl(x);
  if (!(r >= -TwoTo63 && r < TwoTo63)) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  return WholeToInteger(r);
}

std::int64_t Trunc(Extended x) {
  Extended r = truncl(x);
  if (!(r >= -TwoTo63 && r < TwoTo63)) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  return WholeToInteger(r);
}

std::int32_t Round32(Extended x) {
  Extended r = rintl(x);
  if (!(r >= -TwoTo31 && r < TwoTo31)) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  return static_cast<std::int32_t>(WholeToInteger(r));
}

std::int32_t Trunc32(Extended x) {
  Extended r = truncl(x);
  if (!(r >= -TwoTo31 && r < TwoTo31)) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  return static_cast<std::int32_t>(WholeToInteger(r));
}

Extended Int(Extended x) {
  if (x != x) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  return truncl(x);
}

DateTime ToDateTime(Extended x) {
  if (x != x) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  if (!(x >= -static_cast<Extended>(DBL_MAX) && x <= static_cast<Extended>(DBL_MAX)))
    RaiseArithmeticError(ArithmeticFault::Overflow);
  return static_cast<DateTime>(x);
}

}  // namespace selvara
