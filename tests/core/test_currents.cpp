// Tidal currents: current stations read from their records, the speed along the flood axis
// with the mean flow, the east and north components of a current with both axes, and the
// events (slacks, strongest and weakest flood and ebb) against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "helixor/core/analysis/ellipses.h"
#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/events/current_events.h"
#include "helixor/core/events/current_offsets.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/usecases/record_analysis.h"
#include "helixor/core/usecases/station_current.h"

using namespace tide;

namespace {

const ConstituentModel& model() {
  static const ConstituentModel m = [] {
    tidefile::DirectoryFiles files(std::string(SUITE_SOURCE_DIR) + "/data");
    return readLibraryConstituentModel(files);
  }();
  return m;
}

const std::string kFixtures = std::string(SUITE_SOURCE_DIR) + "/tests/batch/fixtures/";

std::string fileText(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  std::fclose(f);
  return s;
}

std::string messageOf(const std::string& text) {
  try {
    readStationText(text, "c.json", model());
  } catch (const StationFileError& e) {
    return e.what();
  }
  return "(read)";
}

constexpr double kRad = std::numbers::pi / 180.0;
const double kStart = 2460379.5;  // 2024-03-09T00:00Z

// A current of one constituent (M2) about a mean flow, its major axis only.
Station oneConstituentCurrent(double amplitude, double meanFlow, bool squared = false) {
  const std::string text = std::string(R"({"name": "C", "latitude": 47, "kind": "current",
    "units": ")") + (squared ? "knots^2" : "kn") +
                           R"(", "flood_direction": 20, "mean_flow": )" + std::to_string(meanFlow) +
                           R"(, "constituents": [{"name": "M2", "amplitude": )" +
                           std::to_string(amplitude) + R"(, "phase": 40}]})";
  return readStationText(text, "c.json", model());
}

}  // namespace

TEST(CurrentStations, DatabaseRecordReadWithItsAxesAndMeanFlow) {
  const Station s =
      readStationText(fileText(kFixtures + "database_current.json"), "c.json", model());
  EXPECT_EQ(s.kind, StationKind::current);
  ASSERT_TRUE(s.current.has_value());
  EXPECT_EQ(s.current->floodDirection, 165);
  EXPECT_EQ(s.current->ebbDirection, 345);
  EXPECT_EQ(s.current->meanFlow, 0.3);
  EXPECT_EQ(s.currentUnits, "kn");
  EXPECT_FALSE(s.current->squared);
  EXPECT_TRUE(s.current->minor.empty());
  EXPECT_EQ(s.constituents.size(), 4u);
  // A depth bin of a record's id.
  std::string binned = fileText(kFixtures + "database_current.json");
  binned.replace(binned.find("test/passage"), 12, "noaa/COD0911@5");
  EXPECT_EQ(readStationText(binned, "c.json", model()).current->depth, "5");
}

TEST(CurrentStations, SuiteFileWithBothAxesAndItsRefusals) {
  const std::string head =
      R"({"name": "R", "latitude": 50, "kind": "current", "units": "m/s", "flood_direction": 80, )";
  const Station s = readStationText(
      head + R"("ebb_direction": 250, "mean_flow": 0.1, "mean_flow_across": -0.05, "constituents": [
        {"name": "M2", "amplitude": 1.2, "phase": 30, "minor_amplitude": 0.4, "minor_phase": 120},
        {"name": "K1", "amplitude": 0.3, "phase": 200}]})",
      "r.json", model());
  ASSERT_TRUE(s.current.has_value());
  EXPECT_EQ(s.currentUnits, "m/s");
  EXPECT_EQ(s.current->meanFlowAcross, -0.05);
  ASSERT_EQ(s.current->minor.size(), 1u);
  EXPECT_EQ(s.current->minor[0].canonical, "M2");
  EXPECT_EQ(s.current->minor[0].amplitude, 0.4);
  EXPECT_EQ(s.current->minor[0].phase, 120);
  struct Case {
    std::string text, said;
  };
  const std::string m2 = R"("constituents": [{"name": "M2", "amplitude": 1, "phase": 1}]})";
  const Case cases[] = {
      {R"({"name": "X", "latitude": 50, "kind": "current", "units": "furlongs", )" + m2,
       "is no unit of a current's speed"},
      {R"({"name": "X", "latitude": 50, "kind": "current", "units": "kn", )" + m2,
       "flood_direction"},
      {head +
           R"("constituents": [{"name": "M2", "amplitude": 1, "phase": 1, "minor_amplitude": 1}]})",
       "minor_phase"},
      {R"({"name": "X", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 1, "phase": 1,
        "minor_amplitude": 1, "minor_phase": 3}]})",
       "a minor axis's constant in a tide station"},
      {"# name: X\n# latitude: 50\n# kind: current\nname,amplitude,phase\nM2,1,1\n",
       "read from the suite's JSON form"},
  };
  for (const Case& c : cases)
    EXPECT_NE(messageOf(c.text).find(c.said), std::string::npos) << c.text;
}

