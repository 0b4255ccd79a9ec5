#include <gtest/gtest.h>

#include <cmath>

#include "helixor/core/astro/angles.h"

using namespace tide::trig;

TEST(Angles, ReductionsWrapIntoOneTurn) {
  struct Case {
    double x, expected;
  } deg[] = {{-30, 330}, {725, 5}, {360, 0}, {0, 0}, {-720, 0}, {359.5, 359.5}, {-1e-15, 360}};
  for (auto c : deg) EXPECT_DOUBLE_EQ(reduce360(c.x), c.expected) << c.x;
  EXPECT_EQ(reduce2Pi(-1e-17), kTwoPi);
  EXPECT_DOUBLE_EQ(reduce2Pi(-kPi / 2), 1.5 * kPi);
  EXPECT_DOUBLE_EQ(reduce2Pi(3 * kPi), kPi);
}

TEST(Angles, TwoArgumentArctangentsKeepTheirQuadrantRule) {
  struct Case {
    double y, x, rad;
  } cases[] = {
      {0, 0, 0},         {0, -1, kPi},          {-1, 0, -kPi / 2},
      {1, 0, kPi / 2},   {-1, -1, 5 * kPi / 4}, {1, 1, kPi / 4},
      {-1, 1, -kPi / 4}, {1, -1, 3 * kPi / 4},
  };
  for (auto c : cases) EXPECT_DOUBLE_EQ(atan2Rad(c.y, c.x), c.rad) << c.y << "," << c.x;
}

TEST(Angles, DegreeSineOfALatitude) {
  // Exactly 0 at 0 only, the one latitude R1 cannot divide by: the double nearest pi is
  // not pi, and the sine of 180 degrees is pi less that double, about 1.2e-16.
  EXPECT_EQ(sinDeg(0), 0.0);
  EXPECT_DOUBLE_EQ(sinDeg(180), 1.2246467991473532e-16);
  EXPECT_EQ(sinDeg(90), 1.0);
  EXPECT_NEAR(sinDeg(30), 0.5, 0x1p-53) << "within a unit in the last place of 0.5";
  EXPECT_NEAR(sinDeg(50), 0.76604444311897804, 1e-16);
  EXPECT_EQ(sinDeg(-50), -sinDeg(50)) << "south latitudes mirror the north";
}
