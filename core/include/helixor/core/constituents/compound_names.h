// Compound constituents formed from their names: the letters, multipliers, brackets and
// species number of a name such as 2MS6, MSN2, 2MK3 or 2(MN)K6 read as a signed combination
// of main constituents, as the IHO standard list's rules for compound names fix it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"

namespace tide {

// One component of a compound: its coefficient (signed) and the name of the main
// constituent in the data files ("M2", "K1", "NU2", "LDA2", ...).
struct CompoundTerm {
  int coefficient = 0;
  std::string component;
};

// A name read as a combination, or the reason it cannot be.
struct CompoundFormula {
  std::string name;                 // the name as normalised: capitals, Greek spelled out
  std::vector<CompoundTerm> terms;  // in the name's order; empty when refused
  int species = 0;                  // the name's trailing number
  DoodsonMultipliers k{};           // the combination of the components' multipliers
  std::string refusal;              // why the name forms no compound; empty when it does

  bool formed() const { return refusal.empty(); }
  // "2 M2 + S2", "M2 + S2 - N2", "2 M2 - K1".
  std::string text() const;
};

// Reads a compound name. The letters M S N K O P Q L J T R and the Greek NU, MU and LAMBDA
// stand for M2 S2 N2 K1|K2 O1 P1 Q1 L2 J1 T2 R2 NU2 MU2 LDA2; a number before a letter or
// a bracket multiplies it; the trailing number is the species. Starting with every sign
// positive, signs are changed progressively from the right (the last item, then the last
// two, ...; inside a bracket the same, each change counting as one) until the components'
// species, with those signs, add up to the name's; of the fewest changes that do, the
// reading must be unique (K may be K1 or K2; S is S2, or S1 where no reading with S2
// exists: MS1 = M2 - S1). A name of one letter without a multiplier is that letter's
// overtide, of the largest component species that divides the number: M4 = 2 M2,
// N6 = 3 N2, K4 = 2 K2, K3 = 3 K1, S3 = 3 S1.
// 3KM5 is K1 + K2 + M2, as published yearly tables form it (not 3 K1 + M2).
// Refused, with the reason: a name without a species number (the long-period names), an
// unknown letter (A and B name no constituent: MA2, MB2, NA2, MA4 are annual sidelines),
// a name whose signs cannot give its species (3N2, M3), an ambiguous one,
// and M(SK)2 and M(KS)2 (the list's other names of alpha2 and beta2, 254.556 and
// 256.554, not the combinations their letters make).
CompoundFormula readCompoundName(std::string_view name);

// Given a model whose main constituents include the formula's components (by their
// unpadded names), returns the compound record with the formula's name and components.
// Throws std::invalid_argument when the formula was refused or a component is missing.
CompoundConstituentRecord compoundRecord(const ConstituentModel& model,
                                         const CompoundFormula& formula);

}  // namespace tide
