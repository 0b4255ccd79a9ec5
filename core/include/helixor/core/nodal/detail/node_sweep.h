// The node sweep of one standard constituent as the explorer's plot runs it, step by step
// on an elements record of the caller's, and the terms it keeps: the fast path under
// StandardNodeSweep (standard_constituents.h), which is the interface to use. Internal to
// the core and the programs' plot; not part of the library's interface.
#pragma once

#include <cstddef>

#include "helixor/core/astro/detail/lunar_terms.h"
#include "helixor/core/astro/elements.h"

namespace tide {

// f and u of one standard constituent (u in radians, reduced to [0, 2pi)).
struct NodeFactor {
  double f = 0;
  double u = 0;
};

// Terms of the node factors that depend on w and i alone (dimensionless), with the two
// products M2's and O1's factors divide by: m2Mean = cos(i/2) cos(w/2), whose 4th power
// (taken with the ratio) is M2's mean cos^4(w/2) cos^4(i/2), and o1Mean = cos^2(i/2)
// cos(w/2), whose square is the cos^2(w/2) cos^4(i/2) of O1's mean.
struct FixedFactorTerms {
  double cosHalfSmallI, cosHalfW, sinHalfW, sinW, sinSmallI, sin2W;
  double m2Mean = 0, o1Mean = 0;
};
FixedFactorTerms fixedFactorTerms(const ElementsRecord& e);

// The node sweep of constituent k alone (1 to 37), as the explorer's plot makes it: the
// terms of w and i are taken once from the elements given here, and each step derives
// only the lunar quantities k's formulas read: of I, nu and xi only those k reads (none
// at all for the solar constituents, whose f and u do not depend on the node), and the
// K1, K2, L2 or M1 terms where k uses them; cos(I / 2), where both the perigee terms and
// k's factor read it, is computed once.
class NodeSweep {
 public:
  NodeSweep(int k, const ElementsRecord& e, double epochJd);
  // Sets e.N from nodeDegrees as computeStandardFactorsAtNode does; e must hold the same w
  // and i as at construction. f and u are bit for bit those computeStandardFactorsAtNode
  // puts into entry k; quantities of e that k does not read are left as they were.
  NodeFactor at(ElementsRecord& e, double nodeDegrees) const;

  // The step of each constituent, made from its row of the table (nodeprcs.cpp).
  using Step = NodeFactor (*)(const NodeSweep& sweep, ElementsRecord& e, double nodeDegrees);
  template <size_t Row>
  static NodeFactor stepOf(const NodeSweep& sweep, ElementsRecord& e, double nodeDegrees);

 private:
  Step step_;
  double perigeeCarry_;  // the perigee's motion to the instant, radians
  OrbitPlaneTerms plane_;
  FixedFactorTerms fixed_;
  double k1Mean_, k2Mean_;  // the K1 and K2 means of w and i
};

// One step of a sweep of its own: NodeSweep(k, e, epochJd).at(e, nodeDegrees).
NodeFactor standardFactorAtNode(int k, ElementsRecord& e, double nodeDegrees, double epochJd);

}  // namespace tide
