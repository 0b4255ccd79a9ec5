// Mean elements: the correction to ephemeris time, the time argument and the seven
// element values at the published reference instants.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"

using namespace tide;

namespace {

constexpr double kDeg = tide::trig::kDegreesPerRadian;

ElementsRecord elementsFor(double startJd, double middleJd) {
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), {.startJd = startJd, .middleJd = middleJd});
  return e;
}

// The fields taken at the start instant, and those taken at the middle one.
std::array<double, 5> startFields(const ElementsRecord& e) {
  return {e.s, e.h, e.p, e.p1, e.pRate};
}
std::array<double, 3> middleFields(const ElementsRecord& e) {
  return {e.N, e.w, e.i};
}

TEST(EphemerisCorrection, KnownInstants) {
  // 1900 January 0.5: 25.5 * 0.8^2 - 17.2 = -0.88 seconds.
  EXPECT_NEAR(ephemerisCorrection(0.0) * 86400, -0.88, 1e-6);
  const double c2000 = (2451544.5 - 2415020) / 36525;
  EXPECT_NEAR(ephemerisCorrection(c2000) * 86400, 65.4187, 5e-5);
  EXPECT_NEAR(ephemerisCorrection(c2000), 0.000757161, 5e-10);
}

TEST(EphemerisCorrection, EarlyBranchAndJoin) {
  // Far back the correction follows (44.3 c - 13.264) (c + 9.52) + 1850 seconds.
  for (double c : {-12.0, -20.0, -35.0}) {
    const double approx = (44.3 * c - 13.264) * (c + 9.52) + 1850;
    EXPECT_NEAR(ephemerisCorrection(c) * 86400, approx, 1e-3 * std::fabs(c)) << c;
  }
  // The two branches meet at about 3040 seconds without a visible step.
  const double below = ephemerisCorrection(-11.74951) * 86400;
  const double above = ephemerisCorrection(-11.74949) * 86400;
  EXPECT_NEAR(below, 3040, 0.5);
  EXPECT_NEAR(above, 3040, 0.5);
  EXPECT_NEAR(below, above, 0.02);
}

TEST(TimeArgument, KnownInstants) {
  EXPECT_NEAR(timeArgument(2451544.5), 36524.500757161, 5e-10);
  EXPECT_NEAR(timeArgument(2415020.0), -0.0000101852, 5e-11);
}

TEST(ElementPolynomials, RowsAsPublished) {
  const double rows[7][4] = {
      {270.434164, 13.1763965268, -8.500E-13, 3.90E-20},
      {279.696678, 0.9856473354, 2.267E-13, 0},
      {334.329556, 0.1114040803, -7.739E-12, -2.60E-19},
      {281.220833, 0.0000470684, 3.390E-13, 7.00E-20},
      {259.183275, -0.0529539222, 1.557E-12, -5.00E-20},
      {23.452294, -0.00000035626, -1.230E-15, 1.03E-20},
      {5.1453964, 0, 0, 0},
  };
  const ElementPolynomials poly = loadElementPolynomials();
  for (int k = 0; k < 7; ++k) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(poly.a[k][j], rows[k][j]) << "row " << k << " col " << j;
  }
}

struct ElementCase {
  const char* name;
  double ElementsRecord::*field;
  double degrees;
};

TEST(ComputeMeanElements, Epoch2000Case) {
  const ElementsRecord e = elementsFor(2451544.5, 2451727.0);
  const ElementCase cases[] = {
      {"s", &ElementsRecord::s, 211.737952}, {"h", &ElementsRecord::h, 279.973829},
      {"p", &ElementsRecord::p, 83.297634},  {"p1", &ElementsRecord::p1, 282.940438},
      {"N", &ElementsRecord::N, 115.405708}, {"w", &ElementsRecord::w, 23.439216},
      {"i", &ElementsRecord::i, 5.145396},
  };
  for (const auto& c : cases) EXPECT_NEAR(e.*c.field * kDeg, c.degrees, 5e-7) << c.name;
  EXPECT_NEAR(e.pRate * 24 * kDeg, 0.1114035, 5e-8);
  EXPECT_NEAR(e.pRate, 8.1015e-5, 5e-10);
}