TEST(CurrentUnits, KnotIsANauticalMilePerHour) {
  EXPECT_DOUBLE_EQ(metresPerSecondIn(SpeedUnit::knots), 1852.0 / 3600.0);
  EXPECT_NEAR(metresPerSecondIn(SpeedUnit::knots), 0.514444, 5e-7);
  EXPECT_EQ(metresPerSecondIn(SpeedUnit::centimetresPerSecond), 0.01);
  for (const char* name : {"kn", "Knots", "kt", "knots^2"})
    EXPECT_EQ(speedUnitNamed(name), SpeedUnit::knots) << name;
  EXPECT_EQ(speedUnitNamed("cm/s"), SpeedUnit::centimetresPerSecond);
  EXPECT_EQ(speedUnitNamed("m/s"), SpeedUnit::metresPerSecond);
  EXPECT_FALSE(speedUnitNamed("m").has_value());
  EXPECT_TRUE(isKnotsSquared("knots^2"));
  EXPECT_FALSE(isKnotsSquared("knots"));
}

// The speed along the flood axis is the same constants predicted as a scalar plus the
// mean flow, to the last bit; the record's mean flow is not dropped.
TEST(CurrentPredictionOfAStation, AlongTheFloodAxisIsTheScalarPlusTheMeanFlow) {
  const Station s =
      readStationText(fileText(kFixtures + "database_current.json"), "c.json", model());
  const CurrentPrediction c = currentPrediction(s);
  EXPECT_EQ(c.alongFlood.Z0, 0.3);
  EXPECT_EQ(c.floodDirection, 165);
  EXPECT_EQ(c.ebbDirection, 345);
  EXPECT_FALSE(c.eastNorth.has_value());
  PredictionRequest scalar = c.alongFlood;
  scalar.Z0 = 0;
  const TidePredictor along(model(), c.alongFlood, kStart, kStart + 3);
  const TidePredictor plain(model(), scalar, kStart, kStart + 3);
  const TimeGrid grid{kStart, 0.1, 721};
  std::vector<double> a, b;
  along.predict(grid,
                [&](auto, std::span<const double> v) { a.insert(a.end(), v.begin(), v.end()); });
  plain.predict(grid,
                [&](auto, std::span<const double> v) { b.insert(b.end(), v.begin(), v.end()); });
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i] + 0.3) << i;
  // A datum is no option of a current.
  StationPredictionOptions withDatum;
  withDatum.datum = "MLLW";
  EXPECT_THROW(currentPrediction(s, withDatum), CurrentStationError);
}

