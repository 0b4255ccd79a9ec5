// The nodal convention of a case, a prediction or an analysis, named in every call and
// output: where f and u of each constituent come from. One enum for every command, the
// module and the station files, with one reader of its names and one printer.
#pragma once

#include <optional>
#include <string_view>

namespace tide {

enum class Nodal {
  // The standard formulas (standard_constituents.h) for a constituent that is one of the 37;
  // a compound that is none takes f and u from its components (f the product of theirs to
  // the powers |c|, u the sum c u), each component by its formula, or f = 1, u = 0 where it
  // has none; any other constituent has f = 1, u = 0. The practice behind the constants
  // national services publish.
  formulas,
  satellites,  // the data files' satellites, latitude factors R1, R2 at the station's latitude
  omit,        // the data files' satellites without the latitude-dependent ones
  fixed,       // the data files' satellites with the fixed latitude factors (50 degrees)
};

// The convention's name: "formulas", "satellites", "omit" or "fixed".
const char* nodalName(Nodal nodal);

// The convention named by text, any letter case: its name, or the names the argument
// table's outputs give the three satellite conventions ("latitude-factors" for satellites,
// "fixed-factors" for fixed; "omit" is both). Empty for any other text (surrounding blanks
// included).
std::optional<Nodal> nodalNamed(std::string_view text);

// The names nodalNamed reads, for a message: "satellites, omit, fixed or formulas".
inline constexpr const char* kNodalChoices = "satellites, omit, fixed or formulas";

// The key the argument table's outputs ("satellites" of a build) give a satellite
// convention: "latitude-factors", "omit" or "fixed-factors"; "formulas" for the formulas.
const char* satellitesKey(Nodal nodal);

// Whether f and u of the convention come from the data files' satellites (every convention
// but the formulas).
constexpr bool usesSatellites(Nodal nodal) {
  return nodal != Nodal::formulas;
}

}  // namespace tide
