// Harmonic analysis: series made from known constants (by a predictor of this test, the plain
// sum with argumentsAt's V0, u and f at every instant) analysed back, the confidence
// intervals against their level over many seeds, gaps and uneven steps, the Rayleigh
// selection and inference, and the sequential QR against a dense one.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/analysis/analysis.h"
#include "helixor/core/analysis/analysis_selection.h"
#include "helixor/core/analysis/detail/column_rotation.h"
#include "helixor/core/analysis/detail/periodogram.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/nodeprcs.h"

using namespace tide;

namespace {

// Heights are built from chosen constants, some with a trend, seeded noise or holes, and passed to
// analyseHeights; the fitted constants, intervals and residuals are then held against what went
// in. Constituents travel as indices into one model that the tests share, and most checks pair
// r.constituents[i] with the i-th constant passed in, so the order of the lists matters. The
// generators have fixed seeds, so a run can be repeated, but adding or moving a random draw
// changes the record behind the tolerances. Times are Julian days and phases are degrees.
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";
constexpr double kRad = std::numbers::pi / 180;
constexpr double kLatitude = 50.4;
constexpr double kStart = 2460310.5;  // 2024 January 1, 0 h

// The function-local static is filled on the first call and then returned by reference, so the
// data files are read once however many tests ask for the model.
const ConstituentModel& model() {
  static const ConstituentModel m = [] {
    tidefile::DirectoryFiles files(kData);
    return readLibraryConstituentModel(files);
  }();
  return m;
}

// A name the model lacks throws and stops the test with that name, so a misspelling cannot slip
// through as a wrong index.
size_t index(const std::string& name) {
  if (auto i = findConstituent(model(), name)) return *i;
  throw std::logic_error("no " + name);
}

// H has the unit of the heights. g is a phase lag in degrees, which predict() subtracts from V0 +
// u.
struct Constant {
  std::string name;
  double H, g;
};

AnalysisOptions optionsFor(Nodal nodal) {
  AnalysisOptions o;
  o.nodal = nodal;
  if (nodal == Nodal::satellites) o.latitudeDegrees = kLatitude;
  return o;
}

// The test's own predictor: Z0 + sum H f cos(V0 + u - g) with argumentsAt at each instant;
// under the formulas f and u of the standard constituent of that name.
std::vector<double> predict(const std::vector<double>& jd, const std::vector<Constant>& cs,
                            double z0, Nodal nodal) {
  const ConstituentModel& m = model();
  const Nodal treatment = nodal == Nodal::satellites ? Nodal::satellites
                          : nodal == Nodal::fixed    ? Nodal::fixed
                                                     : Nodal::omit;
  const LatitudeFactors factors = nodal == Nodal::satellites ? latitudeFactors(kLatitude)
                                  : nodal == Nodal::fixed    ? fixedLatitudeFactors()
                                                             : LatitudeFactors{};
  std::vector<double> V0(m.size()), u(m.size()), f(m.size()), h;
  for (double t : jd) {
    argumentsAt(m, std::span(&t, 1), treatment, factors, {V0, u, f});
    double sum = z0;
    for (const Constant& c : cs) {
      const size_t i = index(c.name);
      double ui = u[i], fi = f[i];
      if (nodal == Nodal::formulas) {
        const int number = standardNumberOf(c.name);
        if (number == 0) throw std::logic_error("no formula for " + c.name);
        standardFactorsAtInstants(std::span(&t, 1), std::span(&number, 1), &fi, &ui);
      }
      sum += c.H * fi * std::cos((V0[i] + ui - c.g) * kRad);
    }
    h.push_back(sum);
  }
  return h;
}

// The end is left out: hourly(15) gives 360 instants, the last at start + 359/24. Each instant is
// computed from the start, so rounding does not pile up as it would by adding 1/24 repeatedly.
std::vector<double> hourly(double days, double start = kStart) {
  std::vector<double> jd;
  for (double k = 0; k < days * 24; ++k) jd.push_back(start + k / 24);
  return jd;
}

std::vector<size_t> indices(const std::vector<Constant>& cs) {
  std::vector<size_t> r;
  for (const Constant& c : cs) r.push_back(index(c.name));
  return r;
}

// Differences wrap to within half a turn: 359.99 against 0.01 gives -0.02, not 359.98. Without
// this a phase near 0 could fail on the side of the wrap it lands on.
double angleDifference(double a, double b) {
  return std::remainder(a - b, 360.0);
}

// The order is used: the gap test takes the first nine entries, M2 to M4. K2 lies 0.0821 degrees
// an hour from S2, and P1 as far from K1, so a record needs about 183 days to separate either pair
// by a full turn.
const std::vector<Constant> kTide = {{"M2", 1.20, 110}, {"S2", 0.40, 150}, {"N2", 0.25, 95},
                                     {"K2", 0.11, 148}, {"K1", 0.30, 250}, {"O1", 0.22, 230},
                                     {"P1", 0.09, 245}, {"Q1", 0.05, 200}, {"M4", 0.04, 30},
                                     {"MS4", 0.02, 60}, {"MF", 0.03, 10},  {"M6", 0.01, 300}};

}  // namespace

