/*
 * Gives the numbered standard constituents' factors, identities and numbers by name. Factors come
 * either from the elements at an instant or from the mean elements at an epoch with the node's
 * longitude given separately. For a whole table the names are loaded before the factors are
 * computed; StandardNodeSweep instead keeps one constituent and its epoch elements for repeated
 * nodes.
 */
#include "helixor/core/constituents/standard_constituents.h"

#include <stdexcept>

#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/astro/mean_elements.h"

namespace tide {

namespace {

// Constituent k, counted from 1 in the table, lands at index k - 1 of the result.
StandardFactors factorsOf(const StandardConstituentTable& t) {
  StandardFactors out;
  for (int k = 1; k <= kStandardCount; ++k)
    out[static_cast<size_t>(k - 1)] =
        StandardFactor{.number = k,
                       .name = t.entry[static_cast<size_t>(k)].name,
                       .f = t.entry[static_cast<size_t>(k)].f,
                       .u = standardUDegrees(t.entry[static_cast<size_t>(k)].u)};
  return out;
}

ElementsRecord meanElementsAt(double epochJd) {
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), CaseInstants::at(epochJd));
  return e;
}

// Loaded once, on first use, and shared by the lookups below, which need names but no factors.
const StandardConstituentTable& names() {
  static const StandardConstituentTable table = [] {
    StandardConstituentTable t;
    loadStandardNames(t);
    return t;
  }();
  return table;
}

}  // namespace

StandardFactors standardFactorsAt(double jd) {
  const ElementsRecord e = elementsAt(CaseInstants::at(jd));
  StandardConstituentTable t;
  loadStandardNames(t);
  computeStandardFactors(t, e);
  return factorsOf(t);
}

StandardFactors standardFactorsAtNode(double nodeDegrees, double epochJd) {
  ElementsRecord e = meanElementsAt(epochJd);
  StandardConstituentTable t;
  loadStandardNames(t);
  computeStandardFactorsAtNode(t, e, nodeDegrees, epochJd);
  return factorsOf(t);
}

StandardIdentity standardIdentity(int number) {
  const StandardMultipliers k = standardMultipliers(number);
  // Rates do not depend on the number, so they are computed on the first call and kept.
  static const ArgumentRates rates = argumentRatesJ2000();
  return StandardIdentity{.number = number,
                          .name = names().entry[static_cast<size_t>(number)].name,
                          .k = k,
                          .speed = constituentSpeed(k, rates),
                          .doodson = doodsonNumberText(k).value_or("")};
}

// Compares without regard to ASCII case, so "m2" matches "M2"; returns 0, which is no
// constituent's number, when nothing matches.
int standardNumberOf(const std::string& name) {
  auto upper = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  };
  const std::string wanted = upper(name);
  for (int k = 1; k <= kStandardCount; ++k)
    if (upper(names().entry[static_cast<size_t>(k)].name) == wanted) return k;
  return 0;
}

namespace {
int checkedNumber(int number) {
  if (number < 1 || number > kStandardCount)
    throw std::invalid_argument("a standard constituent's number runs from 1 to 37");
  return number;
}
}  // namespace

// sweep_ is built from epoch_, and members initialise in the order of their declaration, so epoch_
// must stay declared ahead of sweep_.
StandardNodeSweep::StandardNodeSweep(int number, double epochJd)
    : number_(checkedNumber(number)),
      epoch_(meanElementsAt(epochJd)),
      sweep_(number, epoch_, epochJd) {}

StandardFactor StandardNodeSweep::at(double nodeDegrees) const {
  // Works on a copy, so the stored epoch elements are the same for every call.
  ElementsRecord e = epoch_;
  const NodeFactor v = sweep_.at(e, nodeDegrees);
  return StandardFactor{.number = number_,
                        .name = names().entry[static_cast<size_t>(number_)].name,
                        .f = v.f,
                        .u = standardUDegrees(v.u)};
}

}  // namespace tide
