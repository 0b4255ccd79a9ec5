// The node-vector plot on the graphics screen model: the pixel scale and origin, the unit
// bar, the header line and one pixel per node longitude.
#include <gtest/gtest.h>

#include <sstream>

#include "../support/explorer_fixtures.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "orbitron/node_plot.h"
#include "platform/machine.h"
#include "platform/pc_error.h"
#include "platform/scripted_backend.h"

using namespace tide;
using namespace orbitron;

namespace {

// Indices into the entries of the constituent table, passed to the plot as the constituent number.
constexpr int16_t kM2 = 1, kS2 = 2, kK1 = 4, kM1 = 18;

using testing_support::litOffBar;
using testing_support::PlotBench;

// Both ends belong to the bar, so it is pixelScale + 1 columns long.
bool onBar(const PlotGeometry& g, int x, int y) {
  return y == g.y0 && x >= g.x0 && x <= g.x0 + g.pixelScale;
}

// The bar is lit exactly from x0 to x0 + pixel scale on row 280, clipped to the screen.
void expectBar(const pc::ScreenModel& s, const PlotGeometry& g) {
  // Walking the screen columns rather than the bar does the clipping: x0 may be negative and the
  // right end may lie beyond column 639.
  for (int x = 0; x < pc::ScreenModel::kPixelWidth; ++x)
    if (onBar(g, x, 280)) {
      ASSERT_EQ(s.pixel(x, 280), 15) << "bar pixel " << x;
    }
  // The neighbours on either side must be dark, which fixes the exact length of the bar; an end
  // that is off the screen or at its edge has no neighbour to read.
  if (g.x0 > 0) {
    EXPECT_EQ(s.pixel(g.x0 - 1, 280), 0);
  }
  if (g.x0 + g.pixelScale < 639) {
    EXPECT_EQ(s.pixel(g.x0 + g.pixelScale + 1, 280), 0);
  }
}

}  // namespace

// The pixel scale is 100 times the scale, and x0 is 240 less half the pixel scale. For 2.55 that
// is 255 and 240 - 127.5 = 112.5, which goes to the even 112; 0.005 gives 0.5 and so a pixel scale
// of 0.
TEST(NodePlotGeometry, PixelScaleAndOriginRoundHalvesToEven) {
  struct Case {
    double scale;
    int pixelScale, x0;
  } cases[] = {
      {1, 100, 190},        {2, 200, 140},           {2.55, 255, 112}, {0.5, 50, 215},
      {3.27, 327, 76},      {0.01, 1, 240},          {0.03, 3, 238},   {0.005, 0, 240},
      {327, 32700, -16110}, {327.67, 32767, -16144},
  };
  for (const Case& c : cases) {
    PlotGeometry g = plotGeometry(c.scale);
    EXPECT_EQ(g.pixelScale, c.pixelScale) << c.scale;
    EXPECT_EQ(g.x0, c.x0) << c.scale;
    EXPECT_EQ(g.y0, 280);
  }
}

// The largest pixel scale is 32767, reached at 327.67 in the test above; 327.68 gives 32768 and
// must throw instead of wrapping round.
TEST(NodePlotGeometry, PixelScaleBeyondSixteenBitsIsTheOverflowError) {
  for (double scale : {328.0, 327.68, 1e10}) {
    try {
      plotGeometry(scale);
      ADD_FAILURE() << scale << " was accepted";
    } catch (const pc::RunTimeError& e) {
      EXPECT_EQ(e.number(), pc::kOverflow) << scale;
    }
  }
}

// At scale 2 a point lies at x = 140 + 200 f cos u and y = 280 + 200 f sin u, with y growing
// downwards. The screen limits apply after rounding: f = 0.9974 at 90 degrees gives 479.48 and
// stays on row 479, while 0.998 gives 479.6, row 480, and is outside.
TEST(NodePlotGeometry, PointIsThePixelNearestToTheVector) {
  const PlotGeometry g = plotGeometry(2);
  constexpr double kDeg = 3.141592653589793 / 180;
  struct Case {
    double f, uDegrees;
    bool inside;
    int x, y;
  } cases[] = {
      {1, 0, true, 340, 280},
      {0, 0, true, 140, 280},
      {1, 270, true, 140, 80},
      {0.5, 180, true, 40, 280},
      {1.0024, 0, true, 340, 280},
      {1.0026, 0, true, 341, 280},
      {0.9974, 90, true, 140, 479},
      {0.998, 90, false, 0, 0},
      {1, 90, false, 0, 0},
      {0.7, 180, true, 0, 280},
      {0.703, 180, false, 0, 0},
      {3, 0, false, 0, 0},
      // 340.5000000001 in double precision is 340.5 in single precision, a tie that goes
      // to the even column.
      {1.0025000000005, 0, true, 340, 280},
      {1.0075000000005, 0, true, 342, 280},
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    ASSERT_EQ(nodeVectorPixel(g, c.f, c.uDegrees * kDeg, x, y), c.inside)
        << c.f << " " << c.uDegrees;
    // The pixel is only compared for points reported as inside.
    if (!c.inside) continue;
    EXPECT_EQ(x, c.x) << c.f << " " << c.uDegrees;
    EXPECT_EQ(y, c.y) << c.f << " " << c.uDegrees;
  }
  int x, y;
  // A coordinate this large must come back as outside, not as the overflow error that plotGeometry
  // raises.
  EXPECT_FALSE(nodeVectorPixel(plotGeometry(327), 1e9, 0, x, y)) << "far beyond 16 bits";
}

