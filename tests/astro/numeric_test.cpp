// Rounding, truncation and the conversions that raise when out of range.
#include <gtest/gtest.h>

#include "astro/numeric.h"

namespace selvara {
namespace {

TEST(Round, TiesGoToEven) {
  const struct {
    // Rounding half up would give 3 for 2.5 and 13 for 12.5; 2.500001 is past the tie, so it goes
    // to 3.
    Extended In;
    std::int64_t Out;
  } cases[] = {{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {0.5L, 0}, {1.5L, 2}, {-0.4L, 0}, {12.5L, 12}, {2.500001L, 3}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.In), c.Out) << static_cast<double>(c.In);
}

TEST(TruncIntFrac, TowardZero) {
  EXPECT_EQ(Trunc(-1.75L), -1);
  EXPECT_EQ(Trunc(1.75L), 1);
  EXPECT_EQ(Int(-1.25L), -1.0L);
  // The fraction keeps the sign of its argument, so the two parts add up again: -1.0 + -0.25 =
  // -1.25.
  EXPECT_EQ(Frac(-1.25L), -0.25L);
  EXPECT_EQ(Frac(2.75L), 0.75L);
}

TEST(Conversions, OutOfRangeRaisesInvalidOperation) {
  // The 64-bit limit is about 9.22e18; 3e9 fits 64 bits but not 32, so it serves only the 32-bit
  // conversions.
  const Extended tooBig[] = {9.3e18L, -9.3e18L, 3e9L};
  for (Extended x : {tooBig[0], tooBig[1]}) {
    EXPECT_THROW(Round(x), ArithmeticError);
    EXPECT_THROW(Trunc(x), ArithmeticError);
  }
  EXPECT_THROW(Round32(tooBig[2]), ArithmeticError);
  EXPECT_THROW(Trunc32(-tooBig[2]), ArithmeticError);
  // The limit applies after rounding: this argument exceeds 2147483647 but rounds down to it.
  EXPECT_EQ(Round32(2147483647.4L), 2147483647);
}

TEST(Divide, FaultsByKind) {
  // Zero over zero is a separate fault from a nonzero value over zero. In the last row both
  // operands are finite, but the quotient 1e8000 exceeds the extended range.
  const struct {
    Extended A, B;
    ArithmeticFault Fault;
  } cases[] = {{1, 0, ArithmeticFault::DivisionByZero},
               {-3, 0, ArithmeticFault::DivisionByZero},
               {0, 0, ArithmeticFault::InvalidOperation},
               {1e4000L, 1e-4000L, ArithmeticFault::Overflow}};
  for (const auto& c : cases) {
    try {
      Divide(c.A, c.B);
      ADD_FAILURE() << "no error";
    } catch (const ArithmeticError& e) {
      EXPECT_EQ(e.Fault, c.Fault);
    }
  }
  EXPECT_EQ(Divide(1, 4), 0.25L);
}

TEST(ToDateTime, OverflowRaises) {
  // Finite as an Extended, but beyond the largest double, about 1.8e308.
  EXPECT_THROW(ToDateTime(1e400L), ArithmeticError);
  EXPECT_EQ(ToDateTime(36526.5L), 36526.5);
}

TEST(SquareRoot, NegativeRaises) {
  // Even a tiny negative argument raises instead of being taken as zero.
  EXPECT_THROW(SquareRoot(-1e-30L), ArithmeticError);
  EXPECT_EQ(SquareRoot(0), 0);
}

}  // namespace
}  // namespace selvara
