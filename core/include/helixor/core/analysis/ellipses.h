// Tidal ellipses: a constituent of a current given by the amplitudes and Greenwich phase
// lags of its east (u) and north (v) components, and the same as the ellipse its velocity
// traces, with the conversions both ways.
#pragma once

namespace tide {

// The ellipse of one constituent: the velocity (u east, v north) traces it once a period.
//   semiMajor    the largest speed, >= 0 (the components' units);
//   semiMinor    the speed across the major axis, signed: positive when the velocity turns
//                anticlockwise (east towards north), negative clockwise; |semiMinor| <=
//                semiMajor;
//   inclination  the major axis's direction, degrees anticlockwise from east, in [0, 180);
//   phase        the Greenwich phase lag (degrees, [0, 360)) of the maximum along the major
//                axis in the inclination's direction: the speed along it is
//                semiMajor f cos(V0 + u - phase).
struct TidalEllipse {
  double semiMajor = 0;
  double semiMinor = 0;
  double inclination = 0;
  double phase = 0;
};

// The east and north components of a constituent: u = uAmplitude f cos(V0 + u - uPhase),
// v likewise; amplitudes >= 0, phases Greenwich lags in degrees.
struct EastNorthConstants {
  double uAmplitude = 0, uPhase = 0;
  double vAmplitude = 0, vPhase = 0;
};

// Given the components' constants, returns the ellipse. Method: the rotary components of
// w = u + i v = W+ e^{i phi} + W- e^{-i phi} (phi = V0 + u), with W+ = (U + i V) / 2 turning
// anticlockwise and W- = (conj U + i conj V) / 2 clockwise, U = uAmplitude e^{-i uPhase},
// V = vAmplitude e^{-i vPhase}: semiMajor = |W+| + |W-|, semiMinor = |W+| - |W-|, the
// inclination (arg W+ + arg W-) / 2 and the phase (arg W- - arg W+) / 2, brought to
// [0, 180) with a half turn of the phase for each half turn of the inclination (Foreman,
// Manual for Tidal Currents Analysis and Prediction, Pacific Marine Science Report 78-6,
// 1978, on the rotary components; the same as Pawlowicz, Beardsley and Lentz 2002). A
// constituent without motion has the ellipse 0, 0, 0, 0; a circle (|W-| = 0 or |W+| = 0)
// its inclination where the velocity is at the phase 0 of the argument.
TidalEllipse ellipseOf(const EastNorthConstants& c);

// The inverse: u + i v from W+ = (semiMajor + semiMinor) / 2 e^{i (inclination - phase)}
// and W- = (semiMajor - semiMinor) / 2 e^{i (inclination + phase)}, U = W+ + conj W-,
// V = (W+ - conj W-) / i.
EastNorthConstants eastNorthOf(const TidalEllipse& e);

}  // namespace tide
