// Numeric conventions shared by the whole ephemeris: extended precision,
// the stated pi, ties-to-even rounding, and arithmetic faults that raise.
//
// Every intermediate value is an 80-bit x87 extended float. A fault (the
// square root of a negative number, 0/0, a conversion to an integer out of
// range, a division of a non-zero value by zero, an overflow) raises an
// ArithmeticError at the operation that causes it; it never yields a NaN or
// an infinity silently. Underflow and inexact results are silent.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace selvara {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the ephemeris needs the 80-bit extended format (64-bit significand)");

// An instant: days since 1899-12-30 00:00, the fraction the time of day.
using DateTime = double;

inline constexpr Extended Pi = 3.14159265358979323851L;
inline constexpr Extended HalfPi = 1.57079632679489661926L;

enum class ArithmeticFault : std::uint8_t { InvalidOperation, DivisionByZero, Overflow };

struct ArithmeticError : std::runtime_error {
  explicit ArithmeticError(ArithmeticFault fault);
  ArithmeticFault Fault;
};

[[noreturn]] void RaiseArithmeticError(ArithmeticFault fault);

// a / b. Raises DivisionByZero for a non-zero a over 0, InvalidOperation for
// 0/0 (or a NaN operand), Overflow when the quotient leaves the range.
inline Extended Divide(Extended a, Extended b) {
  if (b == 0) {
    if (a == 0 || a != a) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
    RaiseArithmeticError(ArithmeticFault::DivisionByZero);
  }
  Extended q = a / b;
  if (q != q) RaiseArithmeticError(ArithmeticFault::InvalidOperation);
  if (q - q != 0) RaiseArithmeticError(ArithmeticFault::Overflow);
  return q;
}

// Square root; InvalidOperation for a negative operand.
Extended SquareRoot(Extended x);

// Nearest integer, ties to even, as a 64-bit signed integer. InvalidOperation
// when the value does not fit (or is not a number).
std::int64_t Round(Extended x);

// Toward zero, as a 64-bit signed integer; InvalidOperation when out of range.
std::int64_t Trunc(Extended x);

// The same two conversions into a 32-bit signed integer.
std::int32_t Round32(Extended x);
std::int32_t Trunc32(Extended x);

// Toward zero, the result a float.
Extended Int(Extended x);

// x - Int(x); it has the sign of x.
inline Extended Frac(Extended x) { return x - Int(x); }

// Narrows an extended value to a 64-bit DateTime, rounding to nearest;
// Overflow when it leaves the double range, InvalidOperation for a NaN.
DateTime ToDateTime(Extended x);

}  // namespace selvara
