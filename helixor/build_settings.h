// The three builds of the argument program differ only by this value, fixed per
// executable: helixor (latitude factors R1, R2), helixor-omit (latitude-dependent
// satellites left out) and helixor-plain (fixed latitude factors).
#pragma once

#include "helixor/core/latitude_factors.h"
#include "lib/dateprcs.h"

namespace helixor {

struct BuildSettings {
  const char* programName;
  bool asksLatitude;
  tide::SatelliteTreatment satellites;
  bool showsLatitudeFactors;  // the R1/R2 line in the screen head
  bool showsOmissionLine;     // "LATITUDE DEPENDENT SATELLITES OMITTED"
  bool pausesScreen;          // pause every 22 lines when not printing
  bool showsShallowHeading;   // heading and the skip of two entry numbers
  bool intervalEndInclusive;  // the interval ends after the typed end day
  lib::DateTextForm dateTextForm;
};

inline constexpr BuildSettings kHelixor{
    .programName = "helixor",
    .asksLatitude = true,
    .satellites = tide::SatelliteTreatment::latitudeFactors,
    .showsLatitudeFactors = true,
    .showsOmissionLine = false,
    .pausesScreen = true,
    .showsShallowHeading = true,
    .intervalEndInclusive = false,
    .dateTextForm = lib::DateTextForm::split,
};
inline constexpr BuildSettings kHelixorOmit{
    .programName = "helixor-omit",
    .asksLatitude = false,
    .satellites = tide::SatelliteTreatment::omit,
    .showsLatitudeFactors = false,
    .showsOmissionLine = true,
    .pausesScreen = false,
    .showsShallowHeading = false,
    .intervalEndInclusive = true,
    .dateTextForm = lib::DateTextForm::fixedColumns,
};
inline constexpr BuildSettings kHelixorPlain{
    .programName = "helixor-plain",
    .asksLatitude = false,
    .satellites = tide::SatelliteTreatment::fixedFactors,
    .showsLatitudeFactors = false,
    .showsOmissionLine = false,
    .pausesScreen = false,
    .showsShallowHeading = false,
    .intervalEndInclusive = true,
    .dateTextForm = lib::DateTextForm::fixedColumns,
};

}  // namespace helixor