TEST(Analysis, KnownConstantsComeBackUnderEveryConventionAndSampling) {
  const std::vector<double> jd = hourly(200);
  for (Nodal nodal : {Nodal::satellites, Nodal::omit, Nodal::fixed, Nodal::formulas})
    for (ArgumentSampling sampling :
         {ArgumentSampling::interpolated, ArgumentSampling::everySample})
      for (bool trend : {false, true}) {
        SCOPED_TRACE(std::string(nodalName(nodal)) + (trend ? " trend" : "") +
                     (sampling == ArgumentSampling::everySample ? " every sample" : ""));
        std::vector<double> h = predict(jd, kTide, 2.5, nodal);
        if (trend)
          for (size_t i = 0; i < jd.size(); ++i)
            h[i] += 0.01 * (jd[i] - (jd.front() + jd.back()) / 2) / 365.25;
        AnalysisOptions o = optionsFor(nodal);
        o.trend = trend;
        o.sampling = sampling;
        o.blockRows = 1000;
        const AnalysisResult r = analyseHeights(model(), jd, h, indices(kTide), {}, o);
        ASSERT_EQ(r.constituents.size(), kTide.size());
        EXPECT_NEAR(r.z0, 2.5, 1e-6);
        if (trend) {
          EXPECT_NEAR(r.trend, 0.01, 1e-5);
        }
        for (size_t i = 0; i < kTide.size(); ++i) {
          const ConstituentFit& c = r.constituents[i];
          EXPECT_EQ(c.name, kTide[i].name);
          EXPECT_NEAR(c.amplitude, kTide[i].H, 1e-6 * kTide[i].H) << c.name;
          EXPECT_NEAR(angleDifference(c.phase, kTide[i].g), 0, 1e-4) << c.name;
          EXPECT_GE(c.phase, 0);
          EXPECT_LT(c.phase, 360);
        }
        EXPECT_LT(r.residualMax, 1e-6);
        EXPECT_GT(r.varianceExplained, 1 - 1e-12);
      }
}

TEST(Analysis, InterpolatedArgumentsDifferFromEverySampleByLessThan1e6OfTheAmplitude) {
  // Every constituent of the library path over two years at uneven instants.
  std::vector<double> jd;
  for (double t = kStart - 300; t < kStart + 430; t += 0.37 + 0.2 * std::sin(t)) jd.push_back(t);
  std::vector<size_t> all(model().size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  for (Nodal nodal : {Nodal::satellites, Nodal::formulas}) {
    AnalysisOptions o = optionsFor(nodal);
    const size_t n = jd.size() * all.size();
    std::vector<double> p1(n), f1(n), p2(n), f2(n);
    analysisArguments(model(), jd, all, o, p1, f1);
    o.sampling = ArgumentSampling::everySample;
    analysisArguments(model(), jd, all, o, p2, f2);
    double worst = 0;
    for (size_t k = 0; k < n; ++k)
      worst = std::max(worst,
                       std::abs(std::polar(f1[k], p1[k] * kRad) - std::polar(f2[k], p2[k] * kRad)));
    EXPECT_LT(worst, 1e-6) << nodalName(nodal);
  }
}

TEST(Analysis, TheNodeStepIsInHours) {
  // The step of the nodes is in hours; one of more than 30 days (720 hours), or none, is
  // refused in hours.
  std::vector<double> jd;
  for (double t = kStart; t < kStart + 40; t += 0.29) jd.push_back(t);
  const std::vector<size_t> cs = {index("M2"), index("K1"), index("MF")};
  AnalysisOptions o = optionsFor(Nodal::formulas);
  const size_t n = jd.size() * cs.size();
  std::vector<double> exactP(n), exactF(n), p(n), f(n);
  o.sampling = ArgumentSampling::everySample;
  analysisArguments(model(), jd, cs, o, exactP, exactF);
  o.sampling = ArgumentSampling::interpolated;
  auto worstAt = [&](double hours) {
    o.nodeStepHours = hours;
    analysisArguments(model(), jd, cs, o, p, f);
    double worst = 0;
    for (size_t k = 0; k < n; ++k)
      worst = std::max(
          worst, std::abs(std::polar(f[k], p[k] * kRad) - std::polar(exactF[k], exactP[k] * kRad)));
    return worst;
  };
  // Nodes a day apart follow every sample to about 1e-11 (24 days apart: about 1e-7), and
  // the error grows with the step.
  const double day = worstAt(24), month = worstAt(720);
  EXPECT_LT(day, 1e-9);
  EXPECT_GT(month, 100 * day);
  EXPECT_LT(month, 1e-6);
  for (double bad : {0.0, -1.0, 720.5, std::nan("")}) {
    o.nodeStepHours = bad;
    try {
      analysisArguments(model(), jd, cs, o, p, f);
      ADD_FAILURE() << bad << " hours taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("hours"), std::string::npos) << e.what();
    }
  }
}

TEST(Analysis, TheFormulasTakeFOneAndUZeroWhereNoFormulaExistsAndSaySo) {
  const std::vector<double> jd = hourly(400);
  AnalysisOptions o = optionsFor(Nodal::formulas);
  // A main constituent of a name no rule knows (ETA2 renamed), as a user's data file may
  // hold.
  ConstituentModel own = model();
  own.mains[index("ETA2")].name = "ZZ2";
  const std::vector<size_t> cs = {index("M2"), index("ETA2"), index("MKS2")};
  std::vector<double> p(jd.size() * 3), f(p.size()), V0(own.size()), u(V0.size()), ff(V0.size());
  analysisArguments(own, jd, cs, o, p, f);
  for (size_t t = 0; t < jd.size(); t += 97) {
    argumentsAt(own, std::span(&jd[t], 1), Nodal::omit, {}, {V0, u, ff});
    EXPECT_NEAR(angleDifference(p[t * 3 + 1], V0[cs[1]]), 0, 1e-7);
    EXPECT_NEAR(f[t * 3 + 1], 1.0, 1e-12);
  }
  const AnalysisResult r =
      analyseHeights(own, jd, predict(jd, {{"M2", 1, 0}}, 0, Nodal::formulas), cs, {}, o);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_NE(r.notes[0].find("ZZ2"), std::string::npos);
  EXPECT_EQ(r.notes[0].find("M2,"), std::string::npos);
}

TEST(Analysis, IntervalsHoldTheTrueValuesAboutNinetyFivePercentOfTheTime) {
  const std::vector<Constant> cs = {
      {"M2", 1.0, 40}, {"S2", 0.3, 80}, {"N2", 0.2, 20}, {"K1", 0.3, 200}, {"O1", 0.2, 180}};
  const std::vector<double> jd = hourly(30);
  const std::vector<double> clean = predict(jd, cs, 0, Nodal::omit);
  struct Noise {
    const char* what;
    double phi;  // AR(1) coefficient per hour; 0 is white noise
    bool coloured;
  };
  for (const Noise& noise : {Noise{"white", 0.0, false}, Noise{"white, coloured", 0.0, true},
                             Noise{"AR(1)", 0.7, true}}) {
    int inside = 0, total = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
      std::mt19937_64 rng(seed);
      std::normal_distribution<double> e(0, 0.05);
      std::vector<double> h = clean;
      double x = 0;
      for (double& v : h) v += (x = noise.phi * x + e(rng));
      const AnalysisResult r =
          analyseHeights(model(), jd, h, indices(cs), {}, optionsFor(Nodal::omit));
      for (size_t i = 0; i < cs.size(); ++i) {
        const ConstituentFit& c = r.constituents[i];
        const double ha = noise.coloured ? c.amplitudeCiColoured : c.amplitudeCi;
        const double hg = noise.coloured ? c.phaseCiColoured : c.phaseCi;
        inside += std::fabs(c.amplitude - cs[i].H) <= ha;
        inside += std::fabs(angleDifference(c.phase, cs[i].g)) <= hg;
        total += 2;
      }
    }
    const double share = static_cast<double>(inside) / total;
    EXPECT_GE(share, 0.90) << noise.what;
    EXPECT_LE(share, 0.99) << noise.what;
  }
}

