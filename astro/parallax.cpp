// The observer's place on the Earth's spheroid and the parallax correction
// of the Moon's place (Astronomical Algorithms, ch. 11 and 40).
#include "astro/parallax.h"

#include "astro/angles.h"
#include "astro/constants.h"
#include "astro/illumination.h"
#include "astro/parallax_steps.h"
#include "astro/sidereal.h"

namespace selvara {

namespace {

// Ratio of the Earth's polar to equatorial radius, its square as the factor
// of the auxiliary latitude, and the equatorial radius in metres.
constexpr Extended PolarRatio = 0.99664719L;
constexpr Extended AuxiliaryLatitudeFactor = 0.9933056213348961L;
constexpr Extended EquatorialRadius = 6378140;

// Equatorial horizontal parallax at one astronomical unit: 8.794
// arcseconds, in degrees.
constexpr Extended SolarParallax = 8.794L / 3600;

}  // namespace

void steps::ObserverPlace(Extended latitude, Extended height, Extended& rhoSinPhi, Extended& rhoCosPhi) {
  const Extended u = ArcTanDeg(AuxiliaryLatitudeFactor * TanDeg(latitude));
  rhoSinPhi = PolarRatio * SinDeg(u) + (height / EquatorialRadius) * SinDeg(latitude);
  rhoCosPhi = CosDeg(u) + (height / EquatorialRadius) * CosDeg(latitude);
}

// (40.2) and (40.3): the rigorous parallax correction of right ascension and
// declination. Both denominators are cos(delta) less a term of about 0.017,
// so they stay positive and the one-argument arctangent suffices.
void steps::TopocentricCorrectionOf(BodyPosition& position, Extended distance, Extended siderealTime,
                                    Extended rhoSinPhi, Extended rhoCosPhi, Extended longitude) {
  // (40.1): sin pi = sin 8.794" / Delta, Delta in astronomical units.
  position.Parallax = ArcSinDeg(Divide(SinDeg(SolarParallax), distance / KilometresPerAstronomicalUnit));

  const Extended alpha = position.RightAscension;
  const Extended delta = position.Declination;
  // Mean sidereal time and longitude west positive; not reduced here, the
  // degree functions reduce it.
  const Extended hourAngle = siderealTime - longitude - alpha;

  const Extended sinP = SinDeg(position.Parallax);
  const Extended denominator = CosDeg(delta) - rhoCosPhi * sinP * CosDeg(hourAngle);
  const Extended deltaAlpha = ArcTanDeg(Divide(-rhoCosPhi * sinP * SinDeg(hourAngle), denominator));
  position.RightAscension = alpha + deltaAlpha;

  position.Declination = ArcTanDeg(Divide((SinDeg(delta) - rhoSinPhi * sinP) * CosDeg(deltaAlpha), denominator));
}

void TopocentricCorrection(BodyPosition& position, DateTime instant, Extended latitude, Extended longitude,
                           Extended height) {
  Extended rhoSinPhi = 0;
  Extended rhoCosPhi = 0;
  steps::ObserverPlace(latitude, height, rhoSinPhi, rhoCosPhi);
  const Extended distance = MoonDistance(instant);
  steps::TopocentricCorrectionOf(position, distance, SiderealTime(instant), rhoSinPhi, rhoCosPhi, longitude);
}

}  // namespace selvara