TEST(ComputeMeanElements, AtPolynomialOrigin) {
  // T is slightly negative at JD 2415020, so s falls just below its constant term.
  const ElementsRecord e = elementsFor(2415020.0, 2415020.0);
  EXPECT_NEAR(e.s * kDeg, 270.434030, 5e-7);
  EXPECT_LT(e.s * kDeg, 270.434164);
  EXPECT_NEAR(e.N * kDeg, 259.183276, 5e-7);
  EXPECT_NEAR(e.w * kDeg, 23.452294, 5e-7);
  // The rate of p at T ~ 0 is the linear coefficient of its row.
  EXPECT_NEAR(e.pRate * 24 * kDeg, 0.1114040803, 1e-12);
}

TEST(ComputeMeanElements, InclinationIsConstant) {
  for (double jd : {2415020.0, 2400000.5, 2451545.0, 2469807.5, 2488069.5}) {
    EXPECT_NEAR(elementsFor(jd, jd).i * kDeg, 5.1453964, 1e-12) << jd;
  }
}

TEST(ComputeMeanElements, StartAndMiddleInstantsFeedTheirOwnFields) {
  const ElementsRecord a = elementsFor(2451544.5, 2451727.0);
  const ElementsRecord b = elementsFor(2451544.5, 2451910.0);
  EXPECT_EQ(startFields(a), startFields(b));
  EXPECT_NE(a.N, b.N);
  EXPECT_NE(a.w, b.w);
  // The node regresses about 0.053 degrees a day.
  EXPECT_NEAR((a.N - b.N) * kDeg, 183 * 0.0529539222, 1e-4);

  const ElementsRecord c = elementsFor(2451600.5, 2451727.0);
  EXPECT_NE(a.s, c.s);
  EXPECT_NE(a.p, c.p);
  EXPECT_EQ(middleFields(a), middleFields(c));
}

TEST(ComputeMeanElements, ValuesLieInOneTurn) {
  // Before 1900 the polynomials are negative; after 2000 they run to many turns.
  for (double jd : {2378496.5, 2400000.5, 2415019.5, 2433282.5, 2451544.5, 2488069.5}) {
    const ElementsRecord e = elementsFor(jd, jd);
    for (double v : {e.s, e.h, e.p, e.p1, e.N, e.w, e.i}) {
      EXPECT_GE(v, 0) << jd;
      EXPECT_LE(v, tide::trig::kTwoPi) << jd;
    }
  }
}

TEST(ComputeMeanElements, IsAValueWithItsDerivedQuantitiesStillToCome) {
  const CaseInstants when{.startJd = 2451544.5, .middleJd = 2451727.0};
  const ElementsRecord e = computeMeanElements(loadElementPolynomials(), when);
  EXPECT_EQ((std::array{e.I, e.nu, e.xi, e.QU, e.invQa}), (std::array{0.0, 0.0, 0.0, 0.0, 0.0}));
  const ElementsRecord d = deriveLunarQuantities(e, when);
  EXPECT_EQ(e.I, 0.0) << "the input stays as it was";
  // I lies between w - i and w + i: 18.3 to 28.6 degrees.
  EXPECT_GT(d.I, 18.3 * 3.141592653589793 / 180);
  EXPECT_LT(d.I, 28.6 * 3.141592653589793 / 180);
  EXPECT_EQ(d.N, e.N);
}

TEST(ComputeMeanElements, ReplacesEveryOwnedField) {
  ElementsRecord e;
  for (double* f : {&e.s, &e.h, &e.p, &e.p1, &e.pRate, &e.N, &e.w, &e.i}) *f = -99;
  e = computeMeanElements(loadElementPolynomials(), {.startJd = 2451544.5, .middleJd = 2451727.0});
  const ElementsRecord fresh = elementsFor(2451544.5, 2451727.0);
  EXPECT_EQ(startFields(e), startFields(fresh));
  EXPECT_EQ(middleFields(e), middleFields(fresh));
}

}  // namespace
