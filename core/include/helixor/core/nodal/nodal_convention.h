// The terms of the standard formulas behind f and u of each constituent under the formulas
// convention: one rule for prediction and analysis, so that constants analysed under it
// predict their record back under the same one. A standard constituent takes its own
// formula, a constituent the IHO standard list gives a rule (its nodal-correction code) takes
// that rule, and a compound the combination of its components' (the list's Annex B).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/nodal.h"

namespace tide {

// Where a constituent's f and u under Nodal::formulas come from.
enum class FormulaSource {
  standard,      // its own formula, one of the 37 standard constituents (nodeprcs.h)
  rule,          // a rule of the IHO standard list, or of the published yearly tables
  compound,      // its components' formulas combined (IHO list, Annex B)
  noCorrection,  // f = 1, u = 0 by rule (the IHO list's codes z and f: solar and the like)
  none,          // no rule known: f = 1, u = 0, and the outputs name the constituent
};

// A constituent's rule under Nodal::formulas.
struct FormulaRule {
  FormulaSource source = FormulaSource::none;
  // The rule in words, e.g. "as O1 (IHO code o)", "S2 - O1 (IHO code x)"; empty for the
  // standard constituents and compounds.
  std::string text;
  // Pairs of a formula's number (1 to 37 the standard constituents', 38 to kFormulaCount
  // the series of formula_factors.h) and its coefficient c: f is the product of f^|c| and
  // u the sum of c u (Annex B: f always by multiplication). Empty for f = 1, u = 0.
  std::vector<std::pair<int, double>> terms;
};

// The rule of constituent i of the model (its data file's name decides). The rules beyond
// the standard formulas, by name (IHO TWCWG Standard List of Tidal Constituents, 2017:
// codes a = as Mm, b = as MSf, j = as J1, k = as K1, m = as M2, o = as O1, d = as KQ1
// (the suite's OO1), x = from the name by Annex B, z and f = no correction), and where the
// national service's yearly tables take another, theirs (identified from their node
// factors and V0 + u of 1700-2100): MSM as Mm, SO1 and MP1 as J1, PHI1 none, and M1,
// TAU1, UPS1, BET1, H1, H2, ETA2 and KJ2 by the series fitted to those tables
// (formula_factors.h; GAM2's the IHO list's Annex A). Data files' MSM is the list's MSm
// (MNum), MTM its Mfm, MSQM its MSqm. The 37 standard formulas of the PC programs are not
// changed: M1's there stays the standard formula.
FormulaRule formulaRule(const ConstituentModel& model, size_t i);

// The terms of formulaRule(model, i): pairs of a formula's number (1 to kFormulaCount)
// and its coefficient. Empty for a constituent with f = 1, u = 0.
std::vector<std::pair<int, double>> formulaTerms(const ConstituentModel& model, size_t i);

// The constituents among `indices` (of the model) that have no rule under the formulas
// (FormulaSource::none, or a compound with such a component): their data files' names, in
// the order given, each once.
std::vector<std::string> withoutFormulaRule(const ConstituentModel& model,
                                            const std::vector<size_t>& indices);

}  // namespace tide
