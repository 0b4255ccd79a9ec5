/*
 * Derives the two latitude factors from the sine of the latitude; R1 divides by it, so a sine of
 * exactly 0, as at the equator, raises a division by zero error.
 */
#include "astro/latitude_factors.h"

#include "lib/trigfnct.h"
#include "platform/pc_error.h"

namespace astro {

LatitudeFactors latitudeFactors(double latitudeDegrees) {
  double sinPhi = lib::trig::sinDeg(latitudeDegrees);
  if (sinPhi == 0)
    throw pc::RunTimeError(pc::kDivisionByZero,
                           "computing the latitude factor R1, which divides by sin(latitude)");
  return LatitudeFactors{(1 - 5 * sinPhi * sinPhi) * kR1Coefficient / sinPhi,
                         sinPhi * kR2Coefficient};
}

}  // namespace astro
