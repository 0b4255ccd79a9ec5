// The node sweep of one constituent computes only what that constituent's f and u need,
// and gives the very bits of the full table, for every constituent and node.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "../support/elements_fixture.h"
#include "helixor/core/nodal/detail/node_sweep.h"
#include "helixor/core/nodal/nodeprcs.h"

using namespace tide;

namespace {

constexpr double kEpoch = 2451545.0;

// The derived quantities made NaN: one the reduced path should have derived but did not
// shows up as a NaN in f or u.
ElementsRecord withoutDerivedQuantities(ElementsRecord e) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double* q : {&e.I, &e.nu, &e.xi, &e.nuPrime, &e.nuDoublePrime, &e.QU, &e.R, &e.sinI,
                    &e.k1Amp, &e.k1Mean, &e.k2Amp, &e.k2Mean, &e.invRa, &e.invQa})
    *q = nan;
  return e;
}

uint64_t bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

TEST(StandardFactorAtNode, EveryConstituentMatchesTheFullTableBitForBit) {
  // Nodes all round, reached by repeated addition as the plot reaches them, the quarter
  // points, and 0.01-degree steps where xi turns over (about 258 degrees); the elements of
  // the epoch and a second obliquity and inclination.
  std::vector<double> nodes = {90, 180, 270, 359.99};
  for (double node = 0; node <= 359.995; node += 0.37) nodes.push_back(node);
  for (double node = 255; node <= 261; node += 0.01) nodes.push_back(node);
  for (const auto& [w, i] : {std::pair{23.452294, 5.1453964}, std::pair{23.0, 5.3}}) {
    const ElementsRecord base = testing_support::elementsForNode(0, w, i);
    size_t checked = 0;
    std::vector<StandardConstituentTable> tables(nodes.size());
    std::vector<ElementsRecord> full(nodes.size(), base);
    for (size_t n = 0; n < nodes.size(); ++n)
      computeStandardFactorsAtNode(tables[n], full[n], nodes[n], kEpoch);
    for (int k = 1; k <= 37; ++k) {
      // One sweep object for all the nodes, as the plot uses it, and single steps.
      const NodeSweep sweep(k, base, kEpoch);
      ElementsRecord reduced = withoutDerivedQuantities(base);
      for (size_t n = 0; n < nodes.size(); ++n) {
        const StandardConstituent& expected = tables[n].entry[k];
        const NodeFactor v = sweep.at(reduced, nodes[n]);
        ASSERT_EQ(bits(v.f), bits(expected.f)) << "f of " << k << " at " << nodes[n];
        ASSERT_EQ(bits(v.u), bits(expected.u)) << "u of " << k << " at " << nodes[n];
        ASSERT_EQ(bits(reduced.N), bits(full[n].N));
        ElementsRecord single = withoutDerivedQuantities(base);
        const NodeFactor one = standardFactorAtNode(k, single, nodes[n], kEpoch);
        ASSERT_EQ(bits(one.f), bits(expected.f)) << "f of " << k << " at " << nodes[n];
        ASSERT_EQ(bits(one.u), bits(expected.u)) << "u of " << k << " at " << nodes[n];
        ++checked;
      }
    }
    EXPECT_EQ(checked, nodes.size() * 37);
  }
}

TEST(StandardFactorAtNode, EveryLongitudeOfAPlotMatchesTheFullTableBitForBit) {
  // The 36,000 longitudes of a plot at the 0.01-degree interval, reached by repeated
  // addition as the plot reaches them: f and u, and so the pixel, of every constituent.
  const ElementsRecord base = testing_support::elementsForNode(0, 23.452294, 5.1453964);
  std::vector<NodeSweep> sweeps;
  for (int k = 1; k <= 37; ++k) sweeps.emplace_back(k, base, kEpoch);
  ElementsRecord reduced = withoutDerivedQuantities(base), full = base;
  StandardConstituentTable table;
  size_t longitudes = 0;
  for (double node = 0; node <= 360 - 0.01; node += 0.01, ++longitudes) {
    computeStandardFactorsAtNode(table, full, node, kEpoch);
    for (int k = 1; k <= 37; ++k) {
      const NodeFactor v = sweeps[k - 1].at(reduced, node);
      ASSERT_EQ(bits(v.f), bits(table.entry[k].f)) << "f of " << k << " at " << node;
      ASSERT_EQ(bits(v.u), bits(table.entry[k].u)) << "u of " << k << " at " << node;
    }
  }
  EXPECT_EQ(longitudes, 36000u);
}

}  // namespace

TEST(StandardFactorAtNode, LongitudesAreReducedToOneTurnWithinTheirBound) {
  // Each longitude beside its value within one turn, worked out here: f and u are the
  // same bits, in the full table and in the sweep.
  const std::pair<double, double> turns[] = {
      {1e9, 280}, {-1e9, 80}, {730.25, 10.25}, {-1000, 80}, {1e6 + 0.5, 280.5}};
  const ElementsRecord base = testing_support::elementsForNode(0, 23.452294, 5.1453964);
  for (const auto& [node, within] : turns) {
    StandardConstituentTable far, near;
    ElementsRecord e = base, f = base;
    computeStandardFactorsAtNode(far, e, node, kEpoch);
    computeStandardFactorsAtNode(near, f, within, kEpoch);
    for (int k = 1; k <= 37; ++k) {
      ASSERT_EQ(bits(far.entry[k].f), bits(near.entry[k].f)) << k << " at " << node;
      ASSERT_EQ(bits(far.entry[k].u), bits(near.entry[k].u)) << k << " at " << node;
      ElementsRecord s = base;
      const NodeFactor v = NodeSweep(k, base, kEpoch).at(s, node);
      ASSERT_EQ(bits(v.f), bits(near.entry[k].f)) << k << " at " << node;
      ASSERT_EQ(bits(v.u), bits(near.entry[k].u)) << k << " at " << node;
    }
  }
  // A turn beyond 0 to 360 is converted as it is: the same values to rounding.
  StandardConstituentTable a, b;
  ElementsRecord e = base, f = base;
  computeStandardFactorsAtNode(a, e, 370, kEpoch);
  computeStandardFactorsAtNode(b, f, 10, kEpoch);
  for (int k = 1; k <= 37; ++k) {
    EXPECT_NEAR(a.entry[k].f, b.entry[k].f, 1e-13) << k;
    EXPECT_NEAR(std::remainder(a.entry[k].u - b.entry[k].u, 2 * M_PI), 0, 1e-13) << k;
  }
  // Beyond 1e9 degrees a double holds no useful part of a turn.
  for (double node : {1.0000001e9, -1e17, 1e300, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN()}) {
    StandardConstituentTable t;
    ElementsRecord g = base;
    EXPECT_THROW(computeStandardFactorsAtNode(t, g, node, kEpoch), std::domain_error) << node;
    EXPECT_THROW(NodeSweep(1, base, kEpoch).at(g, node), std::domain_error) << node;
  }
}
