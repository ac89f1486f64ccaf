// Comparison with a value published to a number of decimals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iomanip>

#include "astro/numeric.h"

namespace selvara::testing {

// A published value and the number of decimals it is printed with; the
// value computed must lie within half a unit of the last decimal, plus a hair.
struct Published {
  const char* What;
  Extended Got;
  Extended Want;
  int Decimals;
};

inline void ExpectPublished(const char* example, std::initializer_list<Published> rows) {
  for (const Published& row : rows) {
    const Extended unit = powl(10, -row.Decimals);
    EXPECT_LE(fabsl(row.Got - row.Want), 0.5L * unit + 1e-9L * unit)
        << example << ", " << row.What << std::setprecision(15) << ": want " << row.Want << " got " << row.Got;
  }
}

}  // namespace selvara::testing
