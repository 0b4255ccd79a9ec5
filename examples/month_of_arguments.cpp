// V0 + u and f of M2, S2, K1 and O1 for each day of a month, from the helixor core
// library: one case per day (0 h to 0 h of the next day), V0 at its start, u and f at its
// middle, the latitude factors of the given latitude.
//
//   month_of_arguments DATA_DIR YEAR MONTH [LATITUDE]
#include <helixor/core/constituents/case.h>
#include <helixor/core/time/calendar.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

constexpr const char* kNames[] = {"M2", "S2", "K1", "O1"};

// The first day of the month after year/month.
tide::CalendarDate nextMonth(int year, int month) {
  return month == 12 ? tide::CalendarDate{year + 1, 1, 1} : tide::CalendarDate{year, month + 1, 1};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s DATA_DIR YEAR MONTH [LATITUDE]\n", argv[0]);
    return 64;
  }
  const std::string data = argv[1];
  const int year = std::atoi(argv[2]);
  const int month = std::atoi(argv[3]);
  const double latitude = argc == 5 ? std::atof(argv[4]) : 50.0;
  try {
    const double first = tide::julianDay({year, month, 1});
    const int days = static_cast<int>(tide::julianDay(nextMonth(year, month)) - first);
    std::printf("%-10s", "date");
    for (const char* name : kNames) std::printf("  %4s V0+u      f", name);
    std::printf("\n");
    for (int d = 0; d < days; ++d) {
      const tide::CaseResult r =
          tide::computeCase({.interval = tide::caseIntervalOfDays(first + d, first + d + 1,
                                                                  tide::IntervalEnd::exclusive),
                             .treatment = tide::Nodal::satellites,
                             .latitude = tide::Latitude{latitude}},
                            data);
      std::printf("%04d/%02d/%02d", year, month, d + 1);
      for (const char* name : kNames) {
        for (const tide::ConstituentRow& row : r.rows)
          if (row.name == name) std::printf("  %9.3f %6.4f", row.V0 + row.u, row.f);
      }
      std::printf("\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
