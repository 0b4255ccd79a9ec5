// A station's hourly heights for one UTC day, from the helixor core library: the station
// file read as the library reads every format, the data set opened once, the prediction
// request built by the library's use case.
//
//   station_day STATION_FILE YYYY-MM-DD [DATA_DIR]
//
// One line "TIME HEIGHT" an hour, the time as ISO 8601 (UTC), the height about the station's
// mean level in its units. DATA_DIR defaults to the installed data.
#include <helixor/core/prediction/prediction.h>
#include <helixor/core/stations/station_reader.h>
#include <helixor/core/time/calendar.h>
#include <helixor/core/usecases/data_set.h>
#include <helixor/core/usecases/station_prediction.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#ifndef HELIXOR_DATA_DIR
#define HELIXOR_DATA_DIR "/usr/share/helixor/data"
#endif

namespace {

// The fields of "YYYY-MM-DD" (julianDay says whether the calendar has that day).
bool dateOf(const std::string& text, tide::CalendarDate& date) {
  char end = 0;
  return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
         std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &date.year, &date.month, &date.day, &end) == 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s STATION_FILE YYYY-MM-DD [DATA_DIR]\n", argv[0]);
    return 64;
  }
  tide::CalendarDate date;
  if (!dateOf(argv[2], date)) {
    std::fprintf(stderr, "%s: %s is not a date YYYY-MM-DD\n", argv[0], argv[2]);
    return 64;
  }
  try {
    const auto model = tide::openDataSet(argc == 4 ? argv[3] : HELIXOR_DATA_DIR);
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "%s: %s cannot be opened\n", argv[0], argv[1]);
      return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const tide::Station station = tide::readStationText(text, argv[1], *model);
    const tide::StationPrediction prediction = tide::stationPrediction(station);
    const double start = tide::julianDay(date);
    const tide::TidePredictor predictor(*model, prediction.request, start, start + 23.0 / 24.0);
    tide::TimeGrid grid;
    grid.startJd = start;
    grid.stepHours = 1;
    grid.count = 24;
    int hour = 0;
    predictor.predict(grid, [&](std::span<const double>, std::span<const double> heights) {
      for (const double h : heights)
        std::printf("%04d-%02d-%02dT%02d:00:00Z %.4f\n", date.year, date.month, date.day, hour++,
                    h);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
