// The cost of finding a station in the shipped catalogue, one step a run, for
// bench/station_instructions.sh (callgrind counts each run; a step's cost is its run's
// count less the `none` run's, which reads the constituent model alone):
//   station_search_cost DATA none              the model read, nothing else
//   station_search_cost DATA file PATH         the baseline: one station file read whole
//                                              and parsed (what --station FILE costs)
//   station_search_cost DATA open              the catalogue opened: its index read
//   station_search_cost DATA search TEXT       opened, and searched for a text
//   station_search_cost DATA near LAT LON      opened, and the 20 stations nearest
//   station_search_cost DATA resolve NAME      opened, a name resolved, its station parsed
// Prints what it found, so that the work is not optimised away.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/stations/station_catalogue_file.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/usecases/station_directory.h"

namespace {

tide::ByteRangeReader fileReader(const std::string& path) {
  return [path](std::uint64_t offset, std::size_t length) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string part(length, '\0');
    in.read(part.data(), static_cast<std::streamsize>(length));
    part.resize(static_cast<std::size_t>(in.gcount()));
    return part;
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: station_search_cost DATA none|file|open|search|near|resolve ...\n");
    return 2;
  }
  const std::string data = argv[1], step = argv[2];
  tide::tidefile::DirectoryFiles files(data);
  const tide::ConstituentModel model = tide::readLibraryConstituentModel(files);
  if (step == "none") return 0;
  if (step == "file" && argc == 4) {
    std::ifstream in(argv[3]);
    std::stringstream text;
    text << in.rdbuf();
    const tide::Station s = tide::readStationText(text.str(), argv[3], model);
    std::printf("%s: %zu constituents\n", s.name.c_str(), s.constituents.size());
    return 0;
  }
  tide::StationDirectory directory;
  const std::string path = data + "/tide-database.catalogue";
  directory.add(std::make_unique<tide::StationCatalogueFile>(fileReader(path), path, model));
  std::printf("%zu stations\n", directory.source(0).size());
  tide::StationQuery q;
  if (step == "search" && argc == 4) {
    q.text = argv[3];
  } else if (step == "near" && argc == 5) {
    q.latitude = std::atof(argv[3]);
    q.longitude = std::atof(argv[4]);
  } else if (step == "resolve" && argc == 4) {
    const auto place = directory.resolve(argv[3]);
    if (!place) return 1;
    const tide::Station& s = directory.station(*place);
    std::printf("%s: %zu constituents\n", s.id.c_str(), s.constituents.size());
    return 0;
  } else if (step != "open") {
    std::fprintf(stderr, "station_search_cost: no step %s\n", step.c_str());
    return 2;
  }
  if (step == "open") return 0;
  for (const tide::StationMatch& m : tide::searchStations(directory, q))
    std::printf("%s %s\n", m.entry.id.c_str(), m.entry.name.c_str());
  return 0;
}
