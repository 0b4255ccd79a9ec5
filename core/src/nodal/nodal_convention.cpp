#include "helixor/core/nodal/nodal_convention.h"

#include "helixor/core/constituents/standard_constituents.h"

namespace tide {

std::vector<std::pair<int, double>> formulaTerms(const ConstituentModel& model, size_t i) {
  std::vector<std::pair<int, double>> terms;
  const ConstituentIdentity id = model.identity(i);
  if (int n = standardNumberOf(id.name); n != 0) {
    terms.emplace_back(n, 1.0);
  } else if (id.compound) {
    for (const CompoundComponent& part : model.compounds[i - model.mains.size()].components)
      terms.emplace_back(standardNumberOf(model.identity(static_cast<size_t>(part.main)).name),
                         part.coefficient);
  }
  return terms;
}

}  // namespace tide
