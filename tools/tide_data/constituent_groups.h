// The rules that turn the catalogue into main-constituent records: a constituent's group is
// every term with its multipliers of tau, s and h; the term with its Doodson number is the
// main term, the others become satellites (ratio, phase, latitude mark) or are left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tide_data/catalogue.h"
#include "tools/tide_data/wanted_list.h"

// Terms with a smaller |Hs1| (metres) are left out of every group.
inline constexpr double kAmplitudeCutOff = 5e-5;

enum class LatitudeMark { none, r1, r2 };

struct Satellite {
  CatalogueTerm term;
  int dp = 0, dN = 0, dp1 = 0;  // changes of the p, N' and p1 multipliers
  int quarterTurns = 0;         // phase correction, 0 to 3 quarter turns
  double ratio = 0;             // positive; times R1 or R2 when marked
  LatitudeMark mark = LatitudeMark::none;
};

enum class LeftOutReason {
  belowCutOff,        // |Hs1| under kAmplitudeCutOff
  longPeriodDegree3,  // degree 3 in a long-period group: no latitude mark expresses it
  noMainTerm,         // the constituent has no term of its own (radiational)
  conventional,       // the constituent is its Doodson number's argument alone
};

struct LeftOutTerm {
  CatalogueTerm term;
  LeftOutReason reason;
};

struct MainConstituent {
  std::string name;
  Multipliers k{};                        // of the Doodson number
  int quarterTurns = 0;                   // phase offset of the main line, 0 to 3 quarter turns
  std::optional<CatalogueTerm> mainTerm;  // absent for a radiational or conventional one
  bool conventional = false;
  std::vector<Satellite> satellites;  // unmarked first, each kind by falling ratio
  std::vector<LeftOutTerm> leftOut;
};

// The main-constituent record of one wanted constituent. A conventional one is the argument
// of its Doodson number with phase 0 and no satellites (f = 1, u = 0), whatever terms the
// catalogue has in its group; they are all left out. Throws std::runtime_error when the
// Doodson number has no term (or has one though marked radiational) or a term of the group
// falls outside the rules.
MainConstituent deriveMainConstituent(const WantedMain& wanted,
                                      const std::vector<CatalogueTerm>& catalogue);

// Degree-3 to degree-2 ratio that a satellite marked R1 (order 1) or R2 (order 2) carries
// per unit of |Hs1| ratio: the program's R1 or R2 times it is the ratio of the two fully
// normalised latitude functions in their classical orientation.
double markedRatioScale(int order);