TEST(Analysis, RedNoiseNeedsTheColouredIntervals) {
  // AR(1) noise at 0.7 an hour holds its power at low frequencies: the white intervals are
  // too narrow in the diurnal band by about the band's power ratio.
  const std::vector<Constant> cs = {{"M2", 1.0, 40}, {"K1", 0.3, 200}};
  const std::vector<double> jd = hourly(120);
  std::vector<double> h = predict(jd, cs, 0, Nodal::omit);
  std::mt19937_64 rng(7);
  std::normal_distribution<double> e(0, 0.05);
  double x = 0;
  for (double& v : h) v += (x = 0.7 * x + e(rng));
  const AnalysisResult r = analyseHeights(model(), jd, h, indices(cs), {}, optionsFor(Nodal::omit));
  // The AR(1) spectrum over its flat level (1 - phi^2) / (1 - 2 phi cos w + phi^2) at 1 and
  // 2 cycles a day: 3.7 and 1.8.
  EXPECT_NEAR(r.bandPowerRatio[1], 3.7, 1.0);
  EXPECT_NEAR(r.bandPowerRatio[2], 1.8, 0.5);
  EXPECT_GT(r.constituents[1].amplitudeCiColoured, 1.5 * r.constituents[1].amplitudeCi);
}

TEST(Analysis, GapsAndUnevenStepsGiveTheCompleteRecordsConstantsWithinTheirIntervals) {
  const std::vector<double> full = hourly(90);
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> jitter(-0.2 / 24, 0.2 / 24);
  std::normal_distribution<double> e(0, 0.05);
  // Uneven steps: hourly instants moved by up to 12 minutes; the gappy record is the same
  // record (the same noise) with 30 % missing in blocks of 4 to 7 days.
  const std::vector<Constant> cs(kTide.begin(), kTide.begin() + 9);
  std::vector<Constant> fitted;
  for (const Constant& c : cs)
    if (c.name != "K2" && c.name != "P1") fitted.push_back(c);
  std::vector<double> jd = full;
  for (double& t : jd) t += jitter(rng);
  std::vector<double> h = predict(jd, fitted, 1, Nodal::satellites);
  for (double& v : h) v += e(rng);
  std::vector<double> jdGappy, hGappy;
  for (size_t i = 0; i < jd.size(); ++i) {
    const double day = full[i] - kStart;
    const bool missing = (day >= 10 && day < 15) || (day >= 31 && day < 38) ||
                         (day >= 50 && day < 54) || (day >= 62 && day < 67) ||
                         (day >= 80 && day < 86);
    if (!missing) {
      jdGappy.push_back(jd[i]);
      hGappy.push_back(h[i]);
    }
  }
  EXPECT_NEAR(1.0 - static_cast<double>(jdGappy.size()) / static_cast<double>(jd.size()), 0.30,
              0.01);
  const AnalysisOptions o = optionsFor(Nodal::satellites);
  const AnalysisResult complete = analyseHeights(model(), jd, h, indices(fitted), {}, o);
  const AnalysisResult gappy = analyseHeights(model(), jdGappy, hGappy, indices(fitted), {}, o);
  for (size_t i = 0; i < fitted.size(); ++i) {
    const ConstituentFit& a = complete.constituents[i];
    const ConstituentFit& b = gappy.constituents[i];
    EXPECT_LE(std::fabs(a.amplitude - b.amplitude), b.amplitudeCi) << a.name;
    EXPECT_LE(std::fabs(angleDifference(a.phase, b.phase)), b.phaseCi) << a.name;
  }
}

