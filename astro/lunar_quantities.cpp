#include "astro/lunar_quantities.h"

#include <cmath>

#include "lib/trigfnct.h"

namespace {

constexpr double kMoonEccentricity = 0.054900489;
// Single-precision 0.01675104, widened.
constexpr double kEarthEccentricity = 0.016751039773225784;
constexpr double kLunarCoefficient = 0.5 + 0.75 * (kMoonEccentricity * kMoonEccentricity);
constexpr double kSolarCoefficient = 0.2301 + 0.34515 * (kEarthEccentricity * kEarthEccentricity);

}  // namespace

double perigeeArgument(const ElementsRecord& e, double startJd, double middleJd) {
  return (middleJd - startJd) * e.pRate * 24 - e.xi + e.p;
}

void deriveLunarQuantities(ElementsRecord& e, double startJd, double middleJd) {
  using trig::atan2Rad;
  const double L = kLunarCoefficient;
  const double S = kSolarCoefficient;
  const double sinN = std::sin(e.N), cosN = std::cos(e.N);
  const double sinW = std::sin(e.w), cosW = std::cos(e.w);
  const double sinSmallI = std::sin(e.i), cosSmallI = std::cos(e.i);

  const double cosI = cosW * cosSmallI - sinW * sinSmallI * cosN;
  e.sinI = std::sqrt(1 - cosI * cosI);
  e.I = atan2Rad(e.sinI, cosI);

  const double sinNu = sinSmallI * sinN / e.sinI;
  const double cosNu = std::sqrt(1 - sinNu * sinNu);
  e.nu = atan2Rad(sinNu, cosNu);

  // a and b are the sine and cosine of N - xi. b turns negative for nodes from about
  // 258 degrees on, and xi then comes out one turn higher; it is deliberately not reduced.
  const double a = sinW * sinN / e.sinI;
  const double b = cosN * cosNu + sinN * cosW * sinNu;
  e.xi = e.N - atan2Rad(a, b);

  const double A = std::sin(2 * e.I) * L;
  const double B = std::sin(2 * e.w) * S;
  e.nuPrime = atan2Rad(A * sinNu, A * cosNu + B);
  e.k1Amp = std::sqrt(A * A + 2 * A * B * cosNu + B * B);
  e.k1Mean = std::sin(2 * e.w) * ((1 - 1.5 * (sinSmallI * sinSmallI)) * L + S);

  const double C = e.sinI * e.sinI * L;
  const double D = sinW * sinW * S;
  e.nuDoublePrime = 0.5 * atan2Rad(C * std::sin(2 * e.nu), C * std::cos(2 * e.nu) + D);
  e.k2Amp = std::sqrt(C * C + 2 * C * D * std::cos(2 * e.nu) + D * D);
  e.k2Mean = sinW * sinW * ((1 - 1.5 * (sinSmallI * sinSmallI)) * L + S);

  const double P = perigeeArgument(e, startJd, middleJd);
  const double sinHalfI = std::sin(e.I / 2), cosHalfI = std::cos(e.I / 2);
  const double sin2P = std::sin(2 * P), cos2P = std::cos(2 * P);
  const double sinHalfI2 = sinHalfI * sinHalfI, cosHalfI2 = cosHalfI * cosHalfI;
  e.R = atan2Rad(6 * sinHalfI2 * sin2P, cosHalfI2 - 6 * sinHalfI2 * cos2P);

  const double t = sinHalfI / cosHalfI;
  const double t2 = t * t;
  e.invRa = std::sqrt(1 - 12 * t2 * cos2P + 36 * (t2 * t2));

  const double c = cosI / cosHalfI2;
  e.invQa = std::sqrt(0.25 + 1.5 * c * cos2P + 2.25 * (c * c));
  e.QU = atan2Rad(sin2P, cos2P + 3 * c);
}
