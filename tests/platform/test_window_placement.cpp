// Where the window back end puts the PC's picture: whole-number scales only, centred with
// black borders, never below 1x; and the scale a window opens with on a desktop.
#include <gtest/gtest.h>

#include "platform/window_backend.h"

TEST(WindowPlacement, LargestWholeScaleThatFitsCentred) {
  struct Case {
    int windowWidth, windowHeight, pictureHeight;
    pc::WindowPlacement expected;
  };
  for (const Case& c : std::vector<Case>{
           {640, 480, 480, {1, 0, 0}},
           {640, 480, 400, {1, 0, 40}},  // text mode in the 4:3 frame
           {1280, 960, 480, {2, 0, 0}},
           {1300, 1000, 480, {2, 10, 20}},    // 2x with black borders
           {1919, 1440, 480, {2, 319, 240}},  // one pixel short of 3x across
           {2000, 959, 480, {1, 680, 239}},   // one pixel short of 2x down
           {3000, 1200, 400, {3, 540, 0}},
           {500, 300, 480, {1, -70, -90}},  // smaller than 1x: cut, not shrunk
       }) {
    const pc::WindowPlacement p =
        pc::placePicture(c.windowWidth, c.windowHeight, 640, c.pictureHeight);
    EXPECT_EQ(p.scale, c.expected.scale) << c.windowWidth << " x " << c.windowHeight;
    EXPECT_EQ(p.x, c.expected.x) << c.windowWidth << " x " << c.windowHeight;
    EXPECT_EQ(p.y, c.expected.y) << c.windowWidth << " x " << c.windowHeight;
  }
}

TEST(WindowPlacement, OpeningScaleLeavesATenthOfTheDesktop) {
  EXPECT_EQ(pc::initialWindowScale(1280, 1024), 1);
  EXPECT_EQ(pc::initialWindowScale(1920, 1080), 2) << "1280 x 960 fits in 1728 x 972";
  EXPECT_EQ(pc::initialWindowScale(1920, 1040), 1) << "960 rows do not fit in 936";
  EXPECT_EQ(pc::initialWindowScale(3840, 2160), 4);
  EXPECT_EQ(pc::initialWindowScale(800, 600), 1) << "never below 1x";
}