TEST(Analysis, NaNHeightsAreSkipped) {
  const std::vector<double> jd = hourly(40);
  std::vector<double> h = predict(jd, kTide, 0, Nodal::omit);
  std::mt19937_64 rng(5);
  std::normal_distribution<double> e(0, 0.05);
  for (double& v : h) v += e(rng);
  std::vector<double> jdKept, hKept, hMarked = h;
  for (size_t i = 0; i < jd.size(); ++i)
    if (i % 7 == 3) {
      hMarked[i] = NAN;
    } else {
      jdKept.push_back(jd[i]);
      hKept.push_back(h[i]);
    }
  const std::vector<size_t> cs = {index("M2"), index("S2"), index("K1"), index("O1")};
  const AnalysisOptions o = optionsFor(Nodal::omit);
  const AnalysisResult a = analyseHeights(model(), jd, hMarked, cs, {}, o);
  const AnalysisResult b = analyseHeights(model(), jdKept, hKept, cs, {}, o);
  EXPECT_EQ(a.samples, jdKept.size());
  for (size_t i = 0; i < cs.size(); ++i) {
    EXPECT_NEAR(a.constituents[i].amplitude, b.constituents[i].amplitude, 1e-12);
    EXPECT_NEAR(a.constituents[i].amplitudeCi, b.constituents[i].amplitudeCi, 1e-12);
  }
}

TEST(Analysis, TheSequentialQrEqualsADenseQr) {
  const std::vector<double> jd = hourly(61);
  std::vector<double> h = predict(jd, kTide, 0.3, Nodal::fixed);
  std::mt19937_64 rng(11);
  std::normal_distribution<double> e(0, 0.1);
  for (double& v : h) v += e(rng);
  const std::vector<size_t> cs = indices(kTide);
  AnalysisOptions o = optionsFor(Nodal::fixed);
  o.trend = true;
  // The dense design from the same arguments.
  std::vector<double> p(jd.size() * cs.size()), f(p.size());
  analysisArguments(model(), jd, cs, o, p, f);
  const Eigen::Index n = static_cast<Eigen::Index>(jd.size()),
                     q = 2 + 2 * static_cast<Eigen::Index>(cs.size());
  Eigen::MatrixXd X(n, q);
  Eigen::VectorXd y(n);
  const double middle = (jd.front() + jd.back()) / 2;
  for (Eigen::Index t = 0; t < n; ++t) {
    const size_t ts = static_cast<size_t>(t);
    X(t, 0) = 1;
    X(t, 1) = (jd[ts] - middle) / 365.25;
    for (size_t j = 0; j < cs.size(); ++j) {
      const Eigen::Index c = 2 + 2 * static_cast<Eigen::Index>(j);
      X(t, c) = f[ts * cs.size() + j] * std::cos(p[ts * cs.size() + j] * kRad);
      X(t, c + 1) = f[ts * cs.size() + j] * std::sin(p[ts * cs.size() + j] * kRad);
    }
    y(t) = h[ts];
  }
  const Eigen::VectorXd x = X.colPivHouseholderQr().solve(y);
  const double rss = (y - X * x).squaredNorm();
  for (size_t block : {size_t{1}, size_t{37}, size_t{500}, size_t{100000}}) {
    o.blockRows = block;
    const AnalysisResult r = analyseHeights(model(), jd, h, cs, {}, o);
    EXPECT_NEAR(r.z0, x(0), 1e-10) << block;
    EXPECT_NEAR(r.trend, x(1), 1e-10) << block;
    for (size_t j = 0; j < cs.size(); ++j) {
      EXPECT_NEAR(r.constituents[j].a, x(2 + 2 * static_cast<Eigen::Index>(j)), 1e-10) << block;
      EXPECT_NEAR(r.constituents[j].b, x(3 + 2 * static_cast<Eigen::Index>(j)), 1e-10) << block;
    }
    EXPECT_NEAR(r.residualSigma, std::sqrt(rss / static_cast<double>(n - q)), 1e-10);
  }
}

