// The stations of harmonics files in TCD format as the batch commands find them: the file
// --catalogue names, then the installed ones (tcd/installed_files.h) for a --station that
// is no file.
#pragma once

#include <string>

#include "batch/station.h"
#include "helixor/core/usecases/find_station.h"

namespace batch {

// Given --station's value `query`, --catalogue's (empty when not given) and the reader of
// station files, returns the station the query names: the --catalogue file's station of
// that tcd id or name (tide::findStation, which refuses a name several stations have);
// else the station file at the path `query` (readFile); where there is no such file, the
// station of that id or name in the first installed TCD file that has one. A query that
// names no file and no station of those files is refused (StationFileError) with the files
// looked in, after the words of the file's own fault ("cannot be opened").
Station findStationWithTcd(const std::string& query, const std::string& catalogue,
                           const tide::ConstituentModel& model, const StationReadOptions& options,
                           const tide::StationFileReader& readFile);

}  // namespace batch