// With both axes the east and north components are the major and minor axes' speeds turned
// by the flood direction: u = a sin(theta) - b cos(theta), v = a cos(theta) + b sin(theta).
TEST(CurrentPredictionOfAStation, EastAndNorthAreTheAxesTurnedByTheFloodDirection) {
  const std::string text = R"({"name": "R", "latitude": 50, "kind": "current", "units": "m/s",
    "flood_direction": 80, "mean_flow": 0.1, "mean_flow_across": -0.05, "constituents": [
      {"name": "M2", "amplitude": 1.2, "phase": 30, "minor_amplitude": 0.4, "minor_phase": 120},
      {"name": "S2", "amplitude": 0.5, "phase": 60, "minor_amplitude": 0.2, "minor_phase": 330},
      {"name": "K1", "amplitude": 0.3, "phase": 200}]})";
  const Station s = readStationText(text, "r.json", model());
  const CurrentPrediction c = currentPrediction(s);
  ASSERT_TRUE(c.eastNorth.has_value());
  ASSERT_EQ(c.eastNorth->moreComponents.size(), 1u);
  // The minor axis alone as a scalar station of its own.
  PredictionRequest minor = c.alongFlood;
  minor.constituents.clear();
  for (const StationConstant& k : s.current->minor)
    minor.constituents.push_back({k.index, k.amplitude, k.phase});
  minor.Z0 = -0.05;
  const TidePredictor uv(model(), *c.eastNorth, kStart, kStart + 2);
  const TidePredictor a(model(), c.alongFlood, kStart, kStart + 2);
  const TidePredictor b(model(), minor, kStart, kStart + 2);
  const double th = 80 * kRad;
  for (double h = 0; h <= 48; h += 0.37) {
    const double t = kStart + h / 24;
    const double sa = a.valueAt(t, 0), sb = b.valueAt(t, 0);
    EXPECT_NEAR(uv.valueAt(t, 0), sa * std::sin(th) - sb * std::cos(th), 1e-12) << h;
    EXPECT_NEAR(uv.valueAt(t, 1), sa * std::cos(th) + sb * std::sin(th), 1e-12) << h;
  }
  // The speed along the flood axis of the 2-vector is the major axis's.
  const TidePredictor back(model(), alongAxis(*c.eastNorth, 80), kStart, kStart + 2);
  for (double h = 0; h <= 48; h += 1.1)
    EXPECT_NEAR(back.valueAt(kStart + h / 24, 0), a.valueAt(kStart + h / 24, 0), 1e-12);
  EXPECT_NEAR(flowDirection(1, 0), 90, 1e-12);
  EXPECT_NEAR(flowDirection(0, -1), 180, 1e-12);
  EXPECT_NEAR(flowDirection(-1, 1), 315, 1e-12);
}

// One constituent about a mean flow m: s(t) = m + f A cos(phi(t)). It floods while
// cos(phi) > -m / (f A): 2 arccos(-m / (f A)) / omega of every period 360 / omega; the
// slacks are its zeros and the strongest flood and ebb are m + f A and m - f A.
TEST(CurrentEvents, SlacksAndStrengthsOfOneConstituentAgainstTheClosedForm) {
  struct Case {
    double amplitude, meanFlow;
  };
  for (const Case& k : {Case{2.0, 0.0}, Case{2.0, 0.6}, Case{1.5, -0.9}}) {
    SCOPED_TRACE(k.meanFlow);
    const Station s = oneConstituentCurrent(k.amplitude, k.meanFlow);
    StationPredictionOptions o;
    o.pace = FactorPace::perInterval;  // f and u held: the closed form's constants
    const CurrentPrediction c = currentPrediction(s, o);
    const TidePredictor p(model(), c.alongFlood, kStart, kStart + 5);
    const double fA = p.factorAt(0, kStart + 2.5) * k.amplitude;
    const double omega = p.speed(0);
    const double floodHours = 2 * std::acos(-k.meanFlow / fA) / kRad / omega;
    const std::vector<CurrentEvent> e = stationCurrentEvents(model(), s, o, kStart, kStart + 5);
    ASSERT_GT(e.size(), 30u);
    int slacks = 0;
    for (size_t i = 0; i < e.size(); ++i) {
      const CurrentEvent& x = e[i];
      if (x.type == CurrentEventType::slackBeforeFlood ||
          x.type == CurrentEventType::slackBeforeEbb) {
        ++slacks;
        EXPECT_EQ(x.speed, 0);
        // Nought to well within a second's change of the speed.
        EXPECT_LT(std::abs(p.valueAt(x.jd, 0)), fA * omega * kRad / 3600 * 1e-3) << i;
        // Flood from a slack before flood to the next slack before ebb.
        if (x.type == CurrentEventType::slackBeforeFlood && i + 2 < e.size()) {
          EXPECT_EQ(e[i + 1].type, CurrentEventType::maxFlood);
          EXPECT_EQ(e[i + 2].type, CurrentEventType::slackBeforeEbb);
          EXPECT_NEAR((e[i + 2].jd - x.jd) * 24, floodHours, 1.0 / 3600);
          // The strongest flood halfway.
          EXPECT_NEAR((e[i + 1].jd - x.jd) * 24, floodHours / 2, 1.0 / 3600);
        }
      } else if (x.type == CurrentEventType::maxFlood) {
        EXPECT_NEAR(x.speed, k.meanFlow + fA, 1e-9);
      } else if (x.type == CurrentEventType::maxEbb) {
        EXPECT_NEAR(x.speed, k.meanFlow - fA, 1e-9);
      } else {
        ADD_FAILURE() << "a weakening without turning in a current that turns";
      }
    }
    // Two slacks a period: 5 days of M2 hold 9 or 10 periods.
    EXPECT_GE(slacks, 18);
    EXPECT_LE(slacks, 20);
  }
}

