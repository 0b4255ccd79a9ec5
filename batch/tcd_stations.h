// Where the batch commands find the station --station names: the --catalogue source (a
// JSON catalogue or a harmonics file in TCD format), then a station file, then the
// installed TCD files (tcd/installed_files.h) for a --station that is no file.
#pragma once

#include <string>

#include "batch/station.h"
#include "helixor/core/usecases/find_station.h"

namespace batch {

// Given --station's value `query`, the --catalogue source (null when not given) and the
// reader of station files, returns the station the query names: the catalogue's station of
// that id or name (tide::findStation, which refuses a name several stations have);
// else the station file at the path `query` (readFile); where there is no such file, the
// station of that id or name in the first installed TCD file that has one. A query that
// names no file and no station of those files is refused (StationFileError) with the files
// looked in, after the words of the file's own fault ("cannot be opened").
// Under strict reading, refuses (StationFileError) a station of a TCD file that has
// constituents the prediction would skip; the other sources refuse such a station as they
// read it.
void refuseSkippedWhereStrict(const Station& station, const tide::StationSource& source,
                              const StationReadOptions& options);

// `lookedIn` names, for that message, the sources asked before (empty for none).
Station findStationWithTcd(const std::string& query, const tide::StationSource* catalogue,
                           const tide::ConstituentModel& model, const StationReadOptions& options,
                           const tide::StationFileReader& readFile,
                           const std::string& lookedIn = {});

}  // namespace batch