TEST(Analysis, AFifteenDayRecordResolvesTheMainFourAndInfersK2AndP1) {
  const double hours = 15 * 24;
  std::vector<size_t> candidates;
  for (const char* name : {"M2", "S2", "K1", "O1", "K2", "P1", "N2", "M4"})
    candidates.push_back(index(name));
  const Selection plain = selectConstituents(model(), candidates, hours, 1.0, false);
  auto names = [](const std::vector<size_t>& v) {
    std::vector<std::string> r;
    for (size_t i : v) r.push_back(model().identity(i).name);
    return r;
  };
  EXPECT_EQ(names(plain.chosen), (std::vector<std::string>{"M2", "K1", "S2", "O1", "M4"}));
  EXPECT_EQ(names(plain.refused), (std::vector<std::string>{"P1", "N2", "K2"}));
  EXPECT_TRUE(plain.inferred.empty());
  // From the whole library set as well: the same four, not K2 nor P1.
  const Selection all = selectConstituents(model(), {}, hours, 1.0, false);
  for (const char* name : {"M2", "S2", "K1", "O1"})
    EXPECT_NE(std::find(all.chosen.begin(), all.chosen.end(), index(name)), all.chosen.end());
  for (const char* name : {"K2", "P1"})
    EXPECT_EQ(std::find(all.chosen.begin(), all.chosen.end(), index(name)), all.chosen.end());
  // A longer factor refuses S2 beside M2 (1.016 degrees an hour apart: 366 degrees in 15 days).
  const Selection strict = selectConstituents(model(), candidates, hours, 1.1, false);
  EXPECT_EQ(std::find(strict.chosen.begin(), strict.chosen.end(), index("S2")),
            strict.chosen.end());

  const Selection inferred = selectConstituents(model(), candidates, hours, 1.0, true);
  ASSERT_EQ(inferred.inferred.size(), 3u);
  struct Expected {
    const char *name, *from;
    double ratio;
  };
  // The catalogue's main terms: K2 0.07996 / S2 0.29400, P1 0.12203 / K1 0.36878, N2 0.12099
  // / M2 0.63192.
  for (const Expected& x :
       {Expected{"P1", "K1", 0.3309}, Expected{"N2", "M2", 0.1915}, Expected{"K2", "S2", 0.2720}}) {
    auto it = std::find_if(inferred.inferred.begin(), inferred.inferred.end(),
                           [&](const Inference& i) { return i.constituent == index(x.name); });
    ASSERT_NE(it, inferred.inferred.end()) << x.name;
    EXPECT_EQ(it->reference, index(x.from)) << x.name;
    EXPECT_NEAR(it->ratio, x.ratio, 5e-4) << x.name;
    EXPECT_EQ(it->phaseDifference, 0) << x.name;
  }

  // A tide whose K2, P1 and N2 stand at those ratios is fitted back with them inferred.
  const std::vector<double> jd = hourly(15);
  std::vector<Constant> tide = {
      {"M2", 1.0, 100}, {"K1", 0.4, 210}, {"S2", 0.35, 130}, {"O1", 0.3, 190}, {"M4", 0.05, 20}};
  for (const Inference& i : inferred.inferred)
    for (const Constant& c : std::vector<Constant>(tide))
      if (index(c.name) == i.reference)
        tide.push_back({model().identity(i.constituent).name, c.H * i.ratio, c.g});
  const std::vector<double> h = predict(jd, tide, 0, Nodal::satellites);
  const AnalysisResult r = analyseHeights(model(), jd, h, inferred.chosen, inferred.inferred,
                                          optionsFor(Nodal::satellites));
  ASSERT_EQ(r.constituents.size(), tide.size());
  for (const ConstituentFit& c : r.constituents) {
    const auto t =
        std::find_if(tide.begin(), tide.end(), [&](const Constant& k) { return k.name == c.name; });
    ASSERT_NE(t, tide.end()) << c.name;
    EXPECT_NEAR(c.amplitude, t->H, 1e-6 * t->H) << c.name;
    EXPECT_NEAR(angleDifference(c.phase, t->g), 0, 1e-4) << c.name;
    EXPECT_EQ(c.inferredFrom.has_value(), c.name == "K2" || c.name == "P1" || c.name == "N2");
  }
}

TEST(Analysis, BadInputIsRefusedInWords) {
  const std::vector<double> jd = hourly(10);
  const std::vector<double> h(jd.size(), 1.0);
  const std::vector<size_t> cs = {index("M2"), index("K1")};
  const AnalysisOptions omit = optionsFor(Nodal::omit);
  AnalysisOptions noLatitude = omit;
  noLatitude.nodal = Nodal::satellites;
  const std::vector<size_t> twice = {index("M2"), index("M2")};
  std::vector<double> back = jd;
  std::swap(back[3], back[4]);
  const std::vector<double> few(4, 1.0);
  const std::vector<double> fewJd(jd.begin(), jd.begin() + 4);
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  for (const Case& c :
       std::vector<Case>{{"latitude", [&] { analyseHeights(model(), jd, h, cs, {}, noLatitude); }},
                         {"twice", [&] { analyseHeights(model(), jd, h, twice, {}, omit); }},
                         {"go back", [&] { analyseHeights(model(), back, h, cs, {}, omit); }},
                         {"usable", [&] { analyseHeights(model(), fewJd, few, cs, {}, omit); }},
                         {"differ", [&] { analyseHeights(model(), fewJd, h, cs, {}, omit); }},
                         {"separate", [&] {
                            // Every sample at one instant: each column is a constant.
                            const std::vector<double> one(jd.size(), kStart);
                            analyseHeights(model(), one, h, cs, {}, omit);
                          }}}) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
}