// A mean flow stronger than the tide's: the current never turns, it weakens; and a
// hydraulic current's events are the square root of its constants' with their sign.
TEST(CurrentEvents, WeakeningWithoutTurningAndHydraulicCurrents) {
  struct Case {
    double meanFlow;
    CurrentEventType strong, weak;
  };
  for (const Case& k : {Case{1.5, CurrentEventType::maxFlood, CurrentEventType::minFlood},
                        Case{-1.5, CurrentEventType::maxEbb, CurrentEventType::minEbb}}) {
    const Station s = oneConstituentCurrent(1.0, k.meanFlow);
    StationPredictionOptions o;
    o.pace = FactorPace::perInterval;
    const TidePredictor p(model(), currentPrediction(s, o).alongFlood, kStart, kStart + 3);
    const double fA = p.factorAt(0, kStart + 1.5);
    const std::vector<CurrentEvent> e = stationCurrentEvents(model(), s, o, kStart, kStart + 3);
    ASSERT_GE(e.size(), 10u);
    for (size_t i = 0; i < e.size(); ++i) {
      EXPECT_TRUE(e[i].type == k.strong || e[i].type == k.weak) << i;
      const bool strong = e[i].type == k.strong;
      EXPECT_NEAR(std::abs(e[i].speed), std::abs(k.meanFlow) + (strong ? fA : -fA), 1e-9);
      if (i) {
        EXPECT_NE(e[i].type, e[i - 1].type);
      }
    }
  }
  // Knots squared: 4 kn^2 of amplitude about 0: the strongest flood sqrt(4 f) kn, slacks
  // where the constants' sum is nought.
  const Station h = oneConstituentCurrent(4.0, 0.0, true);
  StationPredictionOptions o;
  o.pace = FactorPace::perInterval;
  const TidePredictor p(model(), currentPrediction(h, o).alongFlood, kStart, kStart + 2);
  const double f = p.factorAt(0, kStart + 1);
  int seen = 0;
  for (const CurrentEvent& e : stationCurrentEvents(model(), h, o, kStart, kStart + 2)) {
    if (e.type == CurrentEventType::maxFlood) {
      EXPECT_NEAR(e.speed, std::sqrt(4 * f), 1e-9);
    }
    if (e.type == CurrentEventType::maxEbb) {
      EXPECT_NEAR(e.speed, -std::sqrt(4 * f), 1e-9);
    }
    ++seen;
  }
  EXPECT_GE(seen, 14);
  EXPECT_EQ(currentSpeed(-9, true), -3);
  EXPECT_EQ(currentSpeed(-9, false), -9);
}

