// Transformation of coordinates (Astronomical Algorithms, ch. 13).
#include "astro/coordinates.h"

#include "astro/angles.h"

namespace selvara {

void EclipticToEquatorial(Extended lambda, Extended beta, Extended eps, Extended& rightAscension,
                          Extended& declination) {
  const Extended sinLambda = SinDeg(lambda);
  const Extended sinEps = SinDeg(eps);
  const Extended cosEps = CosDeg(eps);
  // The sign of CosDeg(lambda) picks the half-circle: for lambda 180 and beta 0 the quotient is
  // about 0, x is -1, and ArcTan2Deg adds 180, giving about 180.
  rightAscension = ArcTan2Deg(sinLambda * cosEps - TanDeg(beta) * sinEps, CosDeg(lambda));  // (13.3)
  declination = ArcSinDeg(SinDeg(beta) * cosEps + CosDeg(beta) * sinEps * sinLambda);       // (13.4)
}

}  // namespace selvara