// A year's record with a few days lost to gaps still separates the constituents one cycle a
// year apart (SA from Z0, S1 from K1, T2 and R2 from S2): the Rayleigh criterion is taken
// within its stated tolerance, and the selection says which it kept so.
TEST(Analysis, AYearShortByAFewDaysKeepsTheAnnualConstituentsWithinTheTolerance) {
  const double year = 365.2422 * 24;  // one cycle of SA, hours
  std::vector<size_t> candidates;
  for (const char* name : {"M2", "S2", "K1", "O1", "SA", "S1", "T2", "R2"})
    candidates.push_back(index(name));
  auto chosen = [&](const Selection& s, const char* name) {
    return std::find(s.chosen.begin(), s.chosen.end(), index(name)) != s.chosen.end();
  };
  struct Case {
    double hours;
    bool annual;
  } cases[] = {
      {year * 1.001, true},
      {361 * 24, true},                                  // the record of the report
      {year * (1 - kRayleighTolerance) * 1.0001, true},  // at the tolerance
      {year * (1 - kRayleighTolerance) * 0.999, false},  // beyond it
      {300 * 24, false},
  };
  for (const Case& c : cases) {
    const Selection s = selectConstituents(model(), candidates, c.hours, 1.0, false);
    for (const char* name : {"SA", "S1", "T2", "R2"})
      EXPECT_EQ(chosen(s, name), c.annual) << name << " at " << c.hours / 24 << " days";
    for (const char* name : {"M2", "S2", "K1", "O1"}) EXPECT_TRUE(chosen(s, name)) << name;
    if (c.annual && c.hours < year) {  // (T2 and R2 need 0.005 % more than SA)
      ASSERT_EQ(s.withinTolerance.size(), 4u) << c.hours / 24;
      // The shortfall is the record's against a year: 1 - 361 / 365.24 = 1.16 %.
      EXPECT_NEAR(s.largestShortfall, 1 - c.hours / year, 2e-3) << c.hours / 24;
      const std::string note = toleranceNote(model(), s);
      for (const char* part : {"SA", "S1", "T2", "R2", "5 % allowed"})
        EXPECT_NE(note.find(part), std::string::npos) << part << ": " << note;
    } else {
      EXPECT_TRUE(s.withinTolerance.empty()) << c.hours / 24;
      EXPECT_EQ(toleranceNote(model(), s), "");
    }
  }
  // The tolerance is a fraction of what R asks: a factor of 1.1 still refuses S2 beside M2
  // in 15 days (366 degrees apart where 0.95 * 1.1 * 360 = 376 are asked).
  const Selection strict = selectConstituents(model(), candidates, 15 * 24, 1.1, false);
  EXPECT_FALSE(chosen(strict, "S2"));
}

// An analysis that can fit no constituent is refused in words, not fitted as Z0 alone.
TEST(Analysis, NoConstituentToFitIsRefusedInWords) {
  const std::vector<double> jd = {kStart, kStart + 1.0 / 24};
  const std::vector<double> h = {1.0, 2.0};
  try {
    selectConstituents(model(), {}, 1.0, 1e9, false);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("a record of 1 hour separates no constituent"), std::string::npos) << m;
    EXPECT_NE(m.find("factor 1e+09"), std::string::npos) << m;
  }
  try {
    analyseHeights(model(), jd, h, {}, {}, optionsFor(Nodal::omit));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("no constituent to fit"), std::string::npos) << e.what();
  }
}

// The cost follows the samples and the unknowns, not the span between the instants: ten
// samples eight thousand years apart are fitted at once (three million daily nodes before),
// and their arguments are the exact ones of every sample.
TEST(Analysis, TheCostFollowsTheSamplesNotTheSpan) {
  std::vector<double> jd;
  for (int k = 0; k < 10; ++k) jd.push_back(kStart - 1461000 + k * 324000.37);
  const std::vector<Constant> cs = {{"M2", 1.0, 40}, {"K1", 0.3, 200}};
  const std::vector<double> h = predict(jd, cs, 0.5, Nodal::omit);
  AnalysisOptions o = optionsFor(Nodal::omit);
  const auto begin = std::chrono::steady_clock::now();
  const AnalysisResult r = analyseHeights(model(), jd, h, indices(cs), {}, o);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_LT(seconds, 1.0);
  ASSERT_EQ(r.constituents.size(), 2u);
  for (size_t i = 0; i < cs.size(); ++i) {
    EXPECT_NEAR(r.constituents[i].amplitude, cs[i].H, 1e-6) << cs[i].name;
    EXPECT_NEAR(angleDifference(r.constituents[i].phase, cs[i].g), 0, 1e-4) << cs[i].name;
  }
  std::vector<double> p1(jd.size() * 2), f1(p1.size()), p2(p1.size()), f2(p1.size());
  analysisArguments(model(), jd, indices(cs), o, p1, f1);
  o.sampling = ArgumentSampling::everySample;
  analysisArguments(model(), jd, indices(cs), o, p2, f2);
  for (size_t k = 0; k < p1.size(); ++k) {
    EXPECT_NEAR(angleDifference(p1[k], p2[k]), 0, 1e-9) << k;
    EXPECT_NEAR(f1[k], f2[k], 1e-12) << k;
  }
  // Two dense fortnights a thousand years apart: each block's nodes are its own, the fit as
  // good as from one fortnight.
  std::vector<double> pair = hourly(15);
  for (double t : hourly(15, kStart + 365250)) pair.push_back(t);
  o.sampling = ArgumentSampling::interpolated;
  for (size_t block : {size_t{100}, size_t{4096}}) {
    o.blockRows = block;
    const AnalysisResult two =
        analyseHeights(model(), pair, predict(pair, cs, 0.5, Nodal::omit), indices(cs), {}, o);
    for (size_t i = 0; i < cs.size(); ++i) {
      EXPECT_NEAR(two.constituents[i].amplitude, cs[i].H, 1e-6) << cs[i].name << " " << block;
      EXPECT_NEAR(angleDifference(two.constituents[i].phase, cs[i].g), 0, 1e-4) << cs[i].name;
    }
  }
}

