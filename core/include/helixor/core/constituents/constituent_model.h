// The constituents of a pair of data files held as numbers: each main constituent's Doodson
// multipliers, phase offset and satellites, each compound's components; and what follows
// from them alone, a constituent's speed and its Doodson number.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/constituents/tide_file_reader.h"

namespace tide {

// Multipliers of the six astronomical arguments tau, s, h, p, N' = -N and p1, in this
// order (Doodson 1921).
using DoodsonMultipliers = std::array<int, 6>;

// Rates of the six arguments in degrees per mean solar hour.
struct ArgumentRates {
  double tau, s, h, p, Nprime, p1;
};

// Returns the rates of tau, s, h, p, N' and p1 at the epoch J2000.0 (JD 2451545.0, 36525
// days after the polynomials' epoch): the derivatives of the mean-element polynomials of
// mean_elements.h (Brown's s, p, N; Newcomb's h, p1; Explanatory Supplement 1961) there,
// divided by 24, the rate of N' being minus that of N, and tau's rate 15 + h' - s' (the
// mean Sun's hour angle moves 15 degrees an hour). The rates of ephemeris and universal
// time are taken as equal (they differ by about 1e-8).
ArgumentRates argumentRatesJ2000();

// Given the multipliers and the rates (degrees per mean solar hour), returns the speed
// sum k_i rate_i in degrees per mean solar hour.
double constituentSpeed(const DoodsonMultipliers& k, const ArgumentRates& rates);

// The usual form "ABC.DEF" of the multipliers: tau's as it stands, the other five plus 5,
// a 10 written X and an 11 written E (Cartwright and Tayler 1971). Returns no value when a
// multiplier falls outside that range (tau's from 0 to 11, the others from -5 to 6).
std::optional<std::string> doodsonNumberText(const DoodsonMultipliers& k);

// One satellite of a main constituent, as its satellite line holds it.
struct SatelliteTerm {
  double dp = 0, dN = 0, dp1 = 0;  // changes of the p, N' and p1 multipliers
  double phase = 0;                // phase correction, cycles
  double ratio = 0;                // amplitude ratio to the main term
  int mark = 0;                    // 0, or 1 / 2 for a satellite marked R1 / R2
};

struct MainConstituentRecord {
  std::string name;  // four columns, blank-padded, as in the file
  DoodsonMultipliers k{};
  double phase = 0;  // phase offset of the main line, cycles
  std::vector<SatelliteTerm> satellites;
};

struct CompoundComponent {
  double coefficient = 0;
  int main = 0;  // index of the component in ConstituentModel::mains
};

struct CompoundConstituentRecord {
  std::string name;  // four columns, blank-padded
  std::vector<CompoundComponent> components;
};

// A constituent's identity: its name and what its multipliers fix.
struct ConstituentIdentity {
  std::string name;        // unpadded, as the data file writes it
  DoodsonMultipliers k{};  // a compound's the same combination of its components'
  double phaseCycles = 0;  // phase offset, cycles; a compound's the combination, not reduced
  double speed = 0;        // degrees per mean solar hour, from argumentRatesJ2000
  std::string doodson;     // doodsonNumberText(k), or empty when it has no such form
  bool compound = false;
};

struct ConstituentModel {
  std::vector<MainConstituentRecord> mains;          // TIDE3X.DAT order
  std::vector<CompoundConstituentRecord> compounds;  // TIDE3Y.DAT order, after the mains

  size_t size() const { return mains.size() + compounds.size(); }
  // The identity of constituent i (the mains first, then the compounds).
  ConstituentIdentity identity(size_t i) const;
};

// Given the texts of TIDE3X.DAT and TIDE3Y.DAT, returns their constituents as numbers, each
// field read as the arguments table reads it. A compound's components are looked up among
// all main constituents, and the model holds any number of rows.
// Throws DataFileDamaged (with the given names) when a satellite line names another
// constituent or a component is not a main constituent; the reader's errors pass through.
ConstituentModel readConstituentModel(tidefile::LineSource& mainFile,
                                      tidefile::LineSource& compoundFile);

// The same from a data directory: opens TIDE3X.DAT, then TIDE3Y.DAT.
ConstituentModel readConstituentModel(tidefile::DataFiles& files);

}  // namespace tide
