// The elements record: one set of mean orbital elements and the lunar-orbit quantities
// derived from them. The mean elements fill the first group of fields, the derived
// quantities the second; the constituent computations read both. All angles in radians.
#pragma once

namespace tide {

// The two instants of a case as Julian days (UT; 0 h of a date ends in .5): the start of
// its interval, at which s, h, p, p1 and pRate are taken, and the middle, at which N, w and
// i are. Written with the names, CaseInstants{.startJd = a, .middleJd = b}, so that the two
// do not trade places unseen; at(jd) is one instant as both.
struct CaseInstants {
  double startJd = 0;
  double middleJd = 0;

  static constexpr CaseInstants at(double jd) {
    return CaseInstants{.startJd = jd, .middleJd = jd};
  }
};

struct ElementsRecord {
  // Mean elements; s, h, p, p1, pRate at the start instant, N, w at the middle instant.
  double s = 0;      // mean longitude of the Moon
  double h = 0;      // mean longitude of the Sun
  double p = 0;      // mean longitude of the lunar perigee
  double p1 = 0;     // mean longitude of the solar perigee
  double pRate = 0;  // rate of change of p, radians per mean solar hour
  double N = 0;      // longitude of the ascending node of the lunar orbit
  double w = 0;      // obliquity of the ecliptic
  double i = 0;      // inclination of the lunar orbit to the ecliptic

  // Derived angles of the lunar orbit.
  double I = 0;              // obliquity of the lunar orbit to the equator
  double nu = 0;             // right ascension of the intersection of orbit and equator
  double xi = 0;             // longitude in the lunar orbit of that intersection
  double nuPrime = 0;        // K1 argument term
  double nuDoublePrime = 0;  // K2 argument term
  double QU = 0;             // M1 argument term
  double R = 0;              // L2 argument term

  // Derived amplitude terms.
  double sinI = 0;
  double k1Amp = 0;
  double k1Mean = 0;
  double k2Amp = 0;
  double k2Mean = 0;
  double invRa = 0;  // L2 amplitude term 1/Ra
  double invQa = 0;  // M1 amplitude term 1/Qa
};

}  // namespace tide
