#include "helixor/core/constituents/constituent_names.h"

#include <array>

namespace tide {

namespace {

constexpr ConstituentAlias kAliases[] = {
    // The shipped data files' own names.
    {"SA", "SA"},
    {"SSA", "SSA"},
    {"MSM", "MSM"},
    {"MM", "MM"},
    {"MSF", "MSF"},
    {"MF", "MF"},
    {"MTM", "MTM"},
    {"2Q1", "2Q1"},
    {"SIG1", "SIG1"},
    {"Q1", "Q1"},
    {"RHO1", "RHO1"},
    {"O1", "O1"},
    {"TAU1", "TAU1"},
    {"BET1", "BET1"},
    {"M1", "M1"},
    {"CHI1", "CHI1"},
    {"PI1", "PI1"},
    {"P1", "P1"},
    {"S1", "S1"},
    {"K1", "K1"},
    {"PSI1", "PSI1"},
    {"PHI1", "PHI1"},
    {"THE1", "THE1"},
    {"J1", "J1"},
    {"SO1", "SO1"},
    {"OO1", "OO1"},
    {"UPS1", "UPS1"},
    {"EPS2", "EPS2"},
    {"2N2", "2N2"},
    {"MU2", "MU2"},
    {"N2", "N2"},
    {"NU2", "NU2"},
    {"GAM2", "GAM2"},
    {"H1", "H1"},
    {"M2", "M2"},
    {"H2", "H2"},
    {"MKS2", "MKS2"},
    {"LDA2", "LDA2"},
    {"L2", "L2"},
    {"T2", "T2"},
    {"S2", "S2"},
    {"R2", "R2"},
    {"K2", "K2"},
    {"ETA2", "ETA2"},
    {"M3", "M3"},
    {"2SM2", "2SM2"},
    {"MNS2", "MNS2"},
    {"MSN2", "MSN2"},
    {"MO3", "MO3"},
    {"2MK3", "2MK3"},
    {"MK3", "MK3"},
    {"SO3", "SO3"},
    {"SK3", "SK3"},
    {"MN4", "MN4"},
    {"M4", "M4"},
    {"SN4", "SN4"},
    {"MS4", "MS4"},
    {"MK4", "MK4"},
    {"S4", "S4"},
    {"SK4", "SK4"},
    {"2MK5", "2MK5"},
    {"2SK5", "2SK5"},
    {"2MN6", "2MN6"},
    {"M6", "M6"},
    {"MSN6", "MSN6"},
    {"2MS6", "2MS6"},
    {"2MK6", "2MK6"},
    {"2SM6", "2SM6"},
    {"MSK6", "MSK6"},
    {"S6", "S6"},
    {"3MK7", "3MK7"},
    {"M8", "M8"},
    {"3MS8", "3MS8"},
    // Other spellings of the same terms: the IHO list's names (085.455 is its Mfm, 254.556
    // its alpha2 and, by its Doodson number, M(SK)2, 256.554 its M(KS)2, 257.555 also its
    // delta2), the Greek names spelled out and their usual abbreviations. NO1 is no other
    // name of M1 (155.655) but the compound N2 - O1 of the library, as the published
    // tables take it.
    {"MFM", "MTM"},
    {"MT", "MTM"},
    {"SIGMA1", "SIG1"},
    {"SGM", "SIG1"},
    {"RHO", "RHO1"},
    {"BETA1", "BET1"},
    {"THETA1", "THE1"},
    {"UPSILON1", "UPS1"},
    {"EPSILON2", "EPS2"},
    {"EP2", "EPS2"},
    {"GAMMA2", "GAM2"},
    {"ALPHA2", "H1"},
    {"M(SK)2", "H1"},
    {"BETA2", "H2"},
    {"M(KS)2", "H2"},
    {"DELTA2", "MKS2"},
    {"LAMBDA2", "LDA2"},
    {"LAM2", "LDA2"},
};

// The Greek letters from alpha in the order of their code points; the capitals' gap at
// U+03A2 and the small final sigma (U+03C2) both read as sigma.
constexpr std::array<std::string_view, 25> kGreek = {
    "ALPHA", "BETA",   "GAMMA",   "DELTA", "EPSILON", "ZETA",    "ETA",  "THETA", "IOTA",
    "KAPPA", "LAMBDA", "MU",      "NU",    "XI",      "OMICRON", "PI",   "RHO",   "SIGMA",
    "SIGMA", "TAU",    "UPSILON", "PHI",   "CHI",     "PSI",     "OMEGA"};

// The name in capitals with the Greek letters spelled out; no value for a byte that is
// neither printable ASCII nor part of a Greek letter.
std::optional<std::string> normalised(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b >= 0x21 && b < 0x7f) {
      out += b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : static_cast<char>(b);
      continue;
    }
    if (i + 1 >= name.size()) return std::nullopt;
    const unsigned code = ((b & 0x1fu) << 6) | (static_cast<unsigned char>(name[i + 1]) & 0x3fu);
    if ((b & 0xe0u) != 0xc0u || (static_cast<unsigned char>(name[i + 1]) & 0xc0u) != 0x80u)
      return std::nullopt;
    if (code >= 0x391 && code <= 0x3a9) {
      out += kGreek[code - 0x391];
    } else if (code >= 0x3b1 && code <= 0x3c9) {
      out += kGreek[code - 0x3b1];
    } else {
      return std::nullopt;
    }
    ++i;
  }
  return out;
}

}  // namespace

std::span<const ConstituentAlias> constituentAliases() {
  return kAliases;
}

std::optional<std::string> normalisedConstituentName(std::string_view name) {
  std::optional<std::string> key = normalised(name);
  if (key && key->empty()) return std::nullopt;
  return key;
}

std::optional<std::string> canonicalConstituentName(std::string_view name) {
  const std::optional<std::string> key = normalised(name);
  if (!key || key->empty()) return std::nullopt;
  for (const ConstituentAlias& a : kAliases)
    if (a.spelling == *key) return std::string(a.name);
  return std::nullopt;
}

}  // namespace tide