// A velocity record made from known ellipses (both senses of rotation, a reversing one, a
// mean flow, noise) is analysed back within its intervals, and the station it makes
// predicts the same velocity.
TEST(CurrentAnalysis, KnownEllipsesAreRecoveredAndPredictedBack) {
  struct Truth {
    const char* name;
    TidalEllipse e;
  };
  const Truth truth[] = {{"M2", {1.2, 0.4, 35, 80}},      // anticlockwise
                         {"S2", {0.45, -0.15, 50, 120}},  // clockwise
                         {"K1", {0.3, 0.0, 120, 200}},    // reversing
                         {"O1", {0.2, 0.05, 0, 330}}};    // at the seam of 0 and 180
  const double meanU = 0.08, meanV = -0.03, sigma = 0.03;
  // The truth as a 2-vector request, u and v of each from its ellipse.
  PredictionRequest uv;
  uv.convention = Nodal::formulas;
  ComponentConstants v;
  std::vector<size_t> indices;
  for (const Truth& t : truth) {
    const EastNorthConstants c = eastNorthOf(t.e);
    const size_t index = *findConstituent(model(), t.name);
    indices.push_back(index);
    uv.constituents.push_back({index, c.uAmplitude, c.uPhase});
    v.amplitude.push_back(c.vAmplitude);
    v.phaseLag.push_back(c.vPhase);
  }
  uv.Z0 = meanU;
  v.mean = meanV;
  uv.moreComponents = {v};
  const double start = 2460310.5, days = 60;
  const TidePredictor p(model(), uv, start, start + days);
  std::vector<double> jd, u, vv, uClean, vClean;
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, sigma);
  for (int h = 0; h <= days * 24; ++h) {
    const double t = start + h / 24.0;
    jd.push_back(t);
    uClean.push_back(p.valueAt(t, 0));
    vClean.push_back(p.valueAt(t, 1));
    u.push_back(uClean.back() + noise(random));
    vv.push_back(vClean.back() + noise(random));
  }
  RecordAnalysisOptions o;
  o.automatic = false;
  o.constituents = indices;
  o.nodal = Nodal::formulas;
  o.latitude = 48;
  const CurrentRecordAnalysis a = analyseCurrentRecord(model(), jd, u, vv, o);
  ASSERT_EQ(a.ellipses.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    const TidalEllipse& got = a.ellipses[k].ellipse;
    const TidalEllipse& want = truth[k].e;
    const TidalEllipse& ci = a.ellipses[k].ci;
    SCOPED_TRACE(truth[k].name);
    // Within twice the 95 % half-width (about four standard deviations), and the
    // half-widths those of this noise: sigma / sqrt(n / 2) for an amplitude, about 0.002.
    EXPECT_LT(std::abs(got.semiMajor - want.semiMajor), 2 * ci.semiMajor);
    EXPECT_LT(std::abs(got.semiMinor - want.semiMinor), 2 * ci.semiMinor);
    EXPECT_LT(std::abs(std::remainder(got.inclination - want.inclination, 180)),
              2 * ci.inclination);
    // An axis found at the other side of the seam has its other end's phase.
    const double seam = std::abs(got.inclination - want.inclination) > 90 ? 180 : 0;
    EXPECT_LT(std::abs(std::remainder(got.phase - want.phase + seam, 360)), 2 * ci.phase);
    // The angles' intervals are of the noise, not of the seam: a few degrees at most.
    EXPECT_LT(ci.inclination, 5);
    EXPECT_LT(ci.phase, 5);
    EXPECT_GT(ci.semiMajor, 0.5 * sigma / std::sqrt(static_cast<double>(jd.size()) / 2.0));
    EXPECT_LT(ci.semiMajor, 3 * sigma / std::sqrt(static_cast<double>(jd.size()) / 2.0));
  }
  // Without noise the intervals are those of the rounding, the axis at the seam (O1) too.
  const CurrentRecordAnalysis exact = analyseCurrentRecord(model(), jd, uClean, vClean, o);
  for (const EllipseFit& e : exact.ellipses) {
    EXPECT_LT(e.ci.inclination, 1e-6) << e.name;
    EXPECT_LT(e.ci.phase, 1e-6) << e.name;
    EXPECT_LT(e.ci.semiMajor, 1e-9) << e.name;
  }
  EXPECT_NEAR(a.u.z0, meanU, 0.005);
  EXPECT_NEAR(a.v.z0, meanV, 0.005);
  // The station: flood along M2's major axis (35 degrees from east: 55 degrees true).
  const Station& s = a.station;
  ASSERT_TRUE(s.current.has_value());
  EXPECT_NEAR(*s.current->floodDirection, 55, 0.5);
  const CurrentPrediction c = currentPrediction(s);
  ASSERT_TRUE(c.eastNorth.has_value());
  const TidePredictor back(model(), *c.eastNorth, start, start + days);
  double worst = 0;
  for (double h = 0; h < days * 24; h += 3.7) {
    const double t = start + h / 24;
    worst = std::max({worst, std::abs(back.valueAt(t, 0) - p.valueAt(t, 0)),
                      std::abs(back.valueAt(t, 1) - p.valueAt(t, 1))});
  }
  EXPECT_LT(worst, 0.02);  // the fit's error, well under the noise of each sample
}

