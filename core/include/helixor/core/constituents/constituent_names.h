// The names a constituent goes by: the IHO standard list's names, the usual spellings of
// station files and analysis programs and the Greek letters spelled out or written as
// letters, each mapped to the name the shipped data files give the constituent.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tide {

// One spelling and the data file's name it stands for (both in capitals).
struct ConstituentAlias {
  std::string_view spelling;
  std::string_view name;
};

// The whole table: every name of the shipped TIDE3X.DAT and TIDE3Y.DAT as itself, and
// every other spelling after them.
std::span<const ConstituentAlias> constituentAliases();

// Given a constituent's name as a user or a station file writes it, returns the name the
// shipped data files give that constituent ("M2", "LDA2", "H2"). Letter case does not
// matter, blanks around the name are dropped, and a Greek letter written as one (UTF-8,
// small or capital) reads as its name spelled out: "lambda2", "LAM2", "λ2" and "LDA2" all
// give "LDA2", "M(KS)2" and "beta2" give "H2", "alpha2" gives "H1", "Mfm" gives "MTM"
// (NO1 is the library's compound N2 - O1, not M1). A spelling is in the table only where it names
// the data file's term (the same Doodson number); a constituent the shipped files lack, or any
// other text, gives no value: a caller reading its own data files may then look the name up there
// as it is written.
std::optional<std::string> canonicalConstituentName(std::string_view name);

// The name as the table compares it: blanks around it dropped, in capitals, a Greek letter
// (UTF-8) spelled out ("λ2" gives "LAMBDA2", "Mν4" gives "MNU4"); no value for a byte that
// is neither printable ASCII nor part of a Greek letter, or for an empty name.
std::optional<std::string> normalisedConstituentName(std::string_view name);

}  // namespace tide
