/*
 * Answers a page request with one complete HTML document, built by joining strings. tidePage reads
 * the query and takes one of four ways: a list of stations found, an introduction, a current
 * station's month or a tide station's month; a RequestRefused thrown on the way becomes an error
 * page with its status. Both month pages follow the same path: events around now for the "next"
 * and "today" boxes, values on the half-hour grid of monthGrid for the SVG of curveSvg, then a
 * table by days. Text is escaped where it enters the markup, so titles and names travel unescaped
 * until then. The helpers keep no state between requests.
 */
#include "web/page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "helixor/core/prediction/prediction.h"
#include "helixor/core/usecases/station_events.h"
#include "web/api.h"

namespace web {

namespace {

// document() puts this style into each page, so a page needs no second request for it. The class
// names are tied to the strings written below: high and low come from the table cells of tidePage,
// and now, note, error, scroll and type from the page builders. In print the forms and the boxes
// about now are hidden, which leaves the curve and the table.
constexpr const char* kStyle = R"css(
:root { color-scheme: light; --ink: #102a43; --sea: #1f6f9f; --low: #8a5a00; }
* { box-sizing: border-box; }
body { font: 16px/1.45 system-ui, sans-serif; color: var(--ink); margin: 0 auto;
       max-width: 60rem; padding: 0.75rem; }
h1 { font-size: 1.5rem; margin: 0.5rem 0; }
form { display: flex; flex-wrap: wrap; gap: 0.5rem; align-items: end; margin: 0.5rem 0 1rem; }
label { display: flex; flex-direction: column; font-size: 0.85rem; }
input { font: inherit; padding: 0.35rem 0.5rem; min-width: 10rem; }
button { font: inherit; padding: 0.4rem 0.9rem; background: var(--sea); color: #fff;
         border: 0; border-radius: 0.25rem; }
.note { color: #486581; font-size: 0.9rem; }
.error { background: #fde8e8; border-left: 4px solid #c81e1e; padding: 0.5rem 0.75rem; }
.now { display: flex; flex-wrap: wrap; gap: 1rem; margin: 0.5rem 0 1rem; }
.now section { border: 1px solid #bcccdc; border-radius: 0.4rem; padding: 0.5rem 0.75rem; }
.now h2 { font-size: 1rem; margin: 0 0 0.25rem; }
svg { width: 100%; height: auto; display: block; margin: 0.5rem 0 1rem; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { padding: 0.25rem 0.5rem; border-bottom: 1px solid #d9e2ec; text-align: left;
         white-space: nowrap; }
th[scope=row] { font-weight: 600; }
td.high .type { color: var(--sea); }
td.low .type { color: var(--low); }
@media print {
  form, .now { display: none; }
  body { max-width: none; font-size: 11pt; }
  th, td { padding: 0.1rem 0.3rem; }
}
)css";

// Rounds to the given decimals: fixed(12.34, 1) gives "12.3". A small negative keeps its sign, so
// fixed(-0.04, 1) gives "-0.0". snprintf bounds the text to 63 characters and ends it with a zero.
std::string fixed(double v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// The month's grid of the curve: every half hour.
tide::TimeGrid monthGrid(const MonthSpan& month) {
  tide::TimeGrid grid;
  grid.startJd = tide::julianDayOf(month.start);
  const double endJd = tide::julianDayOf(month.end);
  grid.stepHours = 0.5;
  // There are 48 half hours to a day, and the + 1 counts the starting point as well: exactly 31
  // days give 1488 + 1 = 1489 points, both ends included. floor drops a last part shorter than
  // half an hour, so the grid does not run past the month's end.
  grid.count = static_cast<int64_t>(std::floor((endJd - grid.startJd) * 48)) + 1;
  return grid;
}

// The curve of the month's values on the grid (monthGrid) on their own scales: the values
// in `unit` on the left, the days along the foot.
std::string curveSvg(const std::vector<double>& heights, const tide::TimeGrid& grid,
                     const MonthSpan& month, const std::string& unit, const std::string& label) {
  const double endJd = tide::julianDayOf(month.end);
  double lo = *std::min_element(heights.begin(), heights.end());
  double hi = *std::max_element(heights.begin(), heights.end());
  // A month of equal values would have no span: y() would divide by zero and the logarithm of the
  // step would have no finite value. With all values at 1.2 the scale becomes 1.2 to 2.2 before
  // padding.
  if (!(hi > lo)) hi = lo + 1;
  // Eight hundredths of the span above and below keep the curve off the frame. Values from 0 to 2
  // give a pad of 0.16 and a scale from -0.16 to 2.16.
  const double pad = (hi - lo) * 0.08;
  lo -= pad, hi += pad;
  // The drawing's size and margins in SVG units. W and H are repeated as plain numbers in the
  // viewBox below, so the two places must change together; the left margin holds the value labels,
  // the bottom one the day numbers.
  constexpr double W = 1000, H = 300, left = 56, right = 10, top = 10, bottom = 28;
  // Maps the month's start to 56 and its end to 990. The scale uses the month's own end, not the
  // last grid point, so curve and day ticks share it.
  auto x = [&](double jd) {
    return left + (jd - grid.startJd) / (endJd - grid.startJd) * (W - left - right);
  };
  // SVG counts y downwards, hence hi - h: the top of the scale lands at 10 and its foot at 272.
  auto y = [&](double h) { return top + (hi - h) / (hi - lo) * (H - top - bottom); };
  std::string s = "<svg id=\"curve\" viewBox=\"0 0 1000 300\" role=\"img\" aria-label=\"" +
                  htmlEscaped(label) + "\" xmlns=\"http://www.w3.org/2000/svg\">";
  s += "<rect x=\"" + fixed(left, 0) + "\" y=\"" + fixed(top, 0) + "\" width=\"" +
       fixed(W - left - right, 0) + "\" height=\"" + fixed(H - top - bottom, 0) +
       "\" fill=\"#f0f4f8\"/>";
  // Height lines at a round step.
  const double raw = (hi - lo) / 5;
  // The power of ten at or below raw, so raw / mag lies from 1 up to 10. For the scale -0.16 to
  // 2.16, raw is 2.32 / 5 = 0.464 and mag is 0.1.
  const double mag = std::pow(10, std::floor(std::log10(raw)));
  // Takes the next of 2, 5 or 10 times mag above raw: 0.464 / 0.1 = 4.64 gives a step of 0.5. As
  // the step is larger than a fifth of the span, about five lines at most are drawn.
  const double step = raw / mag < 2 ? 2 * mag : raw / mag < 5 ? 5 * mag : 10 * mag;
  // Starts at the first multiple of the step not below lo. From -0.16 with a step of 0.5, the
  // lines fall at 0, 0.5, 1, 1.5 and 2.
  for (double h = std::ceil(lo / step) * step; h <= hi; h += step) {
    s += "<line x1=\"" + fixed(left, 0) + "\" x2=\"" + fixed(W - right, 0) + "\" y1=\"" +
         fixed(y(h), 1) + "\" y2=\"" + fixed(y(h), 1) +
         "\" stroke=\"#bcccdc\" stroke-width=\"1\"/>";
    // The label ends 4 units left of the frame and sits 4 units lower than its line, to look
    // centred on it. Values very near zero are printed as 0, because ceil(-0.32) * 0.5 is a
    // negative zero and repeated adding leaves small remainders; both could print as "-0.0". The
    // decimals follow the step: none from 1 up, one from 0.1, two below that.
    s += "<text x=\"" + fixed(left - 4, 0) + "\" y=\"" + fixed(y(h) + 4, 1) +
         "\" font-size=\"12\" text-anchor=\"end\" fill=\"#486581\">" +
         fixed(std::abs(h) < step / 1e6 ? 0 : h, step < 1 ? (step < 0.1 ? 2 : 1) : 0) + "</text>";
  }
  s += "<text x=\"4\" y=\"14\" font-size=\"12\" fill=\"#486581\">" + unit + "</text>";
  // A tick at each day's start, numbered every other day.
  const double dayCount = (endJd - grid.startJd);
  for (int d = 0; d < static_cast<int>(std::ceil(dayCount)); ++d) {
    // Ticks are 24 hours apart, counted from the month's start, since a Julian day is the unit of
    // jd.
    const double jd = grid.startJd + d;
    s += "<line x1=\"" + fixed(x(jd), 1) + "\" x2=\"" + fixed(x(jd), 1) + "\" y1=\"" +
         fixed(H - bottom, 0) + "\" y2=\"" + fixed(H - bottom + 5, 0) + "\" stroke=\"#486581\"/>";
    // d counts from 0, so the even ones carry the numbers 1, 3, 5 and so on. The number stands
    // half a day after its tick, in the middle of the day it names.
    if (d % 2 == 0)
      s += "<text x=\"" + fixed(x(jd + 0.5), 1) + "\" y=\"" + fixed(H - 8, 0) +
           "\" font-size=\"12\" text-anchor=\"middle\" fill=\"#486581\">" + std::to_string(d + 1) +
           "</text>";
  }
  s += "<polyline fill=\"none\" stroke=\"#1f6f9f\" stroke-width=\"1.5\" points=\"";
  // The points go by the size of heights, not by the grid's count, so no value is read that is not
  // there. One decimal is a tenth of a unit in a drawing 1000 units wide, which keeps a text of
  // well over a thousand points short.
  for (size_t i = 0; i < heights.size(); ++i)
    s += fixed(x(grid.timeOf(static_cast<int64_t>(i))), 1) + "," + fixed(y(heights[i]), 1) + " ";
  s += "\"/></svg>";
  return s;
}

// Two separate GET forms lead to "/". The first sends no station, so tidePage takes its search
// branch; the second sends station and month and gets a month page. The fields are filled again
// from the query, also on an error page, so a visitor can correct what was typed. datum, units and
// tz have no field here, so a new submission does not carry them on.
std::string formHtml(const Query& q) {
  // An absent parameter gives an empty field. The escaping includes quotes because the value
  // stands inside an attribute.
  auto value = [&](const char* name) {
    auto it = q.find(name);
    return it == q.end() ? std::string() : htmlEscaped(it->second);
  };
  return "<form method=\"get\" action=\"/\" id=\"find\"><label>Find a station by name"
         "<input name=\"search\" type=\"search\" value=\"" +
         value("search") +
         "\"></label><label>or near a position (lat,lon in degrees)<input name=\"near\" "
         "value=\"" +
         value("near") +
         "\" placeholder=\"48.38,-4.49\" inputmode=\"decimal\"></label><button>Find</button>"
         "</form><form method=\"get\" action=\"/\" id=\"show\"><label>Station (id or name)"
         "<input name=\"station\" value=\"" +
         value("station") +
         "\" required></label><label>Month<input name=\"month\" type=\"month\" value=\"" +
         value("month") + "\" placeholder=\"YYYY-MM\"></label><button>Show</button></form>";
}

// The text as a query's value: letters, digits and -_.~ as they are, other bytes %XX.
std::string queryValue(const std::string& text) {
  std::string out;
  // Read as unsigned char because isalnum is defined for such values only, and because a negative
  // char would print as more than two hex digits.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

// The stations a search or a position finds, each a link to its tide table.
std::string foundHtml(const ServiceData& data, const Query& q) {
  const StationSearch search = stationSearch(data, q);
  std::string html = "<section id=\"found\"><h2>Stations found</h2>";
  if (search.found.empty()) return html + "<p class=\"note\">No station found.</p></section>";
  html += "<ol>";
  for (const tide::StationMatch& m : search.found) {
    const tide::StationEntry& e = m.entry;
    // The id is written three times under different rules: as a query value in the link, escaped
    // in data-id and escaped as visible text. A station without a name shows its id as the link's
    // text, and the distance appears only where the match has one, so ", 12.3 km" is missing after
    // a search that measured none.
    html += "<li><a href=\"/?station=" + queryValue(e.id) + "\" data-id=\"" + htmlEscaped(e.id) +
            "\">" + htmlEscaped(e.name.empty() ? e.id : e.name) + "</a> <span class=\"note\">" +
            htmlEscaped(e.id) + (e.subordinate ? ", subordinate" : "") +
            (e.kind == tide::StationKind::current ? ", current" : "") +
            (m.distanceKm ? ", " + fixed(*m.distanceKm, 1) + " km" : std::string()) +
            "</span></li>";
  }
  return html + "</ol></section>";
}

// title is plain text and escaped here, so callers must not escape it first or an ampersand would
// show as &amp;amp;. body is markup and put in unchanged, which leaves the escaping of names and
// messages to the functions that build it.
std::string document(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         htmlEscaped(title) + "</title><style>" + kStyle + "</style></head><body>" + body +
         "</body></html>\n";
}

// Shows the time to the nearest minute but keeps the seconds in the datetime attribute. The height
// is labelled with the unit of r.station, without conversion, so e must already be in that unit.
std::string extremeText(const tide::TideExtreme& e, const StationRequest& r) {
  // Rounding comes before the split into date and clock, so both move together: 23:59:40 on the
  // 5th reads as 00:00 on the 6th.
  const Instant t =
      std::chrono::round<std::chrono::minutes>(Instant(tide::secondOfJulianDay(e.jd)));
  const std::string local = isoText(t, r.zone);
  // The cuts rely on the layout of ISO 8601: characters 0 to 9 are the date, 10 is the T, and 11
  // to 15 are hours and minutes.
  return std::string(e.high ? "High" : "Low") + " water <time datetime=\"" +
         isoText(Instant(tide::secondOfJulianDay(e.jd)), r.zone) + "\">" + local.substr(0, 10) +
         " " + local.substr(11, 5) + "</time>, " + fixed(e.height, 2) + " " +
         tide::heightUnitName(r.station.unit);
}

// "Max flood" of max_flood.
std::string eventWords(const tide::CurrentEvent& e) {
  std::string w = tide::currentEventName(e.type);
  for (char& c : w)
    if (c == '_') c = ' ';
  // Only the first letter is raised, so slack_before_flood gives "Slack before flood". An empty
  // name is left alone, and the cast keeps the argument in the range toupper is defined for.
  if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  return w;
}

bool isSlack(const tide::CurrentEvent& e) {
  return e.type == tide::CurrentEventType::slackBeforeFlood ||
         e.type == tide::CurrentEventType::slackBeforeEbb;
}

// "flood", "ebb" or "slack": the class of an event's cell.
const char* eventClass(const tide::CurrentEvent& e) {
  // Slack is asked first because its speed is about zero and its sign would otherwise choose a
  // side. For the rest the sign decides, not the event's type, in the same way as in speedText, so
  // a cell's class agrees with the direction it names.
  return isSlack(e) ? "slack" : e.speed >= 0 ? "flood" : "ebb";
}

// An event's speed and the direction of its flow (degrees true, towards), none at slack.
std::string speedText(const tide::CurrentEvent& e, const StationRequest& r) {
  if (isSlack(e)) return "";
  const double direction = e.speed >= 0 ? r.current->floodDirection : r.current->ebbDirection;
  return fixed(e.speed, 2) + " " + tide::speedUnitName(r.speedUnit) + " towards " +
         fixed(direction, 0) + "\u00b0";
}

// The counterpart of extremeText for currents, with the same split between a rounded time to read
// and an exact one in the attribute. At slack speedText is empty, and the comma before it is then
// left out too.
std::string eventText(const tide::CurrentEvent& e, const StationRequest& r) {
  const Instant second(tide::secondOfJulianDay(e.jd));
  const std::string local = isoText(std::chrono::round<std::chrono::minutes>(second), r.zone);
  const std::string speed = speedText(e, r);
  return eventWords(e) + " <time datetime=\"" + isoText(second, r.zone) + "\">" +
         local.substr(0, 10) + " " + local.substr(11, 5) + "</time>" +
         (speed.empty() ? "" : ", " + speed);
}

// A current station's month: its slacks, floods and ebbs by the days of its zone, the
// speeds along the flood axis with the directions of flood and ebb named.
std::string currentBody(const ServiceData& data, const StationRequest& r, const MonthSpan& month,
                        Instant now, const char* monthName) {
  // Dereferenced without a test, so the caller must have found r.current set; tidePage does so
  // before it calls.
  const tide::CurrentPrediction& c = *r.current;
  const std::string unit = tide::speedUnitName(r.speedUnit);
  const std::string axes = "flood (+) towards " + fixed(c.floodDirection, 1) +
                           "\u00b0 true, ebb (\u2212) towards " + fixed(c.ebbDirection, 1) +
                           "\u00b0 true";
  std::string body = "<h1 id=\"station\">" + htmlEscaped(r.title) + "</h1>";
  // The mean flow is multiplied by r.speedFactor here because it is taken straight from the
  // station, whereas the events below are printed as they come.
  body += "<p class=\"note\" id=\"conventions\">Current: speeds in " + unit +
          " along the flood axis, " + axes + ", the mean flow " +
          fixed(r.station.current->meanFlow * r.speedFactor, 3) + " " + unit +
          " included; times in " + htmlEscaped(r.zone.name()) +
          (r.zone.isUtc() ? "" : " (local time, daylight saving included)") + "; nodal " +
          htmlEscaped(r.nodal) + ".</p>";
  const std::string today = isoText(now, r.zone).substr(0, 10);
  std::string todayList, next;
  // 30 hours either side of now cover the whole local day at any time of it, even a day of 25
  // hours when clocks go back. The dates then sort out which events belong to today, and those
  // left over still serve the search for the next one.
  for (const tide::CurrentEvent& e :
       currentEventsIn(data, r, now - std::chrono::hours(30), now + std::chrono::hours(30))) {
    const Instant t(tide::secondOfJulianDay(e.jd));
    const std::string date =
        isoText(std::chrono::round<std::chrono::minutes>(t), r.zone).substr(0, 10);
    // The date comes from the rounded time, as in the text shown, so an event at 23:59:40 is
    // listed under the following day and not under today with a clock of 00:00.
    if (date == today) todayList += "<li>" + eventText(e, r) + "</li>";
    // Takes the first event strictly later than now, so it counts on the events coming in order of
    // time. The comparison uses the unrounded second: an event 20 seconds ago is past even if its
    // minute rounds up.
    if (next.empty() && t > now) next = eventText(e, r);
  }
  body += "<div class=\"now\"><section id=\"next\"><h2>Next event</h2><p>" +
          (next.empty() ? std::string("none within a day") : next) +
          "</p></section><section id=\"today\"><h2>Today, " + today + "</h2><ul>" + todayList +
          "</ul></section></div>";
  body += "<h2 id=\"month\">" + std::string(monthName) + " " + std::to_string(month.year) + "</h2>";
  const tide::TimeGrid grid = monthGrid(month);
  // floodSpeeds and curveSvg get the same grid, which is what ties each speed to its place along
  // the foot. The title goes in unescaped because curveSvg escapes its label.
  body += curveSvg(floodSpeeds(data, r, grid), grid, month, unit,
                   "Speed along the flood axis of " + r.title + ", flood above nought");
  const std::vector<CurrentDay> days = currentTable(data, r, month);
  // At least four columns, more if a day has more events. The count is needed before the header is
  // written, since the heading "Events" spans all of them, hence this first pass over the days.
  size_t columns = 4;
  for (const CurrentDay& day : days) columns = std::max(columns, day.entries.size());
  body +=
      "<div class=\"scroll\"><table id=\"current-table\"><caption class=\"note\">Slacks, "
      "floods and ebbs, speeds in " +
      unit + " (" + axes + "), times in " + htmlEscaped(r.zone.name()) +
      "</caption><thead><tr><th scope=\"col\">Date</th><th scope=\"col\" colspan=\"" +
      std::to_string(columns) + "\">Events</th></tr></thead><tbody>";
  for (const CurrentDay& day : days) {
    body += "<tr data-date=\"" + day.date + "\"><th scope=\"row\">" + day.date + "</th>";
    // The cell shows e.clock and carries e.time for programs that read the page; its class comes
    // from the event's sign, its words from its type.
    for (const CurrentEntry& e : day.entries)
      body += std::string("<td class=\"") + eventClass(e.event) + "\"><time datetime=\"" + e.time +
              "\">" + e.clock + "</time> <span class=\"type\">" + eventWords(e.event) +
              "</span> <span class=\"speed\">" + speedText(e.event, r) + "</span></td>";
    // Fills short days with empty cells so that each row is as wide as the heading: a day of three
    // events in a table of four columns gets one. A day without events becomes a row of its date
    // and blanks.
    for (size_t i = day.entries.size(); i < columns; ++i) body += "<td></td>";
    body += "</tr>";
  }
  return body + "</tbody></table></div>";
}

}  // namespace

// Handles each character of the input once, so the ampersands it writes are not escaped again;
// calling it twice on a text would do so and show the entities. Both kinds of quote are replaced,
// which lets the result stand in attributes as well as between tags. Bytes above 127 pass through,
// in keeping with the page's utf-8 charset.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// now is passed in and not read from a clock, so the same data, query and instant lead to the same
// page. Each try block builds its page completely before returning it, so a refusal halfway
// replaces the page and does not leave part of one. Exceptions other than RequestRefused go on to
// the caller.
Page tidePage(const ServiceData& data, const Query& q, Instant now) {
  const std::string heading = "<h1>Tide tables</h1>";
  // A station in the query takes precedence: with both station and search given, the month page is
  // built and the search words count as parameters that branch does not list.
  if (!q.count("station") && (q.count("search") || q.count("near"))) {
    try {
      // Checked before the search runs. Besides the form's two fields the list holds the filters
      // that /api/stations describes, so links may use them although the form has no inputs for
      // them.
      onlyParameters(q, {"search", "near", "within", "limit", "kind", "type"});
      return {200, document("Tide tables - stations", heading + formHtml(q) + foundHtml(data, q))};
    } catch (const RequestRefused& e) {
      return {e.status,
              document("Tide tables", heading + formHtml(q) + "<p class=\"error\" id=\"error\">" +
                                          htmlEscaped(e.message) + "</p>")};
    }
  }
  // Reached when none of station, search and near is given. Other parameters are not looked at, so
  // "/?month=2024-03" alone shows the introduction with that month filled into the form.
  if (!q.count("station"))
    return {200, document("Tide tables", heading + formHtml(q) +
                                             "<p class=\"note\">Find a station by its name or "
                                             "near a position, or name it by its id or its "
                                             "name to see its tide table for a month.</p>")};
  try {
    onlyParameters(q, {"station", "month", "datum", "units", "tz"});
    // Comes before the month is read because the default month and the month's limits both depend
    // on r.zone. A tide page measures from the chart datum unless the query says otherwise, like
    // the API's tide table.
    const StationRequest r = stationRequest(data, q, "station", DatumDefault::chartDatum, true);
    std::string monthText;
    if (const auto m = parameter(q, "month")) {
      monthText = *m;
    } else {
      // The first seven characters of the local time are YYYY-MM. The zone matters near a month's
      // end: 23:30 UTC on 31 March is 00:30 on 1 April one hour further east, so the page there
      // opens with April.
      monthText = isoText(now, r.zone).substr(0, 7);
    }
    // The default goes through the same reading as a month from the query, so both give a span cut
    // in the station's zone.
    const MonthSpan month = monthParameter(monthText, "month", r.zone);
    static const char* kMonths[] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
    // Currents leave here, before any tide curve is asked for. month.month must lie from 1 to 12,
    // as it picks the name from a table that starts at 0.
    if (r.current)
      return {200, document(r.title + " - current table",
                            heading + formHtml(q) +
                                currentBody(data, r, month, now, kMonths[month.month - 1]))};
    // One curve serves the table, the name of the datum and the drawing, so the three agree on the
    // levels they show.
    const tide::StationCurve curve = stationCurve(data, r, month.start, month.end);
    const std::vector<TableDay> days = tideTable(curve, r, month);
    const std::string unit = tide::heightUnitName(r.station.unit);
    const std::string datum = datumText(r, curve);
    std::string body = heading + formHtml(q);
    body += "<h1 id=\"station\">" + htmlEscaped(r.title) + "</h1>";
    // The datum, the zone and the nodal convention are escaped as text; the unit comes from
    // heightUnitName and goes in as it is. The remark on local time is left out for UTC, which has
    // no daylight saving.
    body += "<p class=\"note\" id=\"conventions\">Heights in " + unit + " above " +
            htmlEscaped(datum) + "; times in " + htmlEscaped(r.zone.name()) +
            (r.zone.isUtc() ? "" : " (local time, daylight saving included)") + "; nodal " +
            htmlEscaped(r.nodal) + ".</p>";
    if (curve.secondary())
      body +=
          "<p class=\"note\" id=\"method\">Secondary port: " + htmlEscaped(curve.method()) + "</p>";
    // Today's tides and the next one: from the start of today in the zone to a day on.
    const std::string today = isoText(now, r.zone).substr(0, 10);
    // Asked for separately from the month's curve, because the month on show may lie years away
    // from now. The 30 hours each way reach over the whole of today, including the 25-hour day
    // when clocks go back.
    const std::vector<tide::TideExtreme> near =
        extremesIn(data, r, now - std::chrono::hours(30), now + std::chrono::hours(30));
    std::string todayList, next;
    for (const tide::TideExtreme& e : near) {
      const Instant t(tide::secondOfJulianDay(e.jd));
      const std::string date =
          isoText(std::chrono::round<std::chrono::minutes>(t), r.zone).substr(0, 10);
      // Today is decided by the rounded time, the one extremeText prints, so the date in the list
      // and the heading above it agree.
      if (date == today) todayList += "<li>" + extremeText(e, r) + "</li>";
      // The first tide after now is kept and later ones are ignored, which needs near to be in
      // order of time. If none falls within the window, next stays empty and the box says so.
      if (next.empty() && t > now) next = extremeText(e, r);
    }
    body += "<div class=\"now\"><section id=\"next\"><h2>Next tide</h2><p>" +
            (next.empty() ? std::string("none within a day") : next) +
            "</p></section><section id=\"today\"><h2>Today, " + today + "</h2><ul>" + todayList +
            "</ul></section></div>";
    body += "<h2 id=\"month\">" + std::string(kMonths[month.month - 1]) + " " +
            std::to_string(month.year) + "</h2>";
    const tide::TimeGrid grid = monthGrid(month);
    std::vector<double> heights;
    // Room for the full grid at once, as the number of points is known.
    heights.reserve(static_cast<size_t>(grid.count));
    // The callback appends, so the heights line up with the grid whether they arrive in one span
    // or in several, as long as they come in the grid's order. The first span is not used:
    // curveSvg takes the times from the grid.
    curve.predict(grid, [&](std::span<const double>, std::span<const double> h) {
      heights.insert(heights.end(), h.begin(), h.end());
    });
    body += curveSvg(heights, grid, month, unit, "Tide curve of " + r.title);
    // Four cells suit the common day of two high and two low waters; the loop widens the table for
    // a day with more. It runs before the header because the colspan needs the final number.
    size_t columns = 4;
    for (const TableDay& day : days) columns = std::max(columns, day.entries.size());
    body +=
        "<div class=\"scroll\"><table id=\"tide-table\"><caption class=\"note\">High and "
        "low waters, heights in " +
        unit + " above " + htmlEscaped(datum) + ", times in " + htmlEscaped(r.zone.name()) +
        "</caption><thead><tr><th scope=\"col\">Date</th><th scope=\"col\" colspan=\"" +
        std::to_string(columns) + "\">Tides</th></tr></thead><tbody>";
    for (const TableDay& day : days) {
      body += "<tr data-date=\"" + day.date + "\"><th scope=\"row\">" + day.date + "</th>";
      for (const TableEntry& e : day.entries)
        body += std::string("<td class=\"") + (e.high ? "high" : "low") + "\"><time datetime=\"" +
                e.time + "\">" + e.clock + "</time> <span class=\"type\">" +
                (e.high ? "High" : "Low") + "</span> <span class=\"height\">" + fixed(e.height, 2) +
                "</span></td>";
      // A day with three tides, common where the tidal day runs longer than the calendar day, gets
      // one blank cell so that the row's lines reach the table's edge.
      for (size_t i = day.entries.size(); i < columns; ++i) body += "<td></td>";
      body += "</tr>";
    }
    body += "</tbody></table></div>";
    return {200, document(r.title + " - tide table", body)};
  } catch (const RequestRefused& e) {
    // A name several stations have: each of them, a link to its table.
    std::string candidates;
    // Each link leads back to this function with an id in place of the shared name. It carries the
    // station alone, so month, datum, units and tz fall back to their defaults.
    for (const Candidate& c : e.candidates)
      candidates += "<li><a href=\"/?station=" + queryValue(c.id) + "\" data-id=\"" +
                    htmlEscaped(c.id) + "\">" + htmlEscaped(c.name) + "</a> <span class=\"note\">" +
                    htmlEscaped(c.id) + "</span></li>";
    // A refusal without candidates gets no section at all, not a heading over an empty list.
    if (!candidates.empty())
      candidates = "<section id=\"found\"><h2>Stations of that name</h2><ol>" + candidates +
                   "</ol></section>";
    // The refusal's own status is passed on, so programs see the failure too, while the form above
    // the message still holds what was asked for.
    return {e.status,
            document("Tide tables", heading + formHtml(q) + "<p class=\"error\" id=\"error\">" +
                                        htmlEscaped(e.message) + "</p>" + candidates)};
  }
}

}  // namespace web
