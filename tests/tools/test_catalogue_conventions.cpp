// The conventions under which the tests read the catalogue, against nature: its terms, with
// the latitude functions, the cos/sin rule and the program's tau of shipped_data.h, give the
// tide-generating potential of the Moon and the Sun computed from their positions.
#include <gtest/gtest.h>

#include <cmath>

#include "shipped_data.h"

using namespace shipped;

namespace {

double sinD(double a) {
  return std::sin(a * kRad);
}
double cosD(double a) {
  return std::cos(a * kRad);
}

struct Potential {
  double degree2 = 0, degree3 = 0;  // metres of equilibrium height
};

// Positions of the Moon and the Sun from their largest periodic terms (a few tenths of a
// percent in distance and hundredths of a degree in place), then the potential height
// (M / M_earth) a (a / r)^(n+1) P_n(cos zenith distance) at Greenwich longitude.
Potential fromPositions(double jd, double latitude, double gmst) {
  const double T = (jd - 2451545) / 36525;
  const double Lp = 218.3164477 + 481267.88123421 * T, D = 297.8501921 + 445267.1114034 * T,
               M = 357.5291092 + 35999.0502909 * T, Mp = 134.9633964 + 477198.8675055 * T,
               F = 93.2720950 + 483202.0175233 * T;
  const double moonLongitude =
      Lp + 6.288774 * sinD(Mp) + 1.274027 * sinD(2 * D - Mp) + 0.658314 * sinD(2 * D) +
      0.213618 * sinD(2 * Mp) - 0.185116 * sinD(M) - 0.114332 * sinD(2 * F) +
      0.058793 * sinD(2 * D - 2 * Mp) + 0.057066 * sinD(2 * D - M - Mp) +
      0.053322 * sinD(2 * D + Mp) + 0.045758 * sinD(2 * D - M) - 0.040923 * sinD(M - Mp) -
      0.034720 * sinD(D) - 0.030383 * sinD(M + Mp);
  const double moonLatitude = 5.128122 * sinD(F) + 0.280602 * sinD(Mp + F) +
                              0.277693 * sinD(Mp - F) + 0.173237 * sinD(2 * D - F) +
                              0.055413 * sinD(2 * D - Mp + F) + 0.046271 * sinD(2 * D - Mp - F);
  const double moonDistance =
      1000 * (385000.56 - 20905.355 * cosD(Mp) - 3699.111 * cosD(2 * D - Mp) -
              2955.968 * cosD(2 * D) - 569.925 * cosD(2 * Mp) + 48.888 * cosD(M) +
              246.158 * cosD(2 * D - 2 * Mp) - 152.138 * cosD(2 * D - M - Mp) -
              170.733 * cosD(2 * D + Mp) - 204.586 * cosD(2 * D - M) - 129.620 * cosD(M - Mp));
  const double e = 0.016708634;
  const double centre = 1.914602 * sinD(M) + 0.019993 * sinD(2 * M);
  const double sunLongitude = 280.46646 + 36000.76983 * T + centre;
  const double sunDistance =
      1.000001018 * (1 - e * e) / (1 + e * cosD(M + centre)) * 1.495978707e11;
  const double obliquity = 23.439291, a = 6378136.3;

  struct Body {
    double longitude, latitude, distance, massRatio;
  } bodies[] = {{moonLongitude, moonLatitude, moonDistance, 0.0123000371},
                {sunLongitude, 0, sunDistance, 332946.0487}};
  Potential v;
  for (const Body& b : bodies) {
    const double ra = std::atan2(sinD(b.longitude) * cosD(obliquity) -
                                     std::tan(b.latitude * kRad) * sinD(obliquity),
                                 cosD(b.longitude)) /
                      kRad;
    const double dec = std::asin(sinD(b.latitude) * cosD(obliquity) +
                                 cosD(b.latitude) * sinD(obliquity) * sinD(b.longitude)) /
                       kRad;
    const double c = sinD(latitude) * sinD(dec) + cosD(latitude) * cosD(dec) * cosD(gmst - ra);
    const double q = a / b.distance;
    v.degree2 += b.massRatio * a * q * q * q * (3 * c * c - 1) / 2;
    v.degree3 += b.massRatio * a * q * q * q * q * (5 * c * c * c - 3 * c) / 2;
  }
  return v;
}

// The catalogue's sum with tau = GMST - s less a half turn, which at 0 h is h - s.
Potential fromCatalogue(const std::vector<Term>& terms, double jd, double latitude, double gmst) {
  const double T = (jd - 2451545) / 36525;
  const double s = 218.3164477 + 481267.88123421 * T, h = 280.46646 + 36000.76983 * T,
               p = 83.3532465 + 4069.0137287 * T, N = 125.0445479 - 1934.1362891 * T,
               p1 = 282.93768 + 1.71946 * T;
  const double angle[6] = {
      (gmst - 180 - s) * kRad, s * kRad, h * kRad, p * kRad, -N * kRad, p1 * kRad};
  Potential v;
  for (const Term& t : terms)
    (t.n == 2 ? v.degree2 : v.degree3) += potentialTerm(t, angle, latitude);
  return v;
}

}  // namespace

TEST(CatalogueConventions, TheTermsGiveThePotentialOfTheMoonAndTheSun) {
  const std::vector<Term> terms = catalogue();
  for (double latitude : {50.0, 20.0, -35.0}) {
    double true2 = 0, true3 = 0, miss2 = 0, miss3 = 0;
    for (int hour = 0; hour < 24 * 60; ++hour) {
      const double jd = 2451545 + hour / 24.0;
      const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545);
      const Potential truth = fromPositions(jd, latitude, gmst);
      const Potential sum = fromCatalogue(terms, jd, latitude, gmst);
      true2 += truth.degree2 * truth.degree2;
      true3 += truth.degree3 * truth.degree3;
      miss2 += (truth.degree2 - sum.degree2) * (truth.degree2 - sum.degree2);
      miss3 += (truth.degree3 - sum.degree3) * (truth.degree3 - sum.degree3);
    }
    // A half turn in tau, a sign of the functions or cos for sin leaves misses of the size
    // of the signal itself.
    EXPECT_LT(std::sqrt(miss2 / true2), 0.005) << "degree 2 at latitude " << latitude;
    EXPECT_LT(std::sqrt(miss3 / true3), 0.05) << "degree 3 at latitude " << latitude;
  }
}