// ---- Several series at once (a current's u and v) ---------------------------------------

// u and v of a current, each made from constants of its own with noise of its own: one
// factorisation gives each series the result of its analysis alone, constants, intervals,
// residual and its spectrum, to rounding.
TEST(Analysis, SeveralSeriesGiveEachTheResultOfItsOwnAnalysis) {
  const std::vector<double> jd = hourly(60);
  const std::vector<Constant> uConstants = {
      {"M2", 0.80, 40}, {"S2", 0.26, 80}, {"K1", 0.12, 200}, {"O1", 0.09, 185}, {"M4", 0.05, 300}};
  std::vector<Constant> vConstants = {
      {"M2", 1.30, 75}, {"S2", 0.44, 113}, {"K1", 0.07, 170}, {"O1", 0.05, 150}, {"M4", 0.08, 10}};
  std::vector<double> u = predict(jd, uConstants, 0.03, Nodal::omit);
  std::vector<double> v = predict(jd, vConstants, -0.11, Nodal::omit);
  std::mt19937_64 rng(11);
  std::normal_distribution<double> e(0, 0.04);
  for (size_t i = 0; i < jd.size(); ++i) {
    u[i] += e(rng);
    v[i] += 2 * e(rng);
  }
  // A gap in v alone takes the sample out of both.
  for (size_t i = 100; i < 130; ++i) v[i] = NAN;
  std::vector<double> jdKept, uKept, vKept;
  for (size_t i = 0; i < jd.size(); ++i)
    if (!std::isnan(v[i])) {
      jdKept.push_back(jd[i]);
      uKept.push_back(u[i]);
      vKept.push_back(v[i]);
    }
  const std::vector<size_t> cs = indices(uConstants);
  for (bool trend : {false, true}) {
    SCOPED_TRACE(trend);
    AnalysisOptions o = optionsFor(Nodal::omit);
    o.trend = trend;
    o.blockRows = 500;
    const std::span<const double> both[2] = {u, v};
    const std::vector<AnalysisResult> r = analyseSeries(model(), jd, both, cs, {}, o);
    ASSERT_EQ(r.size(), 2u);
    const AnalysisResult alone[2] = {analyseHeights(model(), jdKept, uKept, cs, {}, o),
                                     analyseHeights(model(), jdKept, vKept, cs, {}, o)};
    for (size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const AnalysisResult &a = r[k], &b = alone[k];
      EXPECT_EQ(a.samples, jdKept.size());
      EXPECT_NEAR(a.z0, b.z0, 1e-12);
      EXPECT_NEAR(a.z0Ci, b.z0Ci, 1e-12);
      EXPECT_NEAR(a.trend, b.trend, 1e-12);
      EXPECT_NEAR(a.residualSigma, b.residualSigma, 1e-12);
      EXPECT_NEAR(a.residualRms, b.residualRms, 1e-12);
      EXPECT_NEAR(a.residualMax, b.residualMax, 1e-12);
      EXPECT_NEAR(a.varianceExplained, b.varianceExplained, 1e-12);
      ASSERT_EQ(a.bandPowerRatio.size(), b.bandPowerRatio.size());
      for (size_t j = 0; j < a.bandPowerRatio.size(); ++j)
        EXPECT_NEAR(a.bandPowerRatio[j], b.bandPowerRatio[j], 1e-9);
      ASSERT_EQ(a.constituents.size(), cs.size());
      for (size_t i = 0; i < cs.size(); ++i) {
        const ConstituentFit &x = a.constituents[i], &y = b.constituents[i];
        EXPECT_NEAR(x.amplitude, y.amplitude, 1e-12) << x.name;
        EXPECT_NEAR(angleDifference(x.phase, y.phase), 0, 1e-9) << x.name;
        EXPECT_NEAR(x.amplitudeCi, y.amplitudeCi, 1e-12) << x.name;
        EXPECT_NEAR(x.phaseCiColoured, y.phaseCiColoured, 1e-8) << x.name;
        // And the constants the series were made of, within the intervals.
        const Constant& truth = (k == 0 ? uConstants : vConstants)[i];
        EXPECT_NEAR(x.amplitude, truth.H, x.amplitudeCiColoured + 1e-3) << x.name;
      }
    }
  }
  EXPECT_THROW(analyseSeries(model(), jd, std::span<const std::span<const double>>(), cs, {},
                             optionsFor(Nodal::omit)),
               std::invalid_argument);
  const std::span<const double> shortSecond[2] = {u, std::span<const double>(v).first(10)};
  EXPECT_THROW(analyseSeries(model(), jd, shortSecond, cs, {}, optionsFor(Nodal::omit)),
               std::invalid_argument);
}

