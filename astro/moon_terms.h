// The periodic terms of the Moon's longitude, distance and latitude
// (Astronomical Algorithms, ch. 47, Tables 47.A and 47.B).
#pragma once

#include <cstdint>
#include <iterator>

namespace selvara {

// One term of the longitude and distance sums: the multipliers of D, M, M'
// and F, the sine coefficient of SumL and the cosine coefficient of SumR.
struct MoonLongitudeDistanceTerm {
  // The rows are filled by position, so the member order here must match the table columns; two
  // exchanged multipliers would still compile. A negative multiplier subtracts its element: row 2,
  // {2, 0, -1, 0}, has the argument 2D - M'.
  std::int8_t D;
  // Also selects the weight: MoonGeometryAt scales both coefficients of the row by E when this is
  // 1 or -1, by E squared when it is 2 or -2, and by 1 otherwise.
  std::int8_t M;
  std::int8_t MPrime;
  std::int8_t F;
  // Zero means that the row has no sine term, which ComputeMoonGeometryFast then skips. Row 1
  // contributes 6288774 / 1000000 = 6.288774 degrees times the sine of M'.
  std::int32_t SumL;  // 0.000001 degree
  // Reaches the distance divided by 1000 and added to 385000.56 km: row 1 at M' = 0 gives
  // -20905.355 km, a nearer Moon.
  std::int32_t SumR;  // 0.001 km
};

// One term of the latitude sum: the multipliers of D, M, M' and F and the
// sine coefficient of SumB.
struct MoonLatitudeTerm {
  std::int8_t D;
  std::int8_t M;
  std::int8_t MPrime;
  std::int8_t F;
  // The latitude sum has no cosine partner, so both geometry functions evaluate every row. Row 1
  // gives 5.128122 degrees times the sine of F, the largest term.
  std::int32_t SumB;  // 0.000001 degree
};

// Table 47.A, in the published order.
// Columns: D, M, M', F; SumL in 0.000001 degree, SumR in 0.001 km.
// clang-format off
inline constexpr MoonLongitudeDistanceTerm MoonLongitudeDistanceTerms[] = {
    {0,  0,  1,  0, 6288774, -20905355},  // 1
    {2,  0, -1,  0, 1274027,  -3699111},  // 2
    {2,  0,  0,  0,  658314,  -2955968},  // 3
    {0,  0,  2,  0,  213618,   -569925},  // 4
    {0,  1,  0,  0, -185116,     48888},  // 5
    {0,  0,  0,  2, -114332,     -3149},  // 6
    {2,  0, -2,  0,   58793,    246158},  // 7
    {2, -1, -1,  0,   57066,   -152138},  // 8
    {2,  0,  1,  0,   53322,   -170733},  // 9
    {2, -1,  0,  0,   45758,   -204586},  // 10
    {0,  1, -1,  0,  -40923,   -129620},  // 11
    {1,  0,  0,  0,  -34720,    108743},  // 12
    {0,  1,  1,  0,  -30383,    104755},  // 13
    {2,  0,  0, -2,   15327,     10321},  // 14
    {0,  0,  1,  2,  -12528,         0},  // 15
    {0,  0,  1, -2,   10980,     79661},  // 16
    {4,  0, -1,  0,   10675,    -34782},  // 17
    {0,  0,  3,  0,   10034,    -23210},  // 18
    {4,  0, -2,  0,    8548,    -21636},  // 19
    {2,  1, -1,  0,   -7888,     24208},  // 20
    {2,  1,  0,  0,   -6766,     30824},  // 21
    {1,  0, -1,  0,   -5163,     -8379},  // 22
    {1,  1,  0,  0,    4987,    -16675},  // 23
    {2, -1,  1,  0,    4036,    -12831},  // 24
    {2,  0,  2,  0,    3994,    -10445},  // 25
    {4,  0,  0,  0,    3861,    -11650},  // 26
    {2,  0, -3,  0,    3665,     14403},  // 27
    {0,  1, -2,  0,   -2689,     -7003},  // 28
    {2,  0, -1,  2,   -2602,         0},  // 29
    {2, -1, -2,  0,    2390,     10056},  // 30
    {1,  0,  1,  0,   -2348,      6322},  // 31
    {2, -2,  0,  0,    2236,     -9884},  // 32
    {0,  1,  2,  0,   -2120,      5751},  // 33
    {0,  2,  0,  0,   -2069,         0},  // 34
    {2, -2, -1,  0,    2048,     -4950},  // 35
    {2,  0,  1, -2,   -1773,      4130},  // 36
    {2,  0,  0,  2,   -1595,         0},  // 37
    {4, -1, -1,  0,    1215,     -3958},  // 38
    {0,  0,  2,  2,   -1110,         0},  // 39
    {3,  0, -1,  0,    -892,      3258},  // 40
    {2,  1,  1,  0,    -810,      2616},  // 41
    {4, -1, -2,  0,     759,     -1897},  // 42
    {0,  2, -1,  0,    -713,     -2117},  // 43
    {2,  2, -1,  0,    -700,      2354},  // 44
    {2,  1, -2,  0,     691,         0},  // 45
    {2, -1,  0, -2,     596,         0},  // 46
    {4,  0,  1,  0,     549,     -1423},  // 47
    {0,  0,  4,  0,     537,     -1117},  // 48
    {4, -1,  0,  0,     520,     -1571},  // 49
    {1,  0, -2,  0,    -487,     -1739},  // 50
    {2,  1,  0, -2,    -399,         0},  // 51
    {0,  0,  2, -2,    -381,     -4421},  // 52
    {1,  1,  1,  0,     351,         0},  // 53
    {3,  0, -2,  0,    -340,         0},  // 54
    {4,  0, -3,  0,     330,         0},  // 55
    {2, -1,  2,  0,     327,         0},  // 56
    {0,  2,  1,  0,    -323,      1165},  // 57
    {1,  1, -1,  0,     299,         0},  // 58
    {2,  0,  3,  0,     294,         0},  // 59
    {2,  0, -1, -2,       0,      8752},  // 60
};
// clang-format on
static_assert(std::size(MoonLongitudeDistanceTerms) == 60);

// Table 47.B, in the published order.
// Columns: D, M, M', F; SumB in 0.000001 degree.
// clang-format off
inline constexpr MoonLatitudeTerm MoonLatitudeTerms[] = {
    {0,  0,  0,  1, 5128122},  // 1
    {0,  0,  1,  1,  280602},  // 2
    {0,  0,  1, -1,  277693},  // 3
    {2,  0,  0, -1,  173237},  // 4
    {2,  0, -1,  1,   55413},  // 5
    {2,  0, -1, -1,   46271},  // 6
    {2,  0,  0,  1,   32573},  // 7
    {0,  0,  2,  1,   17198},  // 8
    {2,  0,  1, -1,    9266},  // 9
    {0,  0,  2, -1,    8822},  // 10
    {2, -1,  0, -1,    8216},  // 11
    {2,  0, -2, -1,    4324},  // 12
    {2,  0,  1,  1,    4200},  // 13
    {2,  1,  0, -1,   -3359},  // 14
    {2, -1, -1,  1,    2463},  // 15
    {2, -1,  0,  1,    2211},  // 16
    {2, -1, -1, -1,    2065},  // 17
    {0,  1, -1, -1,   -1870},  // 18
    {4,  0, -1, -1,    1828},  // 19
    {0,  1,  0,  1,   -1794},  // 20
    {0,  0,  0,  3,   -1749},  // 21
    {0,  1, -1,  1,   -1565},  // 22
    {1,  0,  0,  1,   -1491},  // 23
    {0,  1,  1,  1,   -1475},  // 24
    {0,  1,  1, -1,   -1410},  // 25
    {0,  1,  0, -1,   -1344},  // 26
    {1,  0,  0, -1,   -1335},  // 27
    {0,  0,  3,  1,    1107},  // 28
    {4,  0,  0, -1,    1021},  // 29
    {4,  0, -1,  1,     833},  // 30
    {0,  0,  1, -3,     777},  // 31
    {4,  0, -2,  1,     671},  // 32
    {2,  0,  0, -3,     607},  // 33
    {2,  0,  2, -1,     596},  // 34
    {2, -1,  1, -1,     491},  // 35
    {2,  0, -2,  1,    -451},  // 36
    {0,  0,  3, -1,     439},  // 37
    {2,  0,  2,  1,     422},  // 38
    {2,  0, -3, -1,     421},  // 39
    {2,  1, -1,  1,    -366},  // 40
    {2,  1,  0,  1,    -351},  // 41
    {4,  0,  0,  1,     331},  // 42
    {2, -1,  1,  1,     315},  // 43
    {2, -2,  0, -1,     302},  // 44
    {0,  0,  1,  3,    -283},  // 45
    {2,  1,  1, -1,    -229},  // 46
    {1,  1,  0, -1,     223},  // 47
    {1,  1,  0,  1,     223},  // 48
    {0,  1, -2, -1,    -220},  // 49
    {2,  1, -1, -1,    -220},  // 50
    {1,  0,  1,  1,    -185},  // 51
    {2, -1, -2, -1,     181},  // 52
    {0,  1,  2,  1,    -177},  // 53
    {4,  0, -2, -1,     176},  // 54
    {4, -1, -1, -1,     166},  // 55
    {1,  0,  1, -1,    -164},  // 56
    {4,  0,  1, -1,     132},  // 57
    {1,  0, -1, -1,    -119},  // 58
    {4, -1,  0, -1,     115},  // 59
    {2, -2,  0,  1,     107},  // 60
};
// clang-format on
static_assert(std::size(MoonLatitudeTerms) == 60);

namespace steps {

// Checks on the transcription of the two tables: sums of the coefficients,
// the rows with a zero coefficient and the rows with M = -2 or 2. Row sets
// are bit masks, bit (row - 1) for each row numbered from 1.

constexpr std::uint64_t RowBit(int row) { return std::uint64_t{1} << (row - 1); }

// Turns row numbers, as printed beside the tables, into a mask: RowMask<1, 3>() is binary 101, or
// 5. The bits are ORed, so order and repeats do not matter.
template <int... Rows>
constexpr std::uint64_t RowMask() {
  // The leading 64-bit zero gives an empty list the value 0; a fold over | without it does not
  // compile for an empty pack.
  return (std::uint64_t{0} | ... | RowBit(Rows));
}

// A checksum over one column, worked out at compile time. A single mistyped digit or lost minus
// sign changes it; the order of the rows and the multipliers do not enter it.
constexpr std::int64_t SumOfSumL() {
  std::int64_t sum = 0;
  for (const auto& row : MoonLongitudeDistanceTerms) sum += row.SumL;
  return sum;
}

// The 64-bit total cannot overflow: 60 values of 32 bits stay below 2^37 in magnitude.
constexpr std::int64_t SumOfSumR() {
  std::int64_t sum = 0;
  for (const auto& row : MoonLongitudeDistanceTerms) sum += row.SumR;
  return sum;
}

constexpr std::int64_t SumOfSumB() {
  std::int64_t sum = 0;
  for (const auto& row : MoonLatitudeTerms) sum += row.SumB;
  return sum;
}

// The lunar theory in moon_position.cpp asserts that this mask and RowsWithZeroSumR share no bit,
// so a row with both coefficients zero stops the build.
constexpr std::uint64_t RowsWithZeroSumL() {
  std::uint64_t mask = 0;
  // The index starts at 0 and the rows at 1, hence i + 1: the zero in row 60 is met at i = 59 and
  // sets bit 59. The bound is the asserted size of the table and fits the 64 bits of the mask.
  for (int i = 0; i < 60; ++i)
    if (MoonLongitudeDistanceTerms[i].SumL == 0) mask |= RowBit(i + 1);
  return mask;
}

// Its 14 rows and the one of RowsWithZeroSumL are the 15 evaluations that ComputeMoonGeometryFast
// saves.
constexpr std::uint64_t RowsWithZeroSumR() {
  std::uint64_t mask = 0;
  for (int i = 0; i < 60; ++i)
    if (MoonLongitudeDistanceTerms[i].SumR == 0) mask |= RowBit(i + 1);
  return mask;
}

// These are the rows that EccentricityWeight multiplies by E squared. Both signs set the bit, as
// both get the same weight; a 2 typed as 1 would clear it.
constexpr std::uint64_t LongitudeDistanceRowsWithDoubleM() {
  std::uint64_t mask = 0;
  for (int i = 0; i < 60; ++i) {
    const int m = MoonLongitudeDistanceTerms[i].M;
    if (m == 2 || m == -2) mask |= RowBit(i + 1);
  }
  return mask;
}

// No latitude row has M = 2; the matches are rows 44 and 60, both with -2.
constexpr std::uint64_t LatitudeRowsWithDoubleM() {
  std::uint64_t mask = 0;
  for (int i = 0; i < 60; ++i) {
    const int m = MoonLatitudeTerms[i].M;
    if (m == 2 || m == -2) mask |= RowBit(i + 1);
  }
  return mask;
}

// A changed coefficient stops the build here, so a deliberate edit of the table needs the new
// total as well.
static_assert(SumOfSumL() == 8279751);
static_assert(SumOfSumR() == -28257908);
static_assert(SumOfSumB() == 6044003);
// Row 60 is the only pure cosine term: with SumL 0 and SumR 8752 it moves the distance and leaves
// the longitude alone.
static_assert(RowsWithZeroSumL() == RowMask<60>());
// These rows move the longitude and leave the distance alone. The mask ties each zero to its row,
// which the column total cannot do.
static_assert(RowsWithZeroSumR() == RowMask<15, 29, 34, 37, 39, 45, 46, 51, 53, 54, 55, 56, 58, 59>());
// Rows 32 and 35 have -2, the others 2.
static_assert(LongitudeDistanceRowsWithDoubleM() == RowMask<32, 34, 35, 43, 44, 57>());
static_assert(LatitudeRowsWithDoubleM() == RowMask<44, 60>());

}  // namespace steps
}  // namespace selvara
