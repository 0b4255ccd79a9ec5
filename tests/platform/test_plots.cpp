// The plots drawn with Cairo: PNG files of the requested size whose curve, markers, title
// and bars lie where the data map, SVG files that are XML naming their title, refused
// paths leaving no file; and the axes' time ticks and calendar.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/e2e.h"
#include "../support/png_file.h"
#include "../support/synthetic_tide.h"
#include "platform/modules/plot_ticks.h"
#include "platform/plots.h"

using testing_support::DecodedPng;
using testing_support::decodePng;
using testing_support::kMarch2024;
using testing_support::SyntheticTide;
using testing_support::TempDir;

namespace {

// The curve's own colour: a clear blue, unlike the text, the grid and the markers.
bool isCurve(pc::Rgb c) {
  return c.b > c.r + 60 && c.b > c.g + 40;
}
bool isRed(pc::Rgb c) {
  return c.r > c.g + 80 && c.r > c.b + 80;
}
bool isGreen(pc::Rgb c) {
  return c.g > c.r + 50 && c.g > c.b + 30;
}
bool isInk(pc::Rgb c) {
  return c.r < 160 && c.g < 160 && c.b < 160;
}

double xOf(const pc::PlotLayout& l, double t) {
  return l.left + (t - l.xLow) / (l.xHigh - l.xLow) * (l.right - l.left);
}
double yOf(const pc::PlotLayout& l, double v) {
  return l.bottom - (v - l.valueLow) / (l.valueHigh - l.valueLow) * (l.bottom - l.top);
}

// Pixels of a kind in a rectangle of the picture.
template <typename Kind>
int countIn(const DecodedPng& png, int x0, int y0, int x1, int y1, Kind kind) {
  int n = 0;
  for (int y = std::max(0, y0); y <= std::min(png.height - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(png.width - 1, x1); ++x) n += kind(png.at(x, y));
  return n;
}

pc::CurvePlot monthPlot() {
  pc::CurvePlot plot;
  plot.title = "Test station - heights above MSL";
  plot.valueLabel = "Height (m)";
  plot.valueUnits = "m";
  plot.timeLabel = "Time (UTC)";
  plot.series.push_back(
      {"Predicted", SyntheticTide::series(kMarch2024, kMarch2024 + 31 * 86400.0, 600)});
  plot.markers = SyntheticTide::extremes(kMarch2024, kMarch2024 + 31 * 86400.0);
  return plot;
}

}  // namespace

// At every sampled time the curve passes through the row of its height, and nowhere else
// in that column; the layout spans the data; each high and low has its marker.
TEST(Plots, CurvePngShowsTheHeightsWhereTheyMap) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{1600, 600}, Size{2400, 900}}) {
    SCOPED_TRACE(size.width);
    TempDir dir;
    pc::CurvePlot plot = monthPlot();
    plot.width = size.width, plot.height = size.height;
    std::string reason;
    pc::PlotLayout l;
    ASSERT_TRUE(pc::drawCurve(plot, dir.file("month.png"), reason, &l)) << reason;
    const DecodedPng png = decodePng(dir.file("month.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, size.width);
    EXPECT_EQ(png.height, size.height);
    EXPECT_DOUBLE_EQ(l.xLow, kMarch2024);
    EXPECT_DOUBLE_EQ(l.xHigh, kMarch2024 + 31 * 86400.0);
    EXPECT_LT(l.valueLow, -1.8);  // the synthetic tide spans about -1.85 to 1.95 m
    EXPECT_GT(l.valueHigh, 1.9);
    EXPECT_GT(l.right - l.left, size.width * 0.8);

    // Midway between consecutive highs and lows, where no marker covers the curve.
    int checked = 0;
    for (size_t k = 1; k < plot.markers.size(); ++k) {
      const double t = (plot.markers[k - 1].time + plot.markers[k].time) / 2;
      const int x = static_cast<int>(std::floor(xOf(l, t)));
      if (std::any_of(plot.markers.begin(), plot.markers.end(),
                      [&](const pc::PlotMarker& m) { return std::fabs(xOf(l, m.time) - x) < 6; }))
        continue;
      ++checked;
      // The heights over this column of pixels and its neighbours.
      const double perPixel = (l.xHigh - l.xLow) / (l.right - l.left);
      double low = INFINITY, high = -INFINITY;
      for (double u = x - 1.5; u <= x + 2.5; u += 0.05) {
        const double h = SyntheticTide::height(l.xLow + (u - l.left) * perPixel);
        low = std::min(low, h), high = std::max(high, h);
      }
      const int top = static_cast<int>(yOf(l, high)) - 3,
                bottom = static_cast<int>(yOf(l, low)) + 3;
      SCOPED_TRACE(t);
      EXPECT_GT(countIn(png, x, top, x, bottom, isCurve), 0);
      EXPECT_EQ(countIn(png, x, static_cast<int>(l.top) + 1, x, top - 1, isCurve), 0);
      EXPECT_EQ(countIn(png, x, bottom + 1, x, static_cast<int>(l.bottom) - 1, isCurve), 0);
    }
    EXPECT_GT(checked, 30);
    int highs = 0, lows = 0;
    for (const pc::PlotMarker& m : plot.markers) {
      const int x = static_cast<int>(xOf(l, m.time)), y = static_cast<int>(yOf(l, m.value));
      if (m.high)
        highs += countIn(png, x - 3, y - 8, x + 3, y, isRed) > 4;
      else
        lows += countIn(png, x - 3, y, x + 3, y + 8, isGreen) > 4;
    }
    const long wantHighs = std::count_if(plot.markers.begin(), plot.markers.end(),
                                         [](const pc::PlotMarker& m) { return m.high; });
    EXPECT_GT(wantHighs, 55);  // two a day, less one every 25 hours
    EXPECT_EQ(highs, wantHighs);
    EXPECT_EQ(lows, static_cast<long>(plot.markers.size()) - wantHighs);
  }
}

// The title is drawn in the band above the plot area: ink there with a title, none without.
TEST(Plots, TitleIsDrawnAboveThePlot) {
  TempDir dir;
  pc::CurvePlot plot = monthPlot();
  std::string reason;
  pc::PlotLayout l;
  ASSERT_TRUE(pc::drawCurve(plot, dir.file("titled.png"), reason, &l)) << reason;
  plot.title.clear();
  ASSERT_TRUE(pc::drawCurve(plot, dir.file("untitled.png"), reason)) << reason;
  const DecodedPng titled = decodePng(dir.file("titled.png")),
                   untitled = decodePng(dir.file("untitled.png"));
  ASSERT_TRUE(titled.ok && untitled.ok);
  const int band = static_cast<int>(l.top) - 2;
  EXPECT_GT(countIn(titled, static_cast<int>(l.left), 0, 600, band, isInk), 300);
  EXPECT_EQ(countIn(untitled, 0, 0, titled.width - 1, band, isInk), 0);
}

// Several series: each in its colour, with a legend naming them.
TEST(Plots, SeveralSeriesGetALegend) {
  TempDir dir;
  pc::CurvePlot plot = monthPlot();
  std::vector<pc::PlotPoint> offsetSeries = plot.series[0].points;
  for (pc::PlotPoint& p : offsetSeries) p.value = 0.1 * std::sin(p.time / 20000);
  plot.series.push_back({"Residual", offsetSeries});
  std::string reason;
  pc::PlotLayout l;
  ASSERT_TRUE(pc::drawCurve(plot, dir.file("two.png"), reason, &l)) << reason;
  plot.series[1].label = std::string(40, 'W');
  ASSERT_TRUE(pc::drawCurve(plot, dir.file("wide.png"), reason, &l)) << reason;
  const DecodedPng two = decodePng(dir.file("two.png")), wide = decodePng(dir.file("wide.png"));
  // The legend's box at the top right widens with its longest label.
  const int y0 = static_cast<int>(l.top) + 10, x1 = static_cast<int>(l.right) - 10;
  EXPECT_GT(countIn(two, x1 - 120, y0, x1, y0 + 45, isInk), 50);
  EXPECT_GT(countIn(wide, x1 - 400, y0, x1 - 200, y0 + 45, isInk),
            countIn(two, x1 - 400, y0, x1 - 200, y0 + 45, isInk) + 50);
}

TEST(Plots, SvgIsXmlWithItsTitle) {
  TempDir dir;
  pc::CurvePlot plot = monthPlot();
  plot.title = "Port <Saint> & Co";
  std::string reason;
  ASSERT_TRUE(pc::drawCurve(plot, dir.file("month.svg"), reason)) << reason;
  pc::AmplitudePlot chart{"Amplitudes of Port A", "Amplitude (m)", {{"M2", 28.98, 1, 0.1}}};
  ASSERT_TRUE(pc::drawAmplitudes(chart, dir.file("chart.SVG"), reason)) << reason;
  if (testing_support::runCommand("command -v xmllint").status != 0)
    GTEST_SKIP() << "xmllint is not installed";
  EXPECT_EQ(testing_support::runCommand("xmllint --xpath \"string(//*[local-name()='title'])\" " +
                                        dir.file("month.svg"))
                .out,
            "Port <Saint> & Co\n");
  EXPECT_EQ(testing_support::runCommand("xmllint --xpath \"string(//*[local-name()='title'])\" " +
                                        dir.file("chart.SVG"))
                .out,
            "Amplitudes of Port A\n");
}

// A plot that cannot be drawn or written says why, names the file, and leaves no file.
TEST(Plots, RefusedPlotLeavesNoFile) {
  TempDir dir;
  struct Case {
    std::string path;
    bool empty;  // no points
    const char* says;
  };
  const std::vector<Case> cases = {
      {dir.file("missing/curve.png"), false, "missing"},
      {dir.file("curve.gif"), false, ".png or a .svg"},
      {dir.file("curve"), false, ".png or a .svg"},
      {dir.file("empty.png"), true, "no two points"},
      {dir.path() + "/", false, ".png or a .svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pc::CurvePlot plot = monthPlot();
    if (c.empty) plot.series[0].points.resize(1);
    std::string reason;
    EXPECT_FALSE(pc::drawCurve(plot, c.path, reason));
    EXPECT_NE(reason.find(c.path), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
  }
  TempDir png;
  std::string reason;
  ASSERT_TRUE(std::filesystem::create_directory(png.file("plot.png")));
  EXPECT_FALSE(pc::drawCurve(monthPlot(), png.file("plot.png"), reason));
  EXPECT_NE(reason.find("plot.png"), std::string::npos) << reason;
  EXPECT_EQ(testing_support::filesIn(dir.path()).size(), 0u);
}

// Each bar rises from the axis to its amplitude at its frequency, with its error bar's
// caps at amplitude +- half-width, on a linear and on a logarithmic axis.
TEST(Plots, AmplitudeBarsStandAtTheirFrequencies) {
  for (bool logScale : {false, true}) {
    SCOPED_TRACE(logScale);
    TempDir dir;
    pc::AmplitudePlot chart;
    chart.title = "Amplitudes";
    chart.valueLabel = "Amplitude (m)";
    chart.logScale = logScale;
    chart.bars = {{"O1", 13.943, 0.25, 0.03},
                  {"K1", 15.041, 0.35, 0.04},
                  {"M2", 28.984, 1.2, 0.1},
                  {"M4", 57.968, 0.12, 0.04}};
    std::string reason;
    pc::PlotLayout l;
    ASSERT_TRUE(pc::drawAmplitudes(chart, dir.file("bars.png"), reason, &l)) << reason;
    const DecodedPng png = decodePng(dir.file("bars.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 1600);
    EXPECT_EQ(png.height, 600);
    auto row = [&](double a) { return yOf(l, logScale ? std::log10(a) : a); };
    for (const pc::AmplitudeBar& b : chart.bars) {
      SCOPED_TRACE(b.name);
      const int x = static_cast<int>(xOf(l, b.frequency));
      const int top = static_cast<int>(row(b.amplitude));
      // The stick from the axis up to the amplitude, and nothing of it above.
      EXPECT_GT(countIn(png, x - 1, top + 6, x + 1, static_cast<int>(l.bottom) - 2, isCurve),
                static_cast<int>(l.bottom) - top - 10);
      EXPECT_EQ(countIn(png, x - 1, static_cast<int>(l.top) + 1, x + 1, top - 6, isCurve), 0);
      for (double cap : {b.amplitude - b.halfWidth, b.amplitude + b.halfWidth}) {
        const int y = static_cast<int>(row(cap));
        EXPECT_GT(countIn(png, x - 4, y - 1, x + 4, y + 1, isRed), 4) << cap;
      }
    }
  }
}

TEST(PlotTicks, CalendarMatchesKnownDates) {
  struct Case {
    long long days, year;
    int month, day;
  };
  for (Case c : {Case{0, 1970, 1, 1}, Case{11016, 2000, 2, 29}, Case{11017, 2000, 3, 1},
                 Case{19782, 2024, 2, 29}, Case{-1, 1969, 12, 31}, Case{-25567, 1900, 1, 1}}) {
    const pc::plots::CivilDate d = pc::plots::civilOfDays(c.days);
    EXPECT_EQ(d.year, c.year) << c.days;
    EXPECT_EQ(d.month, c.month) << c.days;
    EXPECT_EQ(d.day, c.day) << c.days;
    EXPECT_EQ(pc::plots::daysOfCivil(c.year, c.month, c.day), c.days);
  }
}

// From a day to a year on 1500 pixels: hours, days, weeks or months, at local midnights
// (or the hours of the local day), no closer than their labels allow.
TEST(PlotTicks, TimeTicksFitTheirSpanAndZone) {
  struct Case {
    double days;
    int minTicks, maxTicks;
    double stepLow, stepHigh;  // days between ticks
  };
  const auto width = [](const std::string& s) { return 7.0 * static_cast<double>(s.size()); };
  for (double zone : {0.0, 5.5 * 3600, -8.0 * 3600}) {
    const auto offset = [zone](double) { return zone; };
    for (Case c : {Case{1, 8, 25, 1 / 24.0, 3 / 24.0}, Case{7, 14, 60, 2 / 24.0, 12 / 24.0},
                   Case{31, 15, 32, 1, 2}, Case{120, 10, 40, 2, 7}, Case{365, 6, 13, 28, 62}}) {
      SCOPED_TRACE(c.days);
      std::vector<double> minor;
      const double from = kMarch2024 + 3600 * 7, to = from + c.days * 86400;
      const std::vector<pc::plots::TimeTick> ticks =
          pc::plots::timeTicks(from, to, 1500, offset, width, minor);
      ASSERT_GE(static_cast<int>(ticks.size()), c.minTicks);
      ASSERT_LE(static_cast<int>(ticks.size()), c.maxTicks);
      for (size_t k = 0; k < ticks.size(); ++k) {
        EXPECT_GE(ticks[k].time, from - 1);
        EXPECT_LE(ticks[k].time, to + 1);
        const double local = ticks[k].time + zone;
        EXPECT_NEAR(std::fmod(local, 3600.0), 0, 1e-6);
        if (c.stepLow >= 1) {
          EXPECT_NEAR(std::fmod(local, 86400.0), 0, 1e-6);
        }
        if (k == 0) continue;
        const double step = (ticks[k].time - ticks[k - 1].time) / 86400;
        EXPECT_GE(step, c.stepLow - 1e-9);
        EXPECT_LE(step, c.stepHigh + 1e-9);
        EXPECT_GE((ticks[k].time - ticks[k - 1].time) / (to - from) * 1500,
                  width(ticks[k].label) + 14);
      }
      EXPECT_FALSE(ticks[0].below.empty() && c.days < 365);  // the date under the first
    }
  }
}
