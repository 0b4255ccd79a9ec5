// Tidal ellipses against their definitions on a dense grid of the argument: the largest
// speed and its direction, the speed across it, the sense of rotation, and the phase at
// which the velocity lies along the major axis; the conversion back.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "helixor/core/analysis/ellipses.h"

using namespace tide;

namespace {
constexpr double kRad = std::numbers::pi / 180;
}

TEST(TidalEllipses, ParametersAreTheEllipsesTracedByTheComponents) {
  const EastNorthConstants cases[] = {
      {1.0, 30, 0.5, 120},   // anticlockwise: v lags u by a quarter period
      {1.0, 30, 0.5, 300},   // clockwise
      {0.8, 200, 0.8, 200},  // reversing along 45 degrees
      {0.3, 10, 1.2, 190},   // reversing, nearly north-south, v against u
      {1.0, 0, 1.0, 90},     // a circle, anticlockwise
      {0.7, 350, 0.2, 15},   // a thin ellipse
      {0.0, 0, 0.4, 75},     // north-south only
  };
  for (const EastNorthConstants& c : cases) {
    SCOPED_TRACE(c.uPhase + 1000 * c.vPhase);
    const TidalEllipse e = ellipseOf(c);
    EXPECT_GE(e.inclination, 0);
    EXPECT_LT(e.inclination, 180);
    EXPECT_GE(e.phase, 0);
    EXPECT_LT(e.phase, 360);
    double largest = 0, smallest = 1e9, largestAt = 0, turning = 0;
    for (double phi = 0; phi < 360; phi += 0.005) {
      const double u = c.uAmplitude * std::cos((phi - c.uPhase) * kRad);
      const double v = c.vAmplitude * std::cos((phi - c.vPhase) * kRad);
      const double du = -c.uAmplitude * std::sin((phi - c.uPhase) * kRad);
      const double dv = -c.vAmplitude * std::sin((phi - c.vPhase) * kRad);
      const double s = std::hypot(u, v);
      if (s > largest) {
        largest = s;
        largestAt = phi;
      }
      smallest = std::min(smallest, s);
      turning += u * dv - v * du;  // positive for anticlockwise motion
    }
    EXPECT_NEAR(e.semiMajor, largest, 1e-8);
    EXPECT_NEAR(std::abs(e.semiMinor), smallest, 1e-8);
    if (std::abs(e.semiMinor) > 1e-9) {
      EXPECT_EQ(e.semiMinor > 0, turning > 0);
    }
    // At the argument equal to the phase the velocity is the semi-major axis along the
    // inclination.
    const double u = c.uAmplitude * std::cos((e.phase - c.uPhase) * kRad);
    const double v = c.vAmplitude * std::cos((e.phase - c.vPhase) * kRad);
    EXPECT_NEAR(u, e.semiMajor * std::cos(e.inclination * kRad), 1e-12);
    EXPECT_NEAR(v, e.semiMajor * std::sin(e.inclination * kRad), 1e-12);
    // The grid's largest speed at that phase or half a period on (either end of the axis),
    // unless the ellipse is a circle.
    if (e.semiMajor - std::abs(e.semiMinor) > 1e-3) {
      const double d = std::fmod(std::abs(largestAt - e.phase) + 360, 180);
      EXPECT_LT(std::min(d, 180 - d), 0.05);
    }
    // Back to the components.
    const EastNorthConstants b = eastNorthOf(e);
    EXPECT_NEAR(b.uAmplitude, c.uAmplitude, 1e-12);
    EXPECT_NEAR(b.vAmplitude, c.vAmplitude, 1e-12);
    for (double h = 0; h < 360; h += 7.5) {
      EXPECT_NEAR(b.uAmplitude * std::cos((h - b.uPhase) * kRad),
                  c.uAmplitude * std::cos((h - c.uPhase) * kRad), 1e-12);
      EXPECT_NEAR(b.vAmplitude * std::cos((h - b.vPhase) * kRad),
                  c.vAmplitude * std::cos((h - c.vPhase) * kRad), 1e-12);
    }
  }
  // No motion: the ellipse 0.
  const TidalEllipse none = ellipseOf({0, 10, 0, 20});
  EXPECT_EQ(none.semiMajor, 0);
  EXPECT_EQ(none.inclination, 0);
}
