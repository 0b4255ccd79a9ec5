// What the machine-readable outputs say of each constituent beside its numbers: the angles
// in the ranges every output uses, the identity columns (speed, Doodson number), the rows a
// --constituents list selects, the --nodal convention, and the refusal of non-finite values.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_output.h"
#include "helixor/core/analysis/analysis.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/constituent_conventions.h"
#include "helixor/core/nodal/latitude_factors.h"
#include "helixor/core/nodal/nodal.h"

namespace batch {

// The outputs' ranges of angles: V0 + u in [0, 360), u in (-180, 180] (the core's rule,
// shared with the module).
using tide::signedDegrees;
using tide::turnDegrees;

// ",SPEED,DOODSON" for a CSV row: the speed in degrees per mean solar hour and the
// "255.555" text (an empty field where the multipliers have no such form).
std::string csvIdentity(const tide::ConstituentIdentity& id);
// Adds "speed", "doodson" (the text, or null) and "doodson_numbers" (the six multipliers of
// tau, s, h, p, N' and p1) to the open JSON object.
void jsonIdentity(lib::JsonWriter& j, const tide::ConstituentIdentity& id);
// The same of a row of a case, which carries its constituent's identity.
std::string csvIdentity(const tide::ConstituentRow& row);
void jsonIdentity(lib::JsonWriter& j, const tide::ConstituentRow& row);
// The same of a standard constituent (orbitron table).
std::string csvIdentity(const tide::StandardIdentity& id);
void jsonIdentity(lib::JsonWriter& j, const tide::StandardIdentity& id);

// The items of a list of the command line (--constituents' names, --at's times): split at
// commas, blanks around each dropped. Throws lib::BatchUsageError for an empty item, naming
// the option and what its items are ("--constituents: an empty name in 'M2,,S2'").
std::vector<std::string> constituentList(const std::string& list,
                                         const std::string& option = "--constituents",
                                         const std::string& item = "name");

// The data file's name a user's spelling stands for (the core's rule).
using tide::dataFileName;

// Given the --constituents list (empty: every row) and the data file's names of the rows,
// returns the indices of the rows selected, in the rows' order. Names and aliases in any
// letter case (dataFileName). Throws lib::BatchUsageError naming every spelling that
// matches no row ("no AMONG is X9, Q7").
std::vector<size_t> selectedRows(const std::string& list, std::span<const std::string> names,
                                 const std::string& among = "constituent of the data files");

// --nodal's value, read by the core's one reader of the conventions' names (any letter
// case). Throws lib::BatchUsageError naming the choices.
tide::Nodal nodalOf(const std::string& text);

// A value an output would hold that is not a finite number: the run ends as the PC's
// overflow (error 6) does, with nothing written.
struct NonFiniteValue : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Throws NonFiniteValue ("f of K1 at JD 2451727 is inf") unless value is finite.
void requireFinite(double value, const std::string& what);
// The same for every number of an analysis that its outputs give (tide::forEachAnalysisNumber,
// analysis_numbers.h): "the SNR of M2 is nan, not a finite number".
void requireFiniteFit(const tide::AnalysisResult& fit);

}  // namespace batch
