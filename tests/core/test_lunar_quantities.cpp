// Derived lunar-orbit quantities: the published reference cases, the geometry of the
// orbit-equator intersection, the extra turn of xi, and what each output depends on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "../support/elements_fixture.h"
#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"

using namespace tide;

using testing_support::angleGap;

namespace {

// kDeg turns radians into degrees and kRad degrees into radians; the records hold their angles in
// radians.
constexpr double kDeg = tide::trig::kDegreesPerRadian;
constexpr double kRad = tide::trig::kRadiansPerDegree;

// The mean elements have to be computed first, because the derivation reads them from the record
// it is given and returns that record completed. Both steps get the same pair of instants.
ElementsRecord derivedFor(double startJd, double middleJd) {
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), {.startJd = startJd, .middleJd = middleJd});
  e = deriveLunarQuantities(e, {.startJd = startJd, .middleJd = middleJd});
  return e;
}

// One published value and the record member it belongs to. The pointer to member lets a single
// loop check any field; inDegrees marks the angles, which are converted from radians before the
// comparison, while plain ratios are compared as they stand.
struct Expected {
  const char* name;
  double ElementsRecord::*field;
  double value;
  bool inDegrees;
};

struct ReferenceCase {
  double startJd;
  double middleJd;
  std::vector<Expected> expected;
};

// The first case has its middle 182.5 days after its start, so it also covers the carrying of the
// perigee; the other two have both instants equal. In the second, nu is negative while xi is
// stored a turn high, at 348.027489, and is expected in just that form.
const ReferenceCase kReferenceCases[] = {
    {2451544.5,
     2451727.0,
     {
         {"I", &ElementsRecord::I, 21.706529, true},
         {"nu", &ElementsRecord::nu, 12.652316, true},
         {"xi", &ElementsRecord::xi, 11.691361, true},
         {"nuPrime", &ElementsRecord::nuPrime, 8.517808, true},
         {"nuDoublePrime", &ElementsRecord::nuDoublePrime, 8.297820, true},
         {"QU", &ElementsRecord::QU, -2.045564, true},
         {"R", &ElementsRecord::R, -0.699887, true},
         {"sinI", &ElementsRecord::sinI, 0.369853, false},
         {"k1Amp", &ElementsRecord::k1Amp, 0.510450, false},
         {"k1Mean", &ElementsRecord::k1Mean, 0.530201, false},
         {"k2Amp", &ElementsRecord::k2Amp, 0.102818, false},
         {"k2Mean", &ElementsRecord::k2Mean, 0.114935, false},
         {"invRa", &ElementsRecord::invRa, 1.220135, false},
         {"invQa", &ElementsRecord::invQa, 0.946609, false},
     }},
    {2415020.0,
     2415020.0,
     {
         {"N", &ElementsRecord::N, 259.183276, true},
         {"nu", &ElementsRecord::nu, -13.020387, true},
         {"xi", &ElementsRecord::xi, 348.027489, true},
     }},
    {2451545.0,
     2451545.0,
     {
         {"I", &ElementsRecord::I, 20.889662, true},
         {"nu", &ElementsRecord::nu, 11.883476, true},
         {"xi", &ElementsRecord::xi, 11.013661, true},
         {"QU", &ElementsRecord::QU, 15.518596, true},
         {"R", &ElementsRecord::R, 5.771173, true},
     }},
};

TEST(DeriveLunarQuantities, ReferenceCases) {
  for (const auto& c : kReferenceCases) {
    const ElementsRecord e = derivedFor(c.startJd, c.middleJd);
    for (const auto& x : c.expected) {
      // x.field binds before .*, so this reads the member of e that the row names. The tolerance
      // below is half a unit of the sixth decimal, 5e-7, with a little room for rounding.
      const double got = e.*x.field * (x.inDegrees ? kDeg : 1.0);
      // The published values are rounded to six decimals.
      EXPECT_NEAR(got, x.value, 5.5e-7) << x.name << " at " << c.startJd;
    }
  }
}

TEST(DeriveLunarQuantities, PerigeeCarriedToTheMiddleInstant) {
  const ElementsRecord e = derivedFor(2451544.5, 2451727.0);
  EXPECT_NEAR(perigeeArgument(e, {.startJd = 2451544.5, .middleJd = 2451727.0}) * kDeg, 91.937415,
              5.5e-7);
  const ElementsRecord x = derivedFor(2451545.0, 2451545.0);
  // With start and middle equal there is no interval for the perigee to move over, so the result
  // must be exactly p - xi, with no tolerance.
  EXPECT_EQ(perigeeArgument(x, CaseInstants::at(2451545.0)), x.p - x.xi);
}

