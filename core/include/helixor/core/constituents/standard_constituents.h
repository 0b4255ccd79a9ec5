// The node factors f and nodal corrections u of the 37 standard constituents by their
// closed formulas (see nodeprcs.h for the formulas and their sources), one call per job: at
// an instant, at a longitude of the lunar node with the other elements of an epoch, and over
// a sweep of node longitudes; and each one's identity (Doodson multipliers, speed, Doodson
// number). Angles in degrees: u in [0, 360), as the formulas' arguments
// reduced to one turn; node longitudes in degrees; instants as Julian days (UT).
//
//   for (const tide::StandardFactor& c : tide::standardFactorsAt(2451545.0))
//     std::printf("%s f=%.4f u=%.2f\n", c.name.c_str(), c.f, c.u);
#pragma once

#include <array>
#include <string>

#include "helixor/core/astro/elements.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/detail/node_sweep.h"
#include "helixor/core/nodal/nodeprcs.h"

namespace tide {

// The epoch 2000.0 (2000 January 1, 12 h: Julian day 2451545.0) at which the node sweep
// holds every element but the node longitude.
inline constexpr double kEpoch2000 = 2451545.0;

struct StandardFactor {
  int number = 0;    // 1 to 37, the order of the explorer's menu
  std::string name;  // "M2", "S2", "N2", "K1", ...
  double f = 1;      // node factor
  double u = 0;      // nodal correction, degrees in [0, 360)
};
using StandardFactors = std::array<StandardFactor, kStandardCount>;

// The 37 standard constituents with every element (mean elements and lunar-orbit
// quantities) taken at the instant jd.
StandardFactors standardFactorsAt(double jd);

// The 37 at the node longitude nodeDegrees, every other element at epochJd (start and
// middle instant both): the explorer's node sweep, one step. The longitude is reduced to
// one turn; beyond kMaxNodeDegrees (1e9 degrees, helixor/core/astro/degrees.h) it is refused
// with std::domain_error, here and in StandardNodeSweep::at.
StandardFactors standardFactorsAtNode(double nodeDegrees, double epochJd = kEpoch2000);

// What the multipliers of a standard constituent fix, as ConstituentIdentity gives it for
// a data file's constituent (constituent_model.h): the same values for the same name.
struct StandardIdentity {
  int number = 0;
  std::string name;
  DoodsonMultipliers k{};  // tau, s, h, p, N', p1 (standardMultipliers)
  double speed = 0;        // degrees per mean solar hour: constituentSpeed(k, argumentRatesJ2000())
  std::string doodson;     // doodsonNumberText(k), or empty where it has no such form (S6)
};

// The identity of standard constituent number (1 to 37; std::invalid_argument otherwise).
StandardIdentity standardIdentity(int number);

// The number (1 to 37) of the standard constituent of that name (as standardFactorsAt
// spells it, letter case ignored), or 0 when none has it.
int standardNumberOf(const std::string& name);

// The node sweep of one standard constituent, as the explorer plots it: the terms of the
// epoch's w and i once, then at each node longitude only what that constituent's formulas
// read. Each value is bit for bit the one standardFactorsAtNode gives. Nothing it is given
// is changed; a sweep may be used from several threads at once.
class StandardNodeSweep {
 public:
  // number: 1 to 37 (std::invalid_argument otherwise).
  explicit StandardNodeSweep(int number, double epochJd = kEpoch2000);
  // f and u (degrees in [0, 360)) at the node longitude nodeDegrees.
  StandardFactor at(double nodeDegrees) const;

 private:
  int number_;
  ElementsRecord epoch_;
  NodeSweep sweep_;
};

}  // namespace tide
