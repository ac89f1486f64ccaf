// Number to text in the general 15-digit form and text to number, with the
// user's decimal separator.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/numbers.h"
#include "tests/platform/environment.h"

namespace platform {
namespace {

// Pins the conversions between numbers and text to exact results under two locales. Each test
// first sets its locale through a ScopedLocale held to the end of the test, since the decimal
// separator expected on both sides depends on it. The C.UTF-8 tests cover digits, exponents and
// malformed text, the de_DE.UTF-8 ones the comma.
TEST(FloatToStr, GeneralFormWithFifteenDigits) {
  selvara::testing::ScopedLocale locale("C.UTF-8");
  const struct {
    long double Value;
    const char* Text;
  } cases[] = {
      {55.03L, "55.03"},
      {1.25L, "1.25"},
      {0, "0"},
      {-0.0L, "0"},
      {100, "100"},
      {-10.75L, "-10.75"},
      {0.1L, "0.1"},
      {0.0001L, "0.0001"},
      {0.00001L, "1E-5"},
      {0.000015L, "1.5E-5"},
      {999999999999999.0L, "999999999999999"},
      {1e15L, "1E15"},
      {1.5e20L, "1.5E20"},
      {123456789.123456789L, "123456789.123457"},
      {0.333333333333333333L, "0.333333333333333"},
      {9.9999999999999999L, "10"},
  };
  // The pairs sit on both sides of each switch of form: 999999999999999 fits fifteen digits and
  // stays plain, 1e15 needs sixteen and becomes 1E15; 0.0001 stays plain, 0.00001 becomes 1E-5.
  // Rounding can carry, so 9.9999999999999999 gives 10, and negative zero loses its sign.
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Text);
}

TEST(FloatToStr, CommaLocale) {
  selvara::testing::ScopedLocale locale("de_DE.UTF-8");
  ASSERT_TRUE(locale.available());
  EXPECT_EQ(FloatToStr(1.25L), "1,25");
  EXPECT_EQ(FloatToStr(1.5e-5L), "1,5E-5");
}

TEST(StrToFloat, AcceptedForms) {
  selvara::testing::ScopedLocale locale("C.UTF-8");
  const struct {
    const char* Text;
    long double Value;
  } cases[] = {
      {"12.5", 12.5L}, {" 12.5 ", 12.5L}, {"+1e3", 1000},        {"-1E-2", -0.01L}, {".5", 0.5L},
      {"5.", 5},       {"007", 7},        {"1e-4000", 1e-4000L}, {"55.03", 55.03L},
  };
  for (const auto& c : cases) {
    // No row expects -1, so a call that returns true without storing a value fails the comparison
    // below.
    long double v = -1;
    EXPECT_TRUE(TryStrToFloat(c.Text, &v)) << c.Text;
    EXPECT_EQ(v, c.Value) << c.Text;
  }
}

TEST(StrToFloat, RejectedForms) {
  selvara::testing::ScopedLocale locale("C.UTF-8");
  for (const char* text :
       {"",      " ",    ".",  "+",   "1.2.3", "12N", "N12",   "nan",    "NaN",  "inf",     "-Infinity",
        "0x1p3", "0x10", "1e", "1e+", "--1",   "1,5", "1 000", "1e5000", "12_5", "\xc2\xbd"}) {
    long double v = 0;
    EXPECT_FALSE(TryStrToFloat(text, &v)) << text;
  }
  try {
    StrToFloat("12N");
    // Reached only when nothing was thrown.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12N' is not a valid floating point value");
  }
}

TEST(StrToFloat, CommaLocaleTakesTheCommaOnly) {
  selvara::testing::ScopedLocale locale("de_DE.UTF-8");
  ASSERT_TRUE(locale.available());
  long double v = 0;
  EXPECT_TRUE(TryStrToFloat("55,03", &v));
  EXPECT_EQ(v, 55.03L);
  EXPECT_FALSE(TryStrToFloat("55.03", &v));
}

}  // namespace
}  // namespace platform
