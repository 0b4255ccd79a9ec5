#include "astro/latitude_factors.h"

#include "lib/trigfnct.h"
#include "platform/pc_error.h"

LatitudeFactors latitudeFactors(double latitudeDegrees) {
  double sinPhi = trig::sinDeg(latitudeDegrees);
  if (sinPhi == 0) throw pc::RunTimeError(pc::kDivisionByZero);
  return LatitudeFactors{(1 - 5 * sinPhi * sinPhi) * kR1Coefficient / sinPhi,
                         sinPhi * kR2Coefficient};
}
