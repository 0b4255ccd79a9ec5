// Angle functions of the suite: reduction to one turn, degree sine and cosine, and the
// arcsine and two-argument arctangents with the quadrant rules the astronomy relies on.
// The conversion constants live here and nowhere else.
#pragma once

namespace trig {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

double reduce360(double x);
double reduce2Pi(double x);
double asinDeg(double x);
// Numerator first; results in [-pi/2, 3pi/2), not reduced.
double atan2Rad(double y, double x);
// Numerator first; results in [-90, 270), not reduced.
double atan2Deg(double y, double x);
double cosDeg(double x);
double sinDeg(double x);

}  // namespace trig
