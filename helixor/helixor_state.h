// Program-wide state of the argument program, owned by its driver and handed to the
// steps of a case.
#pragma once

#include <string>

#include "helixor/build_settings.h"
#include "helixor/core/astro/elements.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/constituents/main_constituents.h"
#include "lib/console.h"
#include "pcbridge/date_interval.h"
#include "pcbridge/pc_table.h"

namespace helixor {

struct HelixorState {
  HelixorState(pc::Machine& machine, const BuildSettings& settings)
      : build(settings), con(machine) {}

  const BuildSettings& build;
  lib::Console con;
  std::string todayText;  // " YYYY/MM/DD" at start-up
  std::string titleLine;  // 73 characters
  std::string dataDirectory;
  bool printFlag = false;  // the answer to "PRINT RESULTS": every table also to the printer
  double latitude = 0;
  lib::DateInterval interval;
  tide::ElementPolynomials polynomials{};
  tide::ElementsRecord elements;
  tide::LatitudeFactors factors;
  tide::ConstituentTable table{lib::kPcTableEntries};  // the PC's 150 entries
};

}  // namespace helixor