// A national service's current constants: a depth bin's rows, the major axis's azimuth the
// flood direction, the mean speeds along and across it, the speeds in cm/s.
TEST(CurrentStations, ServiceConstantsOfOneDepthBin) {
  const std::string text = fileText(kFixtures + "service_current.json");
  // Two bins: one must be chosen.
  EXPECT_NE(messageOf(text).find("depth bins 1, 2: choose one"), std::string::npos)
      << messageOf(text);
  StationReadOptions o;
  o.currentBin = 1;
  const Station s = readStationText(text, "c.json", model(), o);
  EXPECT_EQ(s.kind, StationKind::current);
  EXPECT_EQ(s.currentUnits, "cm/s");
  ASSERT_TRUE(s.current.has_value());
  EXPECT_EQ(s.current->floodDirection, 25);
  EXPECT_EQ(s.current->ebbDirection, 205);
  EXPECT_EQ(s.current->meanFlow, 6);
  EXPECT_EQ(s.current->meanFlowAcross, -1.5);
  EXPECT_EQ(s.current->depth, "4.5");
  ASSERT_EQ(s.constituents.size(), 2u);
  EXPECT_EQ(s.constituents[0].amplitude, 80);
  EXPECT_EQ(s.constituents[0].phase, 100);
  ASSERT_EQ(s.current->minor.size(), 1u);  // K1's minor axis is nought
  EXPECT_EQ(s.current->minor[0].amplitude, 12);
  EXPECT_EQ(s.current->minor[0].phase, 190);
  o.currentBin = 2;
  const Station deeper = readStationText(text, "c.json", model(), o);
  EXPECT_EQ(deeper.current->floodDirection, 30);
  EXPECT_EQ(deeper.constituents.size(), 1u);
  o.currentBin = 3;
  try {
    readStationText(text, "c.json", model(), o);
    ADD_FAILURE() << "bin 3 read";
  } catch (const StationFileError& e) {
    EXPECT_NE(std::string(e.what()).find("no depth bin 3"), std::string::npos) << e.what();
  }
}

// A secondary current station: a synthetic reference with known events (one constituent:
// slacks and strengths in closed form) and known offsets gives the events moved and scaled
// as the offsets say, in order.
TEST(SecondaryCurrents, OffsetsMoveAndScaleTheReferencesEvents) {
  const Station s = oneConstituentCurrent(2.0, 0.4);
  StationPredictionOptions o;
  o.pace = FactorPace::perInterval;
  const std::vector<CurrentEvent> ref = stationCurrentEvents(model(), s, o, kStart, kStart + 3);
  StationOffsets record;
  record.reference = "C";
  record.floodBeginsTime = -20;
  record.highTime = 35;
  record.ebbBeginsTime = 12;
  record.lowTime = -47;
  record.highHeight = 0.6;
  record.lowHeight = 1.3;
  const CurrentOffsets offsets = currentOffsetsOf(record);
  const std::vector<CurrentEvent> sub = subordinateCurrentEvents(ref, offsets);
  ASSERT_EQ(sub.size(), ref.size());
  struct Expect {
    CurrentEventType type;
    double minutes, ratio;
  };
  const Expect table[] = {{CurrentEventType::slackBeforeFlood, -20, 1},
                          {CurrentEventType::maxFlood, 35, 0.6},
                          {CurrentEventType::slackBeforeEbb, 12, 1},
                          {CurrentEventType::maxEbb, -47, 1.3}};
  for (size_t i = 0; i < ref.size(); ++i) {
    // The events of this reference are hours apart: no offset reorders them.
    ASSERT_EQ(sub[i].type, ref[i].type);
    for (const Expect& x : table)
      if (x.type == ref[i].type) {
        EXPECT_NEAR((sub[i].jd - ref[i].jd) * 1440, x.minutes, 1e-6) << i;
        EXPECT_NEAR(sub[i].speed, ref[i].speed * x.ratio, 1e-12) << i;
      }
    if (i) {
      EXPECT_GT(sub[i].jd, sub[i - 1].jd);
    }
  }
  // What the record must give.
  StationOffsets missing = record;
  missing.ebbBeginsTime.reset();
  EXPECT_THROW(currentOffsetsOf(missing), CurrentOffsetsError);
  StationOffsets fixed = record;
  fixed.heightType = "fixed";
  EXPECT_THROW(currentOffsetsOf(fixed), CurrentOffsetsError);
  StationOffsets negative = record;
  negative.lowHeight = -1;
  EXPECT_THROW(currentOffsetsOf(negative), CurrentOffsetsError);
  // Offsets that cross two events: returned in time order.
  const std::vector<CurrentEvent> close = {{kStart, 0, CurrentEventType::slackBeforeFlood},
                                           {kStart + 10.0 / 1440, 1, CurrentEventType::maxFlood}};
  CurrentOffsets crossing;
  crossing.slackBeforeFloodMinutes = 30;
  const std::vector<CurrentEvent> sorted = subordinateCurrentEvents(close, crossing);
  EXPECT_EQ(sorted[0].type, CurrentEventType::maxFlood);
  EXPECT_EQ(sorted[1].type, CurrentEventType::slackBeforeFlood);
}

