// The three builds of the argument program differ only by this value, fixed per
// executable: helixor (latitude factors R1, R2), helixor-omit (latitude-dependent
// satellites left out) and helixor-plain (fixed latitude factors).
#pragma once

#include "batch/case_builds.h"
#include "helixor/core/nodal/latitude_factors.h"
#include "pcbridge/dateprcs.h"

namespace helixor {

struct BuildSettings {
  const char* programName;
  bool asksLatitude;
  tide::Nodal satellites;
  bool showsLatitudeFactors;  // the R1/R2 line in the screen head
  bool showsOmissionLine;     // "LATITUDE DEPENDENT SATELLITES OMITTED"
  bool pausesScreen;          // pause every 22 lines when not printing
  bool showsShallowHeading;   // heading and the skip of two entry numbers
  bool intervalEndInclusive;  // the interval ends after the typed end day
  lib::DateTextForm dateTextForm;
};

inline constexpr BuildSettings kHelixor{
    .programName = batch::kHelixorCase.programName,
    .asksLatitude = batch::kHelixorCase.takesLatitude(),
    .satellites = batch::kHelixorCase.treatment,
    .showsLatitudeFactors = true,
    .showsOmissionLine = false,
    .pausesScreen = true,
    .showsShallowHeading = batch::kHelixorCase.shallowNumberGap > 0,
    .intervalEndInclusive = batch::kHelixorCase.intervalEndInclusive(),
    .dateTextForm = batch::kHelixorCase.dateTextForm,
};
inline constexpr BuildSettings kHelixorOmit{
    .programName = batch::kHelixorOmitCase.programName,
    .asksLatitude = batch::kHelixorOmitCase.takesLatitude(),
    .satellites = batch::kHelixorOmitCase.treatment,
    .showsLatitudeFactors = false,
    .showsOmissionLine = true,
    .pausesScreen = false,
    .showsShallowHeading = batch::kHelixorOmitCase.shallowNumberGap > 0,
    .intervalEndInclusive = batch::kHelixorOmitCase.intervalEndInclusive(),
    .dateTextForm = batch::kHelixorOmitCase.dateTextForm,
};
inline constexpr BuildSettings kHelixorPlain{
    .programName = batch::kHelixorPlainCase.programName,
    .asksLatitude = batch::kHelixorPlainCase.takesLatitude(),
    .satellites = batch::kHelixorPlainCase.treatment,
    .showsLatitudeFactors = false,
    .showsOmissionLine = false,
    .pausesScreen = false,
    .showsShallowHeading = batch::kHelixorPlainCase.shallowNumberGap > 0,
    .intervalEndInclusive = batch::kHelixorPlainCase.intervalEndInclusive(),
    .dateTextForm = batch::kHelixorPlainCase.dateTextForm,
};

}  // namespace helixor