// The periodogram's sums by the carried rotation against the direct sums (a cosine and a
// sine per frequency and sample), on even samples as Julian days round them, with gaps, with
// uneven steps and with one sample: within 1e-12 of the sum of |r| (and the rounding of the
// angles in double).
TEST(Analysis, PeriodogramSumsAreTheDirectSums) {
  struct Case {
    const char* what;
    std::function<std::vector<double>()> days;
  };
  auto even = [](size_t n, double step) {
    std::vector<double> d(n);
    for (size_t t = 0; t < n; ++t) d[t] = (kStart + static_cast<double>(t) * step) - kStart;
    return d;
  };
  const Case cases[] = {
      {"hourly, 4096", [&] { return even(4096, 1.0 / 24); }},
      {"six-minute, 4096, late in the record",
       [&] {
         std::vector<double> d = even(4096, 0.1 / 24);
         for (double& v : d) v += 6000.3;
         return d;
       }},
      {"hourly with gaps",
       [&] {
         std::vector<double> d;
         for (double v : even(3000, 1.0 / 24))
           if (std::fmod(v, 10.0) < 7.0) d.push_back(v);
         return d;
       }},
      {"uneven steps",
       [&] {
         std::mt19937_64 rng(5);
         std::uniform_real_distribution<double> u(0.5, 1.5);
         std::vector<double> d{0.0};
         while (d.size() < 2000) d.push_back(d.back() + u(rng) / 24);
         return d;
       }},
      {"one sample", [&] { return std::vector<double>{3.25}; }},
  };
  std::vector<double> freq;
  for (double f = 1.0 / 365; f < 8.6; f += 0.0371) freq.push_back(f);
  std::vector<double> work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> days = c.days();
    std::mt19937_64 rng(7);
    std::normal_distribution<double> e(0, 1);
    std::vector<double> r(days.size());
    double scale = 0;
    for (double& v : r) scale += std::fabs(v = e(rng));
    std::vector<double> re(freq.size(), 0.0), im(freq.size(), 0.0);
    // In two calls, as the analysis adds block after block.
    const size_t half = days.size() / 2;
    const std::span<const double> d(days), rs(r);
    detail::addPeriodogramSums(d.first(half), rs.first(half), freq, re.data(), im.data(), work);
    detail::addPeriodogramSums(d.subspan(half), rs.subspan(half), freq, re.data(), im.data(), work);
    double worst = 0;
    for (size_t k = 0; k < freq.size(); ++k) {
      long double dr = 0, di = 0;
      for (size_t t = 0; t < days.size(); ++t) {
        const long double a = -2 * std::numbers::pi_v<long double> * freq[k] * days[t];
        dr += r[t] * std::cos(a);
        di += r[t] * std::sin(a);
      }
      worst = std::max({worst, std::fabs(re[k] - static_cast<double>(dr)),
                        std::fabs(im[k] - static_cast<double>(di))});
    }
    // Beside the method's own 1e-12, the rounding of each angle in double, whatever the
    // method: an ulp of the largest angle, 2 pi f days.
    const double largest = 2 * std::numbers::pi * freq.back() * days.back();
    EXPECT_LT(worst, (1e-12 + 2.3e-16 * largest) * scale) << worst / scale;
  }
}

// The design's cosines and sines by the carried rotation against a cosine and a sine of each
// element: angles advancing evenly with a slow drift of their own (as V0 + u does), a column
// jumping by 90 degrees (a restart there) and one advancing unevenly, over 4096 rows.
TEST(Analysis, ColumnRotationIsTheCosineAndSineOfEachAngle) {
  const size_t w = 5, rows = 4096;
  const double speed[w] = {28.984104, 15.041069, 0.5443747, 86.95231, 30.0};  // degrees/h
  const double hours = 0.1;
  std::vector<double> step(w), angles(rows * w);
  for (size_t j = 0; j < w; ++j) step[j] = speed[j] * hours * kRad;
  for (size_t r = 0; r < rows; ++r)
    for (size_t j = 0; j < w; ++j) {
      const double t = static_cast<double>(r) * hours;
      double a = 100.0 * static_cast<double>(j) + speed[j] * t + 3 * std::sin(t / 300);
      if (j == 2 && r >= 1000) a += 90;
      if (j == 4) a += std::fmod(static_cast<double>(r) * 7.3, 11.0);
      angles[r * w + j] = a;
    }
  detail::ColumnRotation rotation;
  rotation.start(angles.data(), step.data(), w);
  std::vector<double> c(w), s(w);
  double worst = 0;
  for (size_t r = 0; r < rows; ++r) {
    rotation.next(angles.data() + r * w, c.data(), s.data());
    for (size_t j = 0; j < w; ++j) {
      const long double a =
          static_cast<long double>(angles[r * w + j]) * (std::numbers::pi_v<long double> / 180);
      worst = std::max({worst, std::fabs(c[j] - static_cast<double>(std::cos(a))),
                        std::fabs(s[j] - static_cast<double>(std::sin(a)))});
    }
  }
  EXPECT_LT(worst, 1e-12);
}
