// elements and arguments: one case of the argument program (its elements, and its whole
// constituent table from the data files) for a date interval, under one treatment's rules
// (tide::CaseConvention).
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_model.h"

namespace pyhelixor {

void defineCase(pybind11::module_& m);

// The convention of a satellites= ("latitude-factors", "omit", "fixed-factors") and nodal=
// ("satellites", "omit", "fixed") pair, either None, any letter case (tide::nodalNamed);
// ValueError for an unknown name, for "formulas" (no table's) or two that name different
// conventions. Neither given: latitude-factors.
tide::CaseConvention buildOf(pybind11::handle satellites, pybind11::handle nodal);

// The latitude in degrees the convention takes (0 where it takes none); ValueError for a
// missing, refused or bad one.
double latitudeOf(pybind11::handle latitude, const tide::CaseConvention& build);

// Adds "speed", "doodson" and "doodson_numbers" ((n, 6) int) of the model's rows.
void identityInto(pybind11::dict& r, const tide::ConstituentModel& model,
                  const std::vector<size_t>& rows);

// The data files' model of a directory (TIDE3X.DAT and TIDE3Y.DAT), read once and kept
// while the files stay the same (tide::openDataFiles).
std::shared_ptr<const tide::ConstituentModel> dataModelOf(const std::string& directory);

// 0, 1, ... model.size() - 1.
std::vector<size_t> allRows(const tide::ConstituentModel& model);

}  // namespace pyhelixor