TEST(DeriveLunarQuantities, XiOneTurnHighWhenNodeMinusXiIsPastAQuarterTurn) {
  // At JD 2415020 the arctangent gives N - xi = -88.844213 degrees, leaving xi at
  // 348.027489 rather than -11.972511.
  const ElementsRecord e = derivedFor(2415020.0, 2415020.0);
  // N is 259.183276 and xi, taken near zero, is -11.972511, so their true difference is
  // 271.155787. The arctangent gives that less a turn, -88.844213, and xi = N - (N - xi) then
  // comes out 360 degrees high.
  EXPECT_NEAR((e.N - e.xi) * kDeg, -88.844213, 5.5e-7);
  EXPECT_NEAR(e.xi * kDeg - 360, -11.972511, 5.5e-7);

  // The jump lies between the nodes 255 and 260, so the grid point 257.5 is deliberately left
  // without a bound.
  for (double n = 0; n < 360; n += 2.5) {
    const double xi = testing_support::elementsForNode(n).xi * kDeg;
    if (n <= 255) {
      EXPECT_GT(xi, -13) << n;
      EXPECT_LT(xi, 13) << n;
    } else if (n >= 260) {
      EXPECT_GT(xi, 347) << n;
      EXPECT_LE(xi, 360) << n;
    }
  }
}

// The lunar orbit's pole in equatorial coordinates, and from it I, nu and xi, by vector
// geometry: an independent construction of the orbit-equator intersection.
std::array<double, 3> orbitGeometry(double N, double w, double i) {
  auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                 a[0] * b[1] - a[1] * b[0]};
  };
  auto dot = [](std::array<double, 3> a, std::array<double, 3> b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  // Turns ecliptic coordinates into equatorial ones by a rotation through the obliquity w about
  // the x axis, the equinox direction that both systems share.
  auto toEquator = [w](std::array<double, 3> v) {
    return std::array<double, 3>{v[0], v[1] * std::cos(w) - v[2] * std::sin(w),
                                 v[1] * std::sin(w) + v[2] * std::cos(w)};
  };
  const auto pole = toEquator({std::sin(i) * std::sin(N), -std::sin(i) * std::cos(N), std::cos(i)});
  const auto eclipticNode = toEquator({std::cos(N), std::sin(N), 0});
  // The cross product of the equator's pole and the orbit's pole lies in both planes, pointing to
  // the ascending node on the equator. Its length is sin I, so the orbit must not lie in the
  // equator. For N = 0 it is (sin(w + i), 0, 0), which gives nu = 0 and I = w + i.
  const auto equatorNode = cross({0, 0, 1}, pole);
  const double I = std::acos(pole[2]);
  const double nu = std::atan2(equatorNode[1], equatorNode[0]);
  // The signed angle from the equator node to the ecliptic node, measured about the orbit's pole.
  // It lies within half a turn of zero, so the xi returned may differ from the record's by a whole
  // turn.
  const double nodeLessXi = std::atan2(
      dot(cross(equatorNode, eclipticNode), pole) / std::sqrt(dot(equatorNode, equatorNode)),
      dot(equatorNode, eclipticNode) / std::sqrt(dot(equatorNode, equatorNode)));
  return {I, nu, N - nodeLessXi};
}

TEST(DeriveLunarQuantities, AgreesWithVectorGeometry) {
  for (double n = 0; n < 360; n += 7.5) {
    const ElementsRecord e = testing_support::elementsForNode(n);
    const auto [I, nu, xi] = orbitGeometry(e.N, e.w, e.i);
    EXPECT_NEAR(e.I, I, 1e-12) << n;
    EXPECT_NEAR(e.nu, nu, 1e-12) << n;
    // Compared as a gap between angles, since the two constructions may put xi on different turns.
    EXPECT_NEAR(angleGap(e.xi, xi), 0, 1e-12) << n;
    EXPECT_NEAR(e.sinI, std::sin(I), 1e-12) << n;
  }
}