// The open database's own records: a reference current of a depth bin, its axes and mean
// flow in the record's "current" object (knots: the database names no unit), and a
// subordinate current station with its offsets and directions.
TEST(CurrentStations, TheOpenDatabasesCurrentRecords) {
  const std::string dir = std::string(SUITE_SOURCE_DIR) + "/tests/fixtures/peer/currents/";
  const Station s = readStationText(fileText(dir + "noaa_ACT8851_2.json"), "c.json", model());
  EXPECT_EQ(s.id, "noaa/ACT8851@2");
  EXPECT_EQ(s.kind, StationKind::current);
  ASSERT_TRUE(s.current.has_value());
  EXPECT_EQ(s.current->floodDirection, 277);
  EXPECT_EQ(s.current->ebbDirection, 97);
  EXPECT_NEAR(s.current->meanFlow, 0.016, 1e-7);
  EXPECT_EQ(s.current->depth, "2");
  EXPECT_EQ(s.currentUnits, "kn");
  EXPECT_EQ(s.constituents.size() + s.skipped.size(), 37u);
  // A subordinate current station: read with its offsets and its own directions.
  const Station sub = readStationText(fileText(dir + "noaa_ACT0091.json"), "s.json", model());
  EXPECT_EQ(sub.kind, StationKind::current);
  ASSERT_TRUE(sub.offsets.has_value());
  EXPECT_EQ(sub.offsets->reference, "noaa/EPT0003@11");
  const CurrentOffsets o = currentOffsetsOf(*sub.offsets);
  EXPECT_EQ(o.slackBeforeFloodMinutes, 0);
  EXPECT_EQ(o.maxEbbMinutes, 0);
  EXPECT_NEAR(o.floodRatio, 1.2, 1e-7);
  EXPECT_NEAR(o.ebbRatio, 1.2, 1e-7);
  ASSERT_TRUE(sub.current.has_value());
  EXPECT_EQ(sub.current->floodDirection, 210);
  EXPECT_EQ(sub.current->ebbDirection, 40);
}

// The same through the use case: the reference's events over a span widened by the
// offsets, so that an event moved into the span from outside it is not lost.
TEST(SecondaryCurrents, TheSubordinateStationsEventsOverASpan) {
  const Station reference = oneConstituentCurrent(2.0, 0.4);
  StationPredictionOptions o;
  o.pace = FactorPace::perInterval;
  StationOffsets record;
  record.floodBeginsTime = 90;
  record.highTime = 120;
  record.ebbBeginsTime = -60;
  record.lowTime = -100;
  record.highHeight = 0.5;
  record.lowHeight = 0.8;
  const double start = kStart + 1, end = kStart + 2;
  const std::vector<CurrentEvent> sub =
      subordinateStationCurrentEvents(model(), reference, record, o, start, end);
  // Independently: every reference event of a wide span, moved, then those in the span.
  std::vector<CurrentEvent> expected;
  for (CurrentEvent e : stationCurrentEvents(model(), reference, o, kStart, kStart + 3)) {
    double minutes = 0, ratio = 1;
    if (e.type == CurrentEventType::slackBeforeFlood) minutes = 90;
    if (e.type == CurrentEventType::maxFlood) minutes = 120, ratio = 0.5;
    if (e.type == CurrentEventType::slackBeforeEbb) minutes = -60;
    if (e.type == CurrentEventType::maxEbb) minutes = -100, ratio = 0.8;
    e.jd += minutes / 1440;
    e.speed *= ratio;
    if (e.jd > start && e.jd < end) expected.push_back(e);
  }
  std::sort(expected.begin(), expected.end(),
            [](const CurrentEvent& a, const CurrentEvent& b) { return a.jd < b.jd; });
  ASSERT_EQ(sub.size(), expected.size());
  for (size_t i = 0; i < sub.size(); ++i) {
    EXPECT_EQ(sub[i].type, expected[i].type) << i;
    EXPECT_NEAR((sub[i].jd - expected[i].jd) * 86400, 0, 1e-3) << i;
    EXPECT_NEAR(sub[i].speed, expected[i].speed, 1e-9) << i;
  }
}
