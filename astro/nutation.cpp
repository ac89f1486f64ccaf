// Nutation in longitude and obliquity and the true obliquity of the ecliptic
// (Astronomical Algorithms, ch. 22), and with them the apparent equatorial
// place (ch. 13, in astro/coordinates).
#include "astro/nutation.h"

#include "astro/angles.h"
#include "astro/calendar.h"
#include "astro/coordinates.h"
#include "astro/nutation_steps.h"

namespace selvara {
namespace steps {

namespace {

// The 31-term series; with the obliquity false the nutation in obliquity is
// left out (DeltaEps 0) and T and DeltaPsi come out the same. SkipZeroTerms
// leaves out the cosines that only a zero coefficient multiplies and takes
// the sine and cosine of one argument from one reduction, with the same
// result bit for bit.
template <bool Obliquity, bool SkipZeroTerms>
Nutation NutationSeries(DateTime instant) {
  const Extended jd = DateTimeToJulian(instant);
  const Extended t = JulianCenturies(jd);

  // Fundamental arguments in degrees, each reduced right after evaluation (ch. 22).
  const Extended d = NormalizeDegrees(297.85036L + t * (445267.11148L + t * (-0.0019142L + t / 189474)));
  const Extended m = NormalizeDegrees(357.52772L + t * (35999.05034L + t * (-0.0001603L - t / 300000)));
  const Extended mPrime = NormalizeDegrees(134.96298L + t * (477198.867398L + t * (0.0086972L + t / 56250)));
  const Extended f = NormalizeDegrees(93.27191L + t * (483202.017538L + t * (-0.0036825L + t / 327270)));
  const Extended omega = NormalizeDegrees(125.04452L + t * (-1934.136261L + t * (0.0020708L + t / 450000)));

  // The periodic terms; sin and cos reduce the combined argument themselves.
  Extended sumPsi = 0;
  Extended sumEps = 0;
  for (const NutationTerm& row : NutationTerms) {
    const Extended arg = row.D * d + row.M * m + row.MPrime * mPrime + row.F * f + row.Omega * omega;
    // A row without a term in obliquity (C and C' 0) adds a zero to a sum
    // that is never -0; its cosine is left out, and its sine, of the same
    // argument, raises wherever the cosine would. With both terms, the sine
    // and cosine come from one reduction.
    if (Obliquity && SkipZeroTerms && (row.C != 0 || row.CRate != 0)) {
      Extended sine = 0, cosine = 0;
      SinCosDeg(arg, sine, cosine);
      sumPsi += (row.S + 0.1L * row.SRate * t) * sine;
      sumEps += (row.C + 0.1L * row.CRate * t) * cosine;
      continue;
    }
    sumPsi += (row.S + 0.1L * row.SRate * t) * SinDeg(arg);
    if constexpr (Obliquity) {
      if (!SkipZeroTerms || row.C != 0 || row.CRate != 0) sumEps += (row.C + 0.1L * row.CRate * t) * CosDeg(arg);
    }
  }

  Nutation result;
  result.T = t;
  result.DeltaPsi = sumPsi * 0.0001L / 3600;
  result.DeltaEps = sumEps * 0.0001L;
  return result;
}

}  // namespace

Nutation ComputeNutation(DateTime instant) { return NutationSeries<true, false>(instant); }

Nutation ComputeNutationFast(DateTime instant) { return NutationSeries<true, true>(instant); }

Nutation ComputeNutationInLongitude(DateTime instant) { return NutationSeries<false, true>(instant); }

void ApplyNutationInLongitude(BodyPosition& position, const Nutation& nutation) {
  position.Longitude = NormalizeDegrees(position.Longitude + nutation.DeltaPsi);
}

void ApplyNutationOf(BodyPosition& position, const Nutation& nutation) {
  ApplyNutationInLongitude(position, nutation);

  const Extended eps = TrueObliquity(nutation.T, nutation.DeltaEps);

  // The apparent equatorial place from the apparent ecliptic one.
  EclipticToEquatorial(position.Longitude, position.Latitude, eps, position.RightAscension, position.Declination);
}

Extended MeanObliquity(Extended t) {
  // 84381.448 arcseconds = 23 degrees 26 minutes 21.448 seconds.
  return 84381.448L + t * (-46.815L + t * (-0.00059L + t * 0.001813L));  // (22.2)
}

Extended TrueObliquity(Extended t, Extended deltaEps) { return (MeanObliquity(t) + deltaEps) / 3600; }

}  // namespace steps

void ApplyNutation(BodyPosition& position, DateTime instant) {
  steps::ApplyNutationOf(position, steps::ComputeNutation(instant));
}

}  // namespace selvara