// With the node at the equinox the orbit's tilt adds to the obliquity, and half a turn on it
// subtracts; in both places the two nodes coincide, so nu and xi vanish.
TEST(DeriveLunarQuantities, NodeAtEquinoxAndOpposite) {
  const ElementsRecord up = testing_support::elementsForNode(0);
  EXPECT_NEAR(up.I, up.w + up.i, 1e-12);
  for (double v : {up.nu, up.xi, up.nuPrime, up.nuDoublePrime}) EXPECT_NEAR(v, 0, 1e-15);
  const ElementsRecord down = testing_support::elementsForNode(180);
  EXPECT_NEAR(down.I, down.w - down.i, 1e-12);
  EXPECT_NEAR(down.nu, 0, 1e-14);
  EXPECT_NEAR(angleGap(down.xi, 0), 0, 1e-14);
}

TEST(DeriveLunarQuantities, RangesOverTheNodeCycle) {
  for (double n = 0; n < 360; n += 2.5) {
    const ElementsRecord e = testing_support::elementsForNode(n);
    // The bounds are reached at nodes 180 and 0, so rounding needs the small slack.
    EXPECT_GE(e.I, e.w - e.i - 1e-12) << n;
    EXPECT_LE(e.I, e.w + e.i + 1e-12) << n;
    EXPECT_LT(std::fabs(e.nu), 0.23) << n;
    EXPECT_LT(std::fabs(e.nuPrime), tide::trig::kPi / 2) << n;
    EXPECT_LT(std::fabs(e.nuDoublePrime), tide::trig::kPi / 4) << n;
    EXPECT_LT(std::fabs(e.QU), tide::trig::kPi / 2) << n;
    EXPECT_LT(std::fabs(e.R), tide::trig::kPi / 2) << n;
    EXPECT_GT(e.invRa, 0) << n;
    EXPECT_GT(e.invQa, 0) << n;
  }
}

// The order matters: the names and the indices 9 and 11 in the next test refer to these positions.
std::array<double, 14> outputs(const ElementsRecord& e) {
  return {e.I,    e.nu,    e.xi,     e.nuPrime, e.nuDoublePrime, e.QU,    e.R,
          e.sinI, e.k1Amp, e.k1Mean, e.k2Amp,   e.k2Mean,        e.invRa, e.invQa};
}

TEST(DeriveLunarQuantities, RepeatableAndNodeDependent) {
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), {.startJd = 2451544.5, .middleJd = 2451727.0});
  e = deriveLunarQuantities(e, {.startJd = 2451544.5, .middleJd = 2451727.0});
  const auto first = outputs(e);
  // Deriving again from a completed record must change nothing, to the last bit, so no derived
  // field may feed back into its own result.
  e = deriveLunarQuantities(e, {.startJd = 2451544.5, .middleJd = 2451727.0});
  EXPECT_EQ(outputs(e), first);

  // Only N moves; the other mean elements stay as they were, so each change in the outputs comes
  // from the node.
  e.N += 20 * kRad;
  e = deriveLunarQuantities(e, {.startJd = 2451544.5, .middleJd = 2451727.0});
  const auto moved = outputs(e);
  const char* names[14] = {"I",    "nu",    "xi",     "nuPrime", "nuDoublePrime", "QU",    "R",
                           "sinI", "k1Amp", "k1Mean", "k2Amp",   "k2Mean",        "invRa", "invQa"};
  for (int k = 0; k < 14; ++k) {
    // Positions 9 and 11 are k1Mean and k2Mean, which do not depend on the node.
    if (k == 9 || k == 11) {
      EXPECT_EQ(moved[k], first[k]) << names[k];
    } else {
      EXPECT_NE(moved[k], first[k]) << names[k];
    }
  }
}

TEST(DeriveLunarQuantities, PerigeeRateMattersOnlyAcrossAnInterval) {
  ElementsRecord a = testing_support::elementsForNode(40);
  a.p = 1.0;
  // b is copied after p is set, so the two records differ in pRate alone.
  ElementsRecord b = a;
  b.pRate = a.pRate + 1e-4;
  a = deriveLunarQuantities(a, CaseInstants::at(2451545.0));
  b = deriveLunarQuantities(b, CaseInstants::at(2451545.0));
  EXPECT_EQ(outputs(a), outputs(b));

  // Over 100 days the differing rates carry the perigee to different places, which reaches R and
  // QU, while nuPrime does not depend on the perigee.
  a = deriveLunarQuantities(a, {.startJd = 2451545.0, .middleJd = 2451645.0});
  b = deriveLunarQuantities(b, {.startJd = 2451545.0, .middleJd = 2451645.0});
  EXPECT_NE(a.R, b.R);
  EXPECT_NE(a.QU, b.QU);
  EXPECT_EQ(a.nuPrime, b.nuPrime);
}

}  // namespace
