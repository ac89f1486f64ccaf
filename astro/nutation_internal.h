// The nutation series and the obliquity of the ecliptic (Astronomical
// Algorithms, ch. 22), open to the tests: the 31-term table and the
// intermediate quantities of ApplyNutation.
#pragma once

#include <cstdint>
#include <iterator>

#include "astro/numeric.h"
#include "astro/nutation.h"

namespace selvara {

// One periodic term of the nutation: the multipliers of D, M, M', F and Omega,
// then the sine coefficient of the nutation in longitude and its rate, and the
// cosine coefficient of the nutation in obliquity and its rate.
struct NutationTerm {
  std::int8_t D;
  std::int8_t M;
  std::int8_t MPrime;
  std::int8_t F;
  std::int8_t Omega;
  std::int32_t S;      // 0.0001 arcsecond
  std::int32_t SRate;  // 0.00001 arcsecond per Julian century
  std::int32_t C;      // 0.0001 arcsecond
  std::int32_t CRate;  // 0.00001 arcsecond per Julian century
};

// The first 31 rows, in the published order, of the periodic terms of the
// nutation (IAU 1980; Astronomical Algorithms, Table 22.A).
// Columns: D, M, M', F, Omega; S and C in 0.0001 arcsecond, S' and C' in
// 0.00001 arcsecond per Julian century.
// clang-format off
inline constexpr NutationTerm NutationTerms[] = {
    { 0,  0,  0, 0, 1, -171996, -1742, 92025,  89},  // 1
    {-2,  0,  0, 2, 2,  -13187,   -16,  5736, -31},  // 2
    { 0,  0,  0, 2, 2,   -2274,    -2,   977,  -5},  // 3
    { 0,  0,  0, 0, 2,    2062,     2,  -895,   5},  // 4
    { 0,  1,  0, 0, 0,    1426,   -34,    54,  -1},  // 5
    { 0,  0,  1, 0, 0,     712,     1,    -7,   0},  // 6
    {-2,  1,  0, 2, 2,    -517,    12,   224,  -6},  // 7
    { 0,  0,  0, 2, 1,    -386,    -4,   200,   0},  // 8
    { 0,  0,  1, 2, 2,    -301,     0,   129,  -1},  // 9
    {-2, -1,  0, 2, 2,     217,    -5,   -95,   3},  // 10
    {-2,  0,  1, 0, 0,    -158,     0,     0,   0},  // 11
    {-2,  0,  0, 2, 1,     129,     1,   -70,   0},  // 12
    { 0,  0, -1, 2, 2,     123,     0,   -53,   0},  // 13
    { 2,  0,  0, 0, 0,      63,     0,     0,   0},  // 14
    { 0,  0,  1, 0, 1,      63,     1,   -33,   0},  // 15
    { 2,  0, -1, 2, 2,     -59,     0,    26,   0},  // 16
    { 0,  0, -1, 0, 1,     -58,    -1,    32,   0},  // 17
    { 0,  0,  1, 2, 1,     -51,     0,    27,   0},  // 18
    {-2,  0,  2, 0, 0,      48,     0,     0,   0},  // 19
    { 0,  0, -2, 2, 1,      46,     0,   -24,   0},  // 20
    { 2,  0,  0, 2, 2,     -38,     0,    16,   0},  // 21
    { 0,  0,  2, 2, 2,     -31,     0,    13,   0},  // 22
    { 0,  0,  2, 0, 0,      29,     0,     0,   0},  // 23
    {-2,  0,  1, 2, 2,      29,     0,   -12,   0},  // 24
    { 0,  0,  0, 2, 0,      26,     0,     0,   0},  // 25
    {-2,  0,  0, 2, 0,     -22,     0,     0,   0},  // 26
    { 0,  0, -1, 2, 1,      21,     0,   -10,   0},  // 27
    { 0,  2,  0, 0, 0,      17,    -1,     0,   0},  // 28
    { 2,  0, -1, 0, 1,      16,     0,    -8,   0},  // 29
    {-2,  2,  0, 2, 2,     -16,     1,     7,   0},  // 30
    { 0,  1,  0, 0, 1,     -15,     0,     9,   0},  // 31
};
// clang-format on
static_assert(std::size(NutationTerms) == 31);

namespace detail {

// Column sums of the published 31 rows, a check on the transcription.
struct NutationTableSums {
  std::int64_t S, SRate, C, CRate, AbsMultipliers;
};

constexpr NutationTableSums SumNutationTerms() {
  NutationTableSums sums{0, 0, 0, 0, 0};
  auto magnitude = [](int v) { return v < 0 ? -v : v; };
  for (const NutationTerm& row : NutationTerms) {
    sums.S += row.S;
    sums.SRate += row.SRate;
    sums.C += row.C;
    sums.CRate += row.CRate;
    sums.AbsMultipliers +=
        magnitude(row.D) + magnitude(row.M) + magnitude(row.MPrime) + magnitude(row.F) + magnitude(row.Omega);
  }
  return sums;
}

static_assert(SumNutationTerms().S == -184082);
static_assert(SumNutationTerms().SRate == -1787);
static_assert(SumNutationTerms().C == 98268);
static_assert(SumNutationTerms().CRate == 53);
static_assert(SumNutationTerms().AbsMultipliers == 123);

// The nutation at an instant (universal time).
struct Nutation {
  Extended T;         // Julian centuries from J2000.0
  Extended DeltaPsi;  // nutation in longitude, degrees
  Extended DeltaEps;  // nutation in obliquity, arcseconds
};

// The 31-term series: T, DeltaPsi and DeltaEps.
Nutation ComputeNutation(DateTime instant);

// The same series, bit for bit, without the cosines of the rows that have
// no term in obliquity (7 of the 31).
Nutation ComputeNutationFast(DateTime instant);

// The same series without the nutation in obliquity: T and DeltaPsi as
// ComputeNutation gives them, DeltaEps 0. For a place whose longitude alone
// is read (the Moon's age and phase angle).
Nutation ComputeNutationInLongitude(DateTime instant);

// ApplyNutation with the nutation at the position's instant given, so that
// the Sun and the Moon at one instant share one series.
void ApplyNutationOf(BodyPosition& position, const Nutation& nutation);

// Its first step alone: the apparent longitude, reduced. RightAscension and
// Declination are not set.
void ApplyNutationInLongitude(BodyPosition& position, const Nutation& nutation);

// The mean obliquity of the ecliptic, in arcseconds (IAU polynomial).
Extended MeanObliquity(Extended t);

// The true obliquity in degrees: the mean obliquity plus deltaEps (arcseconds).
Extended TrueObliquity(Extended t, Extended deltaEps);

}  // namespace detail
}  // namespace selvara
