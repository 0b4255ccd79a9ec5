// The cost of a harmonics file in TCD format, for bench/tcd_instructions.sh to count with
// callgrind: reading a file's every station (openTcdFile), finding one station by its name
// among them (findTcdStation), and, as the baseline beside them, reading the same station
// from a suite JSON station file (readStationFileBaseline) with the same model.
// Usage: tcd_cost DATA_DIR FILE.tcd STATION_NAME STATION.json
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "helixor/core/stations/station_reader.h"
#include "helixor/core/usecases/data_set.h"
#include "helixor/core/usecases/find_station.h"
#include "tcd/tcd_source.h"

__attribute__((noinline)) std::size_t openTcdFile(const std::string& path,
                                                  const tide::ConstituentModel& model) {
  const tcd::TcdStationSource source(path, model);
  return source.size();
}

__attribute__((noinline)) std::size_t findTcdStation(const tcd::TcdStationSource& source,
                                                     const std::string& name) {
  return tide::findStation(&source, name, nullptr).constituents.size();
}

__attribute__((noinline)) std::size_t readStationFileBaseline(const std::string& text,
                                                              const tide::ConstituentModel& model) {
  return tide::readStationText(text, "station.json", model).constituents.size();
}

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: tcd_cost DATA_DIR FILE.tcd STATION_NAME STATION.json\n", stderr);
    return 64;
  }
  const auto model = tide::openDataSet(argv[1]);
  std::ifstream in(argv[4], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::size_t baseline = readStationFileBaseline(text.str(), *model);
  const std::size_t stations = openTcdFile(argv[2], *model);
  const tcd::TcdStationSource source(argv[2], *model);
  const std::size_t found = findTcdStation(source, argv[3]);
  std::printf("%zu stations; the station: %zu constituents (%zu from its file)\n", stations, found,
              baseline);
  return found == baseline ? 0 : 1;
}
