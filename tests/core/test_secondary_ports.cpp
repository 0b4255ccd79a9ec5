// Secondary ports on a synthetic reference of known shape (M2 plus M4 above a chart datum):
// the offset extremes, a curve that passes through them and turns there, offsets equal at
// high and low water that shift, scale or raise the reference's curve exactly, and offsets
// that would put the events out of order refused.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/events/secondary_ports.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"

using namespace tide;

namespace {

const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";

const ConstituentModel& model() {
  static const ConstituentModel m = [] {
    tidefile::DirectoryFiles files(kData);
    return readConstituentModel(files);
  }();
  return m;
}

size_t indexOf(const std::string& name) {
  for (size_t i = 0; i < model().size(); ++i)
    if (model().identity(i).name == name) return i;
  throw std::logic_error("no " + name);
}

constexpr double kStart = 2460400.5;  // 2024-04-01 0 h UT
constexpr double kEnd = kStart + 5;
constexpr double kMinute = 1.0 / 1440.0;

// M2 of 1 m and M4 of 0.25 m (unequal rise and fall), 1.5 m above the chart datum.
TidePredictor reference() {
  PredictionRequest r;
  r.constituents = {{indexOf("M2"), 1.0, 40.0}, {indexOf("M4"), 0.25, 200.0}};
  r.Z0 = 1.5;
  r.convention = Nodal::omit;
  return TidePredictor(model(), r, kStart - 3, kEnd + 3);
}

std::vector<TideExtreme> secondaryExtremes(const SecondaryCurve& c) {
  std::vector<TideExtreme> all;
  c.extremes(kStart, kEnd, [&](const TideExtreme& e) { all.push_back(e); });
  return all;
}

TEST(SecondaryPorts, ExtremesAreTheReferencesMovedByTheirOwnKindsOffsets) {
  struct Case {
    const char* what;
    SecondaryOffsets offsets;
  };
  const Case cases[] = {
      {"ratios",
       {.highMinutes = 35,
        .lowMinutes = -20,
        .kind = HeightOffsetKind::ratio,
        .high = 1.2,
        .low = 0.8}},
      {"differences",
       {.highMinutes = -50,
        .lowMinutes = 10,
        .kind = HeightOffsetKind::difference,
        .high = 0.3,
        .low = -0.1}},
  };
  const std::vector<TideExtreme> ref = extremes(reference(), kStart - 1, kEnd + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SecondaryCurve curve(reference(), c.offsets, kStart, kEnd);
    const std::vector<TideExtreme> sec = secondaryExtremes(curve);
    ASSERT_GE(sec.size(), 18u);  // two highs and two lows a day for five days
    for (const TideExtreme& s : sec) {
      // Its reference event: the one of the same kind the time offset came from.
      const double dt = (s.high ? c.offsets.highMinutes : c.offsets.lowMinutes) * kMinute;
      const TideExtreme* r = nullptr;
      for (const TideExtreme& e : ref)
        if (e.high == s.high && std::fabs(e.jd + dt - s.jd) < 1e-9) r = &e;
      ASSERT_NE(r, nullptr) << "no reference event for the secondary's at " << s.jd;
      const double by = s.high ? c.offsets.high : c.offsets.low;
      const double expected =
          c.offsets.kind == HeightOffsetKind::ratio ? r->height * by : r->height + by;
      EXPECT_NEAR(s.height, expected, 1e-12);
      EXPECT_TRUE(s.jd > kStart && s.jd < kEnd);
    }
  }
}

TEST(SecondaryPorts, TheCurvePassesThroughTheOffsetExtremesAndTurnsOnlyThere) {
  const SecondaryOffsets o{.highMinutes = 42,
                           .lowMinutes = -25,
                           .kind = HeightOffsetKind::ratio,
                           .high = 1.3,
                           .low = 0.6};
  const SecondaryCurve curve(reference(), o, kStart, kEnd);
  const std::vector<TideExtreme> sec = secondaryExtremes(curve);
  for (const TideExtreme& s : sec) EXPECT_NEAR(curve.valueAt(s.jd), s.height, 1e-9);
  // Every 30 seconds between consecutive extremes: strictly between their heights, rising
  // from a low to a high and falling from a high to a low.
  for (size_t k = 0; k + 1 < sec.size(); ++k) {
    const TideExtreme &a = sec[k], &b = sec[k + 1];
    ASSERT_NE(a.high, b.high);
    double last = a.height;
    for (double t = a.jd + 0.5 * kMinute; t < b.jd; t += 0.5 * kMinute) {
      const double h = curve.valueAt(t);
      if (a.high)
        EXPECT_LT(h, last) << "not falling at " << t;
      else
        EXPECT_GT(h, last) << "not rising at " << t;
      last = h;
    }
  }
}

// Offsets that are the same at high and low water act on the whole curve: a time offset
// shifts it, a ratio scales its height above the chart datum, a difference raises it.
TEST(SecondaryPorts, EqualOffsetsShiftScaleOrRaiseTheReferencesCurve) {
  const TidePredictor ref = reference();
  struct Case {
    const char* what;
    SecondaryOffsets offsets;
    double minutes, ratio, difference;
  };
  const Case cases[] = {
      {"time", {.highMinutes = 73, .lowMinutes = 73}, 73, 1, 0},
      {"ratio", {.kind = HeightOffsetKind::ratio, .high = 0.7, .low = 0.7}, 0, 0.7, 0},
      {"difference", {.kind = HeightOffsetKind::difference, .high = -0.4, .low = -0.4}, 0, 1, -0.4},
      {"all three",
       {.highMinutes = -30, .lowMinutes = -30, .high = 1.25, .low = 1.25},
       -30,
       1.25,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SecondaryCurve curve(reference(), c.offsets, kStart, kEnd);
    for (double t = kStart; t < kEnd; t += 17 * kMinute)
      EXPECT_NEAR(curve.valueAt(t), c.ratio * ref.valueAt(t - c.minutes * kMinute) + c.difference,
                  1e-9);
  }
}

TEST(SecondaryPorts, AGridIsTheCurveAtItsInstants) {
  const SecondaryOffsets o{.highMinutes = 12, .lowMinutes = 48, .high = 1.1, .low = 0.9};
  const SecondaryCurve curve(reference(), o, kStart, kEnd);
  const TimeGrid grid{kStart, 0.1, 1000};
  int64_t n = 0;
  curve.predict(grid, [&](std::span<const double> t, std::span<const double> h) {
    for (size_t i = 0; i < t.size(); ++i, ++n) {
      EXPECT_DOUBLE_EQ(t[i], grid.timeOf(n));
      EXPECT_DOUBLE_EQ(h[i], curve.valueAt(t[i]));
    }
  });
  EXPECT_EQ(n, grid.count);
  EXPECT_THROW(curve.valueAt(kEnd + 10), std::out_of_range);
}

TEST(SecondaryPorts, OffsetsThatPutEventsOutOfOrderAreRefused) {
  // M2's high and low waters are about 6.2 h apart: a high water moved 7 h later passes
  // the next low water.
  const SecondaryOffsets o{.highMinutes = 420, .lowMinutes = 0};
  try {
    const SecondaryCurve curve(reference(), o, kStart, kEnd);
    FAIL() << "offsets out of order accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("not after its"), std::string::npos) << e.what();
  }
}

}  // namespace
