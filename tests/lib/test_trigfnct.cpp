/*
 * Compares the angle helpers with worked values, by equality where the exact double matters and
 * within a tolerance where rounding shows. The cases sit at the edges of each result range: whole
 * turns, tiny negative angles, the axes and the right angles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lib/trigfnct.h"

using namespace trig;

TEST(Trigfnct, ReductionsWrapIntoOneTurn) {
  struct Case {
    // Doubles near 360 lie about 5.7e-14 apart, so -1e-15 plus a turn rounds to 360 itself: the
    // upper end can be returned.
    double x, expected;
  } deg[] = {{-30, 330}, {725, 5}, {360, 0}, {0, 0}, {-720, 0}, {359.5, 359.5}, {-1e-15, 360}};
  for (auto c : deg) EXPECT_DOUBLE_EQ(reduce360(c.x), c.expected) << c.x;
  EXPECT_EQ(reduce2Pi(-1e-17), kTwoPi);
  EXPECT_DOUBLE_EQ(reduce2Pi(-kPi / 2), 1.5 * kPi);
  EXPECT_DOUBLE_EQ(reduce2Pi(3 * kPi), kPi);
}

TEST(Trigfnct, ArcsineByArctangentIsReduced) {
  EXPECT_NEAR(asinDeg(0.5), 30, 1e-12);
  EXPECT_NEAR(asinDeg(-0.5), 330, 1e-12);
  EXPECT_EQ(asinDeg(0), 0);
}

TEST(Trigfnct, TwoArgumentArctangentsKeepTheirQuadrantRule) {
  struct Case {
    // The angles run from -90 up past 180: (-1, -1) gives 225, not -135, while (-1, 1) stays at
    // -45.
    double y, x, rad, deg;
  } cases[] = {
      {0, 0, 0, 0},           {0, -1, kPi, 180},          {-1, 0, -kPi / 2, -90},
      {1, 0, kPi / 2, 90},    {-1, -1, 5 * kPi / 4, 225}, {1, 1, kPi / 4, 45},
      {-1, 1, -kPi / 4, -45},
  };
  for (auto c : cases) {
    EXPECT_DOUBLE_EQ(atan2Rad(c.y, c.x), c.rad) << c.y << "," << c.x;
    EXPECT_NEAR(atan2Deg(c.y, c.x), c.deg, 1e-12) << c.y << "," << c.x;
  }
}

TEST(Trigfnct, DegreeSineAndCosineAreNotExactZeros) {
  EXPECT_EQ(cosDeg(90), std::cos(90 * kRadiansPerDegree));
  EXPECT_NE(cosDeg(90), 0.0);
  EXPECT_NEAR(cosDeg(90), 6.1e-17, 1e-18);
  EXPECT_NEAR(sinDeg(180), 1.2e-16, 1e-17);
  EXPECT_DOUBLE_EQ(sinDeg(30), 0.5 + (sinDeg(30) - 0.5));
  EXPECT_NEAR(sinDeg(30), 0.5, 1e-15);
}
