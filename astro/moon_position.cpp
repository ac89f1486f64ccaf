// The apparent geocentric place of the Moon (Astronomical Algorithms,
// ch. 47): mean elements of the first edition, 60 + 60 periodic terms and the
// additive terms of Venus, Jupiter and the flattening of the Earth.
#include "astro/moon_position.h"

#include "astro/angles.h"
#include "astro/calendar.h"
#include "astro/moon_position_steps.h"
#include "astro/moon_terms.h"

namespace selvara {
namespace steps {

namespace {

// The weight of a term for the eccentricity of the Earth's orbit: E for a
// multiplier of M of 1 or -1, E^2 for 2 or -2.
Extended EccentricityWeight(int m, Extended e, Extended e2) {
  if (m == 1 || m == -1) return e;
  if (m == 2 || m == -2) return e2;
  return 1;
}

// The lunar theory, every term evaluated (SkipZeroTerms false) or with the
// sine or cosine of a zero coefficient left out and the sine and cosine of
// one argument from one reduction (true). Both give the same bits: a
// skipped term adds 0 * w * cos(arg), a zero, to a sum that starts at +0
// and so is never -0, which leaves it as it is; the other function of the
// same row reduces the same argument, so it raises wherever the skipped one
// would have; and SinCosDeg gives SinDeg and CosDeg, raising before either.
static_assert((RowsWithZeroSumL() & RowsWithZeroSumR()) == 0, "every row keeps one of its two terms");

template <bool SkipZeroTerms>
MoonGeometry MoonGeometryAt(DateTime instant) {
  MoonGeometry g;
  const Extended jd = DateTimeToJulian(instant);
  const Extended t = JulianCenturies(jd);
  g.T = t;

  // Mean elements, with the constants of the book's first edition.
  g.LPrime = 218.3164591L +  // (47.1)
             t * (481267.88134236L + t * (-0.0013268L + t * (Extended{1} / 538841 - t / 65194000)));
  g.D = 297.8502042L +  // (47.2)
        t * (445267.1115168L + t * (-0.00163L + t * (Extended{1} / 545868 - t / 113065000)));
  g.M = 357.5291092L + t * (35999.0502909L + t * (-0.0001536L + t / 24490000));  // (47.3)
  g.MPrime = 134.9634114L +                                                      // (47.4)
             t * (477198.8676313L + t * (0.008997L + t * (Extended{1} / 69699 - t / 14712000)));
  g.F = 93.2720993L +  // (47.5)
        t * (483202.0175273L + t * (-0.0034029L + t * (-(Extended{1} / 3526000) + t / 863310000)));
  g.A1 = 119.75L + 131.849L * t;
  g.A2 = 53.09L + 479264.29L * t;
  g.A3 = 313.45L + 481266.484L * t;
  g.E = 1 + t * (-0.002516L + t * -0.0000074L);  // (47.6)
  const Extended e2 = g.E * g.E;

  // Longitude and distance (Table 47.A).
  Extended sumL = 0;
  Extended sumR = 0;
  for (const MoonLongitudeDistanceTerm& row : MoonLongitudeDistanceTerms) {
    const Extended arg = row.D * g.D + row.M * g.M + row.MPrime * g.MPrime + row.F * g.F;
    const Extended w = EccentricityWeight(row.M, g.E, e2);
    if (SkipZeroTerms && row.SumR != 0 && row.SumL != 0) {
      Extended sine = 0, cosine = 0;
      SinCosDeg(arg, sine, cosine);
      sumR += row.SumR * w * cosine;
      sumL += row.SumL * w * sine;
      continue;
    }
    if (!SkipZeroTerms || row.SumR != 0) sumR += row.SumR * w * CosDeg(arg);
    if (!SkipZeroTerms || row.SumL != 0) sumL += row.SumL * w * SinDeg(arg);
  }
  // Additive terms: Venus (A1), the flattening of the Earth (L' - F), Jupiter (A2).
  sumL += 3958 * SinDeg(g.A1) + 1962 * SinDeg(g.LPrime - g.F) + 318 * SinDeg(g.A2);

  // Latitude (Table 47.B).
  Extended sumB = 0;
  for (const MoonLatitudeTerm& row : MoonLatitudeTerms) {
    const Extended arg = row.D * g.D + row.M * g.M + row.MPrime * g.MPrime + row.F * g.F;
    const Extended w = EccentricityWeight(row.M, g.E, e2);
    sumB += row.SumB * w * SinDeg(arg);
  }
  sumB += -2235 * SinDeg(g.LPrime) + 382 * SinDeg(g.A3) + 175 * SinDeg(g.A1 - g.F) + 175 * SinDeg(g.A1 + g.F) +
          127 * SinDeg(g.LPrime - g.MPrime) - 115 * SinDeg(g.LPrime + g.MPrime);

  g.SumL = sumL;
  g.SumB = sumB;
  g.SumR = sumR;
  g.Distance = 385000.56L + sumR / 1000;
  g.Longitude = g.LPrime + sumL / 1000000;
  g.Latitude = sumB / 1000000;
  return g;
}

}  // namespace

MoonGeometry ComputeMoonGeometry(DateTime instant) { return MoonGeometryAt<false>(instant); }

MoonGeometry ComputeMoonGeometryFast(DateTime instant) { return MoonGeometryAt<true>(instant); }

void GeometricMoonPosition(BodyPosition& position, const MoonGeometry& g) {
  position.Distance = g.Distance;
  position.Longitude = g.Longitude;
  position.Latitude = g.Latitude;
}

}  // namespace steps

void ComputeMoonPosition(BodyPosition& position, DateTime instant) {
  steps::GeometricMoonPosition(position, steps::ComputeMoonGeometry(instant));
  ApplyNutation(position, instant);
}

}  // namespace selvara
