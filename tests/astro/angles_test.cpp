// Angle reduction, degree trigonometry and the inverse functions, with the
// faults they raise.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/angles.h"

namespace selvara {
namespace {

struct NormalizeCase {
  Extended In;
  Extended Out;
};

// Turns are counted downwards, so negative angles land in the same range: -360.5 gains two turns
// and gives 359.5, while 1e6 loses 2777 turns (999720) and leaves 280.
TEST(NormalizeDegrees, ReducesToOneTurn) {
  const NormalizeCase cases[] = {
      {-30, 330},           {360, 0}, {720, 0},    {540, 180}, {180, 180}, {-180, 180}, {-360.5L, 359.5L},
      {359.999L, 359.999L}, {0, 0},   {1e6L, 280},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDegrees(c.In), c.Out) << static_cast<double>(c.In);
}

// Extended values just below 360 lie about 3e-17 apart, so 360 - 1e-20 rounds to 360 itself and
// the result can reach the upper end.
TEST(NormalizeDegrees, TinyNegativeGivesExactly360) { EXPECT_EQ(NormalizeDegrees(-1e-20L), 360.0L); }

TEST(NormalizeDegrees, HugeValuesRaiseInvalidOperation) {
  try {
    // 1e22 / 360 is about 2.8e19 turns, past the signed 64-bit limit of about 9.2e18; the 3e21
    // below makes about 8.3e18 and fits.
    NormalizeDegrees(1e22L);
    FAIL() << "no error";
  } catch (const ArithmeticError& e) {
    EXPECT_EQ(e.Fault, ArithmeticFault::InvalidOperation);
  }
  // Just inside the integer range the product n * 360 is still formed exactly.
  const Extended big = 3.0e21L;
  const Extended r = NormalizeDegrees(big);
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 360);
}

TEST(DegreeTrigonometry, WorkedValues) {
  EXPECT_EQ(SinDeg(390), SinDeg(30));
  EXPECT_NEAR(static_cast<double>(SinDeg(30)), 0.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(CosDeg(-60)), 0.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(TanDeg(45)), 1.0, 1e-15);
  // 90 degrees in radians is only close to pi/2, so the tangent is huge yet finite; the double
  // nearest pi/2 would give about 1.6e16 and miss this bound.
  const Extended t90 = TanDeg(90);
  EXPECT_TRUE(std::isfinite(t90));
  EXPECT_GT(fabsl(t90), 1e17L);
  EXPECT_TRUE(std::isfinite(TanDeg(270)));
}

TEST(InverseFunctions, WorkedValues) {
  EXPECT_NEAR(static_cast<double>(ArcSinDeg(0.5L)), 30.0, 1e-13);
  // Doubles near 90 lie about 1.4e-14 apart, so 1e-15 demands the exact double here.
  EXPECT_NEAR(static_cast<double>(ArcCosDeg(0)), 90.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(ArcCosDeg(0.5L)), 60.0, 1e-13);
  EXPECT_NEAR(static_cast<double>(ArcTanDeg(1)), 45.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(ArcCosRad(0.5L)), M_PI / 3, 1e-15);
}

struct RaiseCase {
  const char* Name;
  Extended (*Function)(Extended);
  Extended Argument;
  ArithmeticFault Fault;
};

// Exactly 1 or -1 gives DivisionByZero, a larger magnitude InvalidOperation.
TEST(InverseFunctions, RaiseAtAndBeyondTheEnds) {
  const RaiseCase cases[] = {
      {"ArcSinDeg(1)", ArcSinDeg, 1, ArithmeticFault::DivisionByZero},
      {"ArcSinDeg(-1)", ArcSinDeg, -1, ArithmeticFault::DivisionByZero},
      {"ArcCosDeg(1)", ArcCosDeg, 1, ArithmeticFault::DivisionByZero},
      {"ArcCosDeg(1.0000001)", ArcCosDeg, 1.0000001L, ArithmeticFault::InvalidOperation},
      {"ArcSinDeg(-2)", ArcSinDeg, -2, ArithmeticFault::InvalidOperation},
      {"ArcSinRad(1)", ArcSinRad, 1, ArithmeticFault::DivisionByZero},
      {"ArcCosRad(-1.5)", ArcCosRad, -1.5L, ArithmeticFault::InvalidOperation},
  };
  for (const auto& c : cases) {
    try {
      c.Function(c.Argument);
      // Unlike FAIL, this does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << c.Name << " did not raise";
    } catch (const ArithmeticError& e) {
      EXPECT_EQ(e.Fault, c.Fault) << c.Name;
    }
  }
}

TEST(ArcTan2Deg, QuadrantsAndRange) {
  struct Case {
    Extended Y, X, Degrees;
  };
  // A negative X adds 180 to the arctangent of Y / X: (-1, -1) gives 45 + 180 = 225, while (-1, 1)
  // stays at -45.
  const Case cases[] = {{1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, -45}, {0, -1, 180}, {0, 1, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(static_cast<double>(ArcTan2Deg(c.Y, c.X)), static_cast<double>(c.Degrees), 1e-13)
        << static_cast<double>(c.Y) << "," << static_cast<double>(c.X);
  // -0 is not negative: no half turn is added.
  EXPECT_EQ(ArcTan2Deg(-0.0L, -0.0L + 1e-30L), ArcTan2Deg(-0.0L, 1e-30L));
}

TEST(ArcTan2Deg, ZeroDenominatorRaises) {
  try {
    ArcTan2Deg(1, 0);
    FAIL();
  } catch (const ArithmeticError& e) {
    EXPECT_EQ(e.Fault, ArithmeticFault::DivisionByZero);
  }
  // 0 / 0 is an invalid operation, not a division by zero, whatever the sign of the zero.
  try {
    ArcTan2Deg(0, -0.0L);
    FAIL();
  } catch (const ArithmeticError& e) {
    EXPECT_EQ(e.Fault, ArithmeticFault::InvalidOperation);
  }
}

}  // namespace
}  // namespace selvara