TEST(NodePlot, OnePixelPerNodeLongitude) {
  // M1's node vector sweeps a wide loop: at scale 2 every longitude lands on a pixel of its
  // own and off the bar.
  struct Case {
    double interval;
    int points;
  } cases[] = {{10, 36}, {7, 51}, {360, 1}, {-10, 0}, {400, 0}, {350, 1}, {180, 2}, {120, 3}};
  // The number of points is the number of whole intervals in 360 degrees, starting at 0. An
  // interval of 7 gives 51 points, 0 to 350; 357 is not plotted although it is below 360. Negative
  // intervals and those above 360 give no point, but the bar is still drawn.
  for (const Case& c : cases) {
    PlotBench b;
    EXPECT_EQ(b.plot(2, c.interval, kM1), c.points) << c.interval;
    EXPECT_EQ(litOffBar(b.screen(), plotGeometry(2).x0, plotGeometry(2).pixelScale), c.points)
        << c.interval;
    expectBar(b.screen(), plotGeometry(2));
  }
}

TEST(NodePlot, LastLongitudeIsLeftInTheElements) {
  PlotBench b;
  b.plot(2, 7, kK1);
  // N is kept in radians, and 350 is the last multiple of 7 that is plotted.
  EXPECT_NEAR(b.e.N, 350 * 3.141592653589793 / 180, 1e-12);
  // A second table computed from the elements as the plot left them must agree, which shows that N
  // and the factors belong to the same longitude.
  StandardConstituentTable fresh;
  computeStandardFactors(fresh, b.e);
  EXPECT_EQ(b.table.entry[kK1].f, fresh.entry[kK1].f) << "the table holds the factors for it";
  PlotBench neg;
  const double before = neg.e.N;
  neg.plot(2, -10, kK1);
  EXPECT_EQ(neg.e.N, before) << "no longitude plotted";
}

// Entry 0 has a zero vector and S2 a constant one of length 1 at angle 0, so all 36 points fall on
// the left or right end of the bar and light nothing outside it.
TEST(NodePlot, ConstantVectorsFallOnOnePixel) {
  for (double scale : {1.0, 2.0, 2.55}) {
    const PlotGeometry g = plotGeometry(scale);
    for (int16_t k : {int16_t{0}, kS2}) {
      PlotBench b;
      EXPECT_EQ(b.plot(scale, 10, k), 36);
      EXPECT_EQ(litOffBar(b.screen(), g.x0, g.pixelScale), 0)
          << "constituent " << k << " at scale " << scale;
      expectBar(b.screen(), g);
      int x, y;
      // The table holds u in radians, so it goes in without conversion.
      ASSERT_TRUE(nodeVectorPixel(g, b.table.entry[k].f, b.table.entry[k].u, x, y));
      EXPECT_EQ(x, k == 0 ? g.x0 : g.x0 + g.pixelScale) << "constituent " << k;
      EXPECT_EQ(y, g.y0);
    }
  }
}

// The header is 26 characters, with the number right-aligned and the name padded to 6. The 16
// blanks after it reach column 42; rowText shows written and untouched cells alike as blanks, so
// the written flag is what tells them apart.
TEST(NodePlot, HeaderOnTextRowTen) {
  struct Case {
    int16_t k;
    std::string header;
  } cases[] = {{kM2, "CONSTITUENT NO:  1, M2    "},
               {0, "CONSTITUENT NO:  0,       "},
               {16, "CONSTITUENT NO: 16, LDA2  "}};
  for (const Case& c : cases) {
    PlotBench b;
    b.plot(2, 360, c.k);
    EXPECT_EQ(b.screen().rowText(10), c.header + std::string(54, ' '));
    EXPECT_TRUE(b.screen().cell(10, 42).written) << "the 16 blanks after the name are written";
    EXPECT_FALSE(b.screen().cell(10, 43).written);
    EXPECT_EQ(b.screen().cursorRow(), 11);
    EXPECT_EQ(b.screen().cursorColumn(), 1);
  }
}

TEST(NodePlot, GraphicsModeClearsTheScreenInWhiteOnBlack) {
  PlotBench b;
  // Other colours and some text are set up first, so the checks fail unless the plot itself resets
  // both.
  b.machine.screen().setColours(14, 1);
  b.machine.screen().putText("old text");
  b.plot(2, 360, kM2);
  EXPECT_EQ(b.screen().mode(), pc::ScreenMode::graphics);
  EXPECT_EQ(b.screen().rowText(1), std::string(80, ' '));
  EXPECT_EQ(b.screen().foreground(), 15);
  EXPECT_EQ(b.screen().background(), 0);
  EXPECT_EQ(b.screen().cell(10, 1).attr, 0x0F);
}

TEST(NodePlot, PointsOffTheScreenAreLeftOut) {
  // Scale 327: the bar covers the whole row and M2's points lie some 16,000 columns right.
  PlotBench b;
  // The result counts the longitudes stepped through, including those whose point is off the
  // screen.
  EXPECT_EQ(b.plot(327, 10, kM2), 36);
  const PlotGeometry g = plotGeometry(327);
  // With x0 = -16110 and a pixel scale of 32700 the bar runs to column 16590, so every screen
  // column of row 280 is lit.
  for (int x = 0; x < 640; ++x) ASSERT_EQ(b.screen().pixel(x, 280), 15) << x;
  EXPECT_EQ(litOffBar(b.screen(), g.x0, g.pixelScale), 0);
}
