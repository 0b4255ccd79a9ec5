/*
 * Turns a latitude in degrees into the two satellite factors, throwing at the equator, where the
 * first would divide by zero.
 */
#include "helixor/core/nodal/latitude_factors.h"

#include "helixor/core/astro/angles.h"
#include "helixor/core/errors.h"

namespace tide {

LatitudeFactors latitudeFactors(double latitudeDegrees) {
  double sinPhi = tide::trig::sinDeg(latitudeDegrees);
  if (sinPhi == 0) throw LatitudeAtEquator();
  return LatitudeFactors{(1 - 5 * sinPhi * sinPhi) * kR1Coefficient / sinPhi,
                         sinPhi * kR2Coefficient};
}

}  // namespace tide
