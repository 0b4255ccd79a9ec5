/*
 * Converts a tidal current between east and north amplitudes and phases and the axes, inclination
 * and phase of its ellipse. Both directions pass through two counter-rotating circular motions, wp
 * anticlockwise and wm clockwise, whose radii give the axes and whose angles give inclination and
 * phase.
 */
#include "helixor/core/analysis/ellipses.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tide {

namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

double turn(double degrees, double period) {
  const double d = std::fmod(degrees, period);
  const double r = d < 0 ? d + period : d;
  // A tiny negative remainder plus the period can round to the period itself, which must read as
  // 0.
  return r >= period ? 0.0 : r;
}

double lagOf(std::complex<double> z) {
  return std::abs(z) == 0 ? 0.0 : turn(-std::arg(z) * kDeg, 360);
}

}  // namespace

TidalEllipse ellipseOf(const EastNorthConstants& c) {
  const std::complex<double> U = std::polar(c.uAmplitude, -c.uPhase / kDeg);
  const std::complex<double> V = std::polar(c.vAmplitude, -c.vPhase / kDeg);
  const std::complex<double> i(0, 1);
  const std::complex<double> wp = (U + i * V) / 2.0, wm = (std::conj(U) + i * std::conj(V)) / 2.0;
  TidalEllipse e;
  e.semiMajor = std::abs(wp) + std::abs(wm);
  // Negative when the clockwise part is the larger, so the sign carries the sense of rotation.
  e.semiMinor = std::abs(wp) - std::abs(wm);
  if (e.semiMajor == 0) return e;
  const double ap = std::abs(wp) == 0 ? 0.0 : std::arg(wp);
  const double am = std::abs(wm) == 0 ? 0.0 : std::arg(wm);
  // Equal amplitudes in phase give both angles as 45 degrees, so inclination 45 and phase 0; with
  // the north part reversed, inclination -45 becomes 135 and the phase 180.
  double inclination = (ap + am) / 2 * kDeg, phase = (am - ap) / 2 * kDeg;
  // Each half turn of the axis's direction is a half period of the phase.
  const double halfTurns = std::floor(inclination / 180);
  inclination -= 180 * halfTurns;
  phase -= 180 * halfTurns;
  // An axis a rounding short of 180 degrees is the one at 0.
  if (inclination > 180 - 1e-9) {
    inclination = 0;
    phase -= 180;
  }
  e.inclination = turn(inclination, 180);
  e.phase = turn(phase, 360);
  return e;
}

// Needs semiMajor of at least |semiMinor|, or a radius given to std::polar would be negative.
EastNorthConstants eastNorthOf(const TidalEllipse& e) {
  const std::complex<double> wp =
      std::polar((e.semiMajor + e.semiMinor) / 2, (e.inclination - e.phase) / kDeg);
  const std::complex<double> wm =
      std::polar((e.semiMajor - e.semiMinor) / 2, (e.inclination + e.phase) / kDeg);
  const std::complex<double> U = wp + std::conj(wm),
                             V = (wp - std::conj(wm)) / std::complex<double>(0, 1);
  return {std::abs(U), lagOf(U), std::abs(V), lagOf(V)};
}

}  // namespace tide
