// The service's page, `GET /` and `/?station=ID&month=YYYY-MM`: a box to name the station,
// the month's tide table in the station's zone (days in rows, the high and low waters with
// their heights, the datum and the zone named), the month's tide curve as SVG drawn here,
// and today's and the next tide. One HTML document, its style inline: no script, no asset
// from elsewhere; readable on a phone and printable.
#pragma once

#include <chrono>
#include <string>

#include "web/requests.h"

namespace web {

struct Page {
  int status = 200;
  std::string html;
};

// The page for the query (station=, month=, datum=, units=, tz=) at the instant `now`
// (today's and the next tide; the month shown when none is asked for).
Page tidePage(const ServiceData& data, const Query& query, Instant now);

// The text escaped for HTML (&, <, >, " and ').
std::string htmlEscaped(const std::string& text);

}  // namespace web
