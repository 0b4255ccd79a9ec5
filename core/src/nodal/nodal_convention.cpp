/*
 * Finds the formula that corrects each constituent of a model and expresses it as terms, pairs of
 * a formula number and a coefficient. A constituent's name is tried among the series formulas,
 * then the standard ones, then the rules listed here; a compound that none of them covers is put
 * together from the rules of its components. The source in the result tells which case held, and
 * withoutFormulaRule uses it to collect the names left without one.
 */
#include "helixor/core/nodal/nodal_convention.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/formula_factors.h"

namespace tide {

namespace {

// A rule of a constituent the standard formulas lack: its terms over standard
// constituents (at most three; none for f = 1, u = 0) and the words it is given in.
struct NamedRule {
  std::string_view name;  // the data files' name
  std::string_view text;
  // Unfilled places have an empty name, which mainRule skips, so {} stands for no terms at all.
  std::array<std::pair<std::string_view, double>, 3> terms;
};

// By the IHO list's code of the row of the same Doodson number, or the published tables'
// where they differ (the second column says whose).
constexpr NamedRule kRules[] = {
    {"MSM",
     "as MM (published tables; the IHO list's MSm, its MNum = M2 - NU2 by code x)",
     {{{"MM", 1}}}},
    {"MTM", "as MM (IHO code a, the list's Mfm)", {{{"MM", 1}}}},
    {"MSQM", "as MSF (IHO code b, the list's MSqm)", {{{"MSF", 1}}}},
    {"SIG1", "as O1 (IHO code o)", {{{"O1", 1}}}},
    {"CHI1", "as J1 (IHO code j)", {{{"J1", 1}}}},
    {"THE1", "as J1 (IHO code j)", {{{"J1", 1}}}},
    {"PHI1", "u = 0, f = 1 (published tables; the IHO list's code j)", {}},
    {"PI1", "u = 0, f = 1 (IHO code z)", {}},
    {"PSI1", "u = 0, f = 1 (IHO code z)", {}},
    {"SO1", "as J1 (published tables; the IHO list's S2 - O1 by code x)", {{{"J1", 1}}}},
    {"MP1", "as J1 (published tables; the IHO list's code m, as M2)", {{{"J1", 1}}}},
    {"EPS2", "as M2 (IHO code m)", {{{"M2", 1}}}},
    {"MKS2", "M2 + K2 - S2 (IHO code x)", {{{"M2", 1}, {"K2", 1}}}},
    {"MA2", "u = 0, f = 1 (IHO code f)", {}},
    {"MB2", "u = 0, f = 1 (IHO code f)", {}},
};

const NamedRule* namedRule(std::string_view name) {
  for (const NamedRule& r : kRules)
    if (r.name == name) return &r;
  return nullptr;
}

// Adds c times the terms of `from` to `to`, one pair per standard constituent.
void addTerms(std::vector<std::pair<int, double>>& to,
              const std::vector<std::pair<int, double>>& from, double c) {
  for (const std::pair<int, double>& term : from) {
    const int number = term.first;
    auto at =
        std::find_if(to.begin(), to.end(), [number](const auto& t) { return t.first == number; });
    // Equal numbers are merged: a term of 1 already in `to` and 1 in `from` with c = 2 give 1 + 2
    // = 3.
    if (at == to.end())
      to.emplace_back(number, c * term.second);
    else
      at->second += c * term.second;
  }
  // Terms that cancel to exactly 0 are dropped, so a compound can end with no terms and still have
  // its rule.
  to.erase(std::remove_if(to.begin(), to.end(), [](const auto& t) { return t.second == 0; }),
           to.end());
}

FormulaRule mainRule(const std::string& name) {
  FormulaRule r;
  // The series come first, so a name known to both kinds takes its series. Their numbers lie above
  // kStandardCount, which lets one term list hold both.
  if (int k = seriesFormulaOf(name); k != 0) {
    r.source = FormulaSource::rule;
    r.text = seriesFormulaText(k);
    r.terms.emplace_back(k, 1.0);
    return r;
  }
  if (int n = standardNumberOf(name); n != 0) {
    r.source = FormulaSource::standard;
    r.terms.emplace_back(n, 1.0);
    return r;
  }
  if (const NamedRule* rule = namedRule(name)) {
    r.text = rule->text;
    for (const auto& [standard, c] : rule->terms)
      if (!standard.empty()) r.terms.emplace_back(standardNumberOf(std::string(standard)), c);
    // No terms here is a definite answer, f = 1 and u = 0, and must stay distinct from having no
    // rule.
    r.source = r.terms.empty() ? FormulaSource::noCorrection : FormulaSource::rule;
    return r;
  }
  return r;
}

}  // namespace

FormulaRule formulaRule(const ConstituentModel& model, size_t i) {
  const ConstituentIdentity id = model.identity(i);
  FormulaRule own = mainRule(id.name);
  // A rule under the compound's own name wins over one built from its components.
  if (own.source != FormulaSource::none || !id.compound) return own;
  FormulaRule r;
  r.source = FormulaSource::compound;
  // Compounds follow the mains in the model's numbering: with 45 mains, index 47 is compounds[2].
  for (const CompoundComponent& part : model.compounds[i - model.mains.size()].components) {
    const FormulaRule p = mainRule(model.identity(static_cast<size_t>(part.main)).name);
    // One component without a rule leaves the whole compound without one. The loop still goes on,
    // so the terms then cover just the other components and the source must be checked before they
    // are used.
    if (p.source == FormulaSource::none) r.source = FormulaSource::none;
    addTerms(r.terms, p.terms, part.coefficient);
  }
  return r;
}

std::vector<std::pair<int, double>> formulaTerms(const ConstituentModel& model, size_t i) {
  return formulaRule(model, i).terms;
}

std::vector<std::string> withoutFormulaRule(const ConstituentModel& model,
                                            const std::vector<size_t>& indices) {
  std::vector<std::string> names;
  for (size_t i : indices) {
    if (formulaRule(model, i).source != FormulaSource::none) continue;
    const std::string name = model.identity(i).name;
    // Names keep the order of their first appearance, and a repeated one is listed once.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

}  // namespace tide
