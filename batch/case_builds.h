// The three builds of the argument program as a case of the library sees them: the
// program's name in outputs, its satellite treatment, where its interval ends, how its table
// numbers the shallow-water rows and how its dialogue reads a typed date. The programs'
// build settings, the batch commands and the module all take these values from here.
#pragma once

#include "batch/date_text_form.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/nodal/latitude_factors.h"

namespace batch {

struct CaseBuild {
  const char* programName;
  tide::Nodal treatment;
  tide::IntervalEnd intervalEnd;
  int shallowNumberGap;  // entry numbers skipped before the shallow-water rows
  lib::DateTextForm dateTextForm;

  constexpr bool takesLatitude() const { return treatment == tide::Nodal::satellites; }
  constexpr bool intervalEndInclusive() const {
    return intervalEnd == tide::IntervalEnd::inclusive;
  }
};

// A build of the treatment's case convention (constituents/case.h), under the name of the
// program that makes its tables and the way its dialogue reads a typed date. The table of
// the latitude factors' build numbers its shallow-water rows after two entry numbers left
// for their heading; the others number them on.
constexpr CaseBuild caseBuildFrom(const char* programName, tide::Nodal treatment,
                                  lib::DateTextForm form) {
  const tide::CaseConvention c = tide::caseConventionOf(treatment);
  return {programName, c.treatment, c.intervalEnd, c.treatment == tide::Nodal::satellites ? 2 : 0,
          form};
}

inline constexpr CaseBuild kHelixorCase =
    caseBuildFrom("helixor", tide::Nodal::satellites, lib::DateTextForm::split);
inline constexpr CaseBuild kHelixorOmitCase =
    caseBuildFrom("helixor-omit", tide::Nodal::omit, lib::DateTextForm::fixedColumns);
inline constexpr CaseBuild kHelixorPlainCase =
    caseBuildFrom("helixor-plain", tide::Nodal::fixed, lib::DateTextForm::fixedColumns);

// The build of a satellite convention (the formulas have none: helixor's).
constexpr const CaseBuild& caseBuildOf(tide::Nodal treatment) {
  switch (treatment) {
    case tide::Nodal::omit:
      return kHelixorOmitCase;
    case tide::Nodal::fixed:
      return kHelixorPlainCase;
    case tide::Nodal::satellites:
    case tide::Nodal::formulas:
      break;
  }
  return kHelixorCase;
}

}  // namespace batch
