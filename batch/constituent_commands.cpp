/*
 * Turns the command line of arguments, yearly or compare into one finished text of V0, u and f
 * values and hands it to the output in one piece. runConstituentCommand gathers the options in a
 * Request, prepares the destination and calls run, which checks the options, settles the
 * convention and passes the Request to the command's own output function. That function loads the
 * constituents, picks rows by name, computes, and builds the text in memory. The text is committed
 * only once complete, so an exception while computing leaves no partial result. Exceptions end in
 * the one catch of runConstituentCommand, where endOfRun supplies the exit status.
 */
#include "batch/constituent_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_common.h"
#include "batch/batch_options.h"
#include "batch/batch_output.h"
#include "batch/command_date.h"
#include "batch/constituent_columns.h"
#include "batch/core_errors.h"
#include "batch/data_halt.h"
#include "batch/pc_data_files.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/constituent_conventions.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/time/time_text.h"
#include "platform/exit_status.h"
#include "platform/pc_error.h"

using lib::JsonWriter;
using lib::shortestNumber;

namespace batch {

namespace {

using UsageError = lib::BatchUsageError;
using Values = std::map<std::string, std::string>;
using tide::Nodal;

// At most this many rows (one constituent at one instant) from a --from/--to/--step range.
constexpr double kMaxRows = 1000000;
// Instants computed at once (argumentsAt fills instants times constituents values).
constexpr size_t kInstantsPerPass = 512;

// For options a command cannot do without. It tests presence alone; run has already refused
// options given without a value when the option readers call this.
std::string required(const Values& v, const std::string& option) {
  auto it = v.find(option);
  if (it == v.end()) throw UsageError{option + " is required"};
  return it->second;
}

// An option that was not given reads as empty, which callers take as the sign to use their
// default.
std::string optional(const Values& v, const std::string& option) {
  auto it = v.find(option);
  return it == v.end() ? "" : it->second;
}

// csv or json (text where the command has a text form).
Format machineFormatOf(const Values& v, bool text) {
  const Format f = formatOf(v);
  // formatOf can return text whichever command is running, so a command without a table has to
  // refuse it here, before any data is read.
  if (f == Format::text && !text)
    throw UsageError{"--format must be csv or json: this command has no text form"};
  return f;
}

// An instant of the command line: a date (0 h UT, parseCommandDate) or an ISO 8601
// time with Z or an offset (tide::readTimeText), the date in the civil calendar; its Julian
// day, in the years 1 to 9999.
double instantOf(const std::string& text, const std::string& option) {
  // A date alone as the table's dates are read (2000/1/1 too), in the same calendar.
  if (text.find_first_of("T ") == std::string::npos) {
    // No T and no space means no clock part, so the text is read as a date at 0 h. 2000/1/1 gives
    // 2451544.5: Julian days begin at noon, so midnight falls on a half.
    CommandDate date;
    std::string reason;
    if (!parseCommandDate(text, "XXX", date, reason)) throw UsageError{option + ": " + reason};
    return date.jd;
  }
  double jd = 0;
  try {
    const tide::TimeText t = tide::readTimeText(text);
    // A clock time without a zone is refused rather than taken as UTC. 2000-01-01T12:00 stops
    // here, while 2000-01-01T12:00Z and 2000-01-01T13:00+01:00 pass and name the same instant,
    // 2451545.0.
    if (t.hasClock && !t.offsetSeconds)
      throw UsageError{option + ": '" + text +
                       "' has no zone: give the time in UTC with the Z (2000-01-01T12:00Z) or "
                       "with its offset (2000-01-01T13:00+01:00)"};
    jd = tide::julianDayOfTimeText(t);
    tide::checkJulianDayRange(jd, "'" + text + "'");
  } catch (const std::invalid_argument& e) {
    // Any std::invalid_argument from reading, converting or range-checking the time becomes a
    // usage error that starts with the option's name, so the user sees which of several times was
    // wrong.
    throw UsageError{option + ": " + e.what()};
  }
  return jd;
}

// A duration NUMBER followed by s, m, h or d, in days; positive.
double durationOf(const std::string& text) {
  const std::string form =
      "--step: '" + text + "' is not a duration: a positive number and s, m, h or d (\"1h\")";
  // This test has to come before text.back(), which is undefined on an empty string.
  if (text.empty()) throw UsageError{form};
  double unit = 0;
  switch (text.back()) {
    case 's':
      unit = 1.0 / 86400;
      break;
    case 'm':
      unit = 1.0 / 1440;
      break;
    case 'h':
      unit = 1.0 / 24;
      break;
    case 'd':
      unit = 1;
      break;
    default:
      throw UsageError{form};
  }
  double n = 0;
  // The number is all that precedes the unit letter: "30m" gives 30 / 1440 = 0.0208333 day.
  // Writing the test as !(n > 0) refuses NaN along with zero and negative numbers; instantsOf
  // divides by the result, so it must not be 0.
  if (!numberOf(text.substr(0, text.size() - 1), n) || !(n > 0)) throw UsageError{form};
  return n * unit;
}

// "YYYY-MM-DDThh:mm:ssZ" of an instant, to the millisecond (the fraction only when it is
// not 0), in the civil calendar.
std::string timeText(double jd) {
  // Finds the 0 h at or before the instant. For jd 2451545.0, floor(2451544.5) + 0.5 is 2451544.5;
  // the remaining 0.5 day is 43,200,000 ms, which prints as 2000-01-01T12:00:00Z.
  double day = std::floor(jd - 0.5) + 0.5;
  long long ms = std::llround((jd - day) * 86400000.0);
  // An instant in the last half millisecond of a day rounds up to 86,400,000 ms and would print as
  // 24:00:00. The carry must happen before the date is taken from day, so that the date moves on
  // too.
  if (ms >= 86400000) {
    day += 1;
    ms -= 86400000;
  }
  const tide::CalendarDate d = tide::dateOfJulianDay(day, tide::isJulianCalendarDay(day)).date;
  const long long s = ms / 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02lld:%02lld:%02lld", d.year, d.month, d.day,
                s / 3600, s / 60 % 60, s % 60);
  std::string out = text;
  // 43,200,250 ms leaves 250 here and appends ".250"; a whole second appends nothing.
  if (ms % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03lld", ms % 1000);
    out += text;
  }
  return out + "Z";
}

// What a command was asked for, beside its own options.
struct Request {
  std::string program;  // "helixor arguments"
  // Borrowed from the caller of runConstituentCommand, which sets it before anything reads it; not
  // owned.
  const CaseBuild* build = nullptr;
  Values values;
  Format format = Format::csv;
  std::string dataDirectory;
  // Set by readConvention for arguments and yearly. compare leaves it at this default, since it
  // works out the conventions side by side.
  Nodal nodal = Nodal::satellites;
  // Empty unless the satellites convention or compare is in use; compareOutput dereferences it
  // without a test, so run must fill it first.
  std::optional<tide::Latitude> latitude;
  // Keeps its default under the formulas, for which readConvention computes no factors.
  tide::LatitudeFactors factors;
};

// --nodal (default: the build's treatment) and --latitude, which the satellites need and
// the other conventions refuse.
void readConvention(Request& r) {
  // Has to run before argumentsOutput or yearlyOutput, which take nodal, latitude and factors from
  // the Request as they find them.
  const std::string nodal = optional(r.values, "--nodal");
  r.nodal = nodal.empty() ? r.build->treatment : nodalOf(nodal);
  const bool hasLatitude = r.values.count("--latitude") > 0;
  if (r.nodal == Nodal::satellites) {
    r.latitude = latitudeOption(required(r.values, "--latitude"));
  } else if (hasLatitude) {
    // A latitude that would have no effect is refused instead of ignored. This also applies when
    // the convention came from the build's default and --nodal was not typed.
    throw UsageError{std::string("--latitude is for --nodal satellites alone: --nodal ") +
                     tide::nodalName(r.nodal) + " does not depend on the station"};
  }
  // For omit and fixed, r.latitude is still empty at this call; only the satellites pass one on.
  if (r.nodal != Nodal::formulas) r.factors = tide::factorsOf(r.nodal, r.latitude);
}

// The data files' constituents alone (compare).
tide::ConstituentModel modelOf(const std::string& directory) {
  return lib::inPcTerms([&] {
    // files is constructed on disk, so disk is declared first and is destroyed last.
    pc::HostDisk disk;
    lib::PcDataDirectory files(disk, directory);
    return tide::readConstituentModel(files);
  });
}

// The library path's whole set (arguments, yearly): the data files' constituents, with the
// library file's where the directory has one.
tide::ConstituentSet librarySetOf(const std::string& directory) {
  return lib::inPcTerms([&] {
    pc::HostDisk disk;
    lib::PcDataDirectory files(disk, directory);
    return tide::readConstituentSet(files);
  });
}

// Identities and names copied out of the model, index for index with it. The same index therefore
// finds a constituent's name here, its entry in the V0, u and f spans, and the constituent that a
// yearly or compare row refers to. Sorting or filtering these vectors would attach names to the
// wrong values; selection is done with separate lists of indices.
struct Identities {
  std::vector<tide::ConstituentIdentity> ids;
  std::vector<std::string> names;
  explicit Identities(const tide::ConstituentModel& m) {
    for (size_t i = 0; i < m.size(); ++i) {
      ids.push_back(m.identity(i));
      names.push_back(ids.back().name);
    }
  }
};

// V0, u and f of every constituent of the model at the instants, one pass of
// kInstantsPerPass instants at a time; each(t, V0, u, f) is called per instant with the
// spans of that instant's constituents.
struct ArgumentsPass {
  // Laid out instant by instant: with n constituents, constituent c at instant t of the pass is
  // element t * n + c.
  std::vector<double> V0, u, f;
};
// Working in passes keeps the buffers at 512 * n values however long the range is; 1,300 instants
// run as passes of 512, 512 and 276. The index given to each counts over all of jds, not within
// the pass. The spans point into buffers that the next pass overwrites, so the callback must use
// the values at once and not keep the spans. With no instants it is never called.
template <class Each>
void forEachInstant(const tide::ConstituentModel& model, const std::vector<double>& jds,
                    tide::Nodal treatment, const tide::LatitudeFactors& factors, Each&& each) {
  const size_t n = model.size();
  ArgumentsPass pass;
  for (size_t first = 0; first < jds.size(); first += kInstantsPerPass) {
    const size_t count = std::min(kInstantsPerPass, jds.size() - first);
    // assign also shrinks the buffers for a shorter last pass, so their sizes match the instants
    // handed to argumentsAt.
    pass.V0.assign(count * n, 0);
    pass.u.assign(count * n, 0);
    pass.f.assign(count * n, 0);
    tide::argumentsAt(model, std::span<const double>(jds).subspan(first, count), treatment, factors,
                      {pass.V0, pass.u, pass.f});
    for (size_t t = 0; t < count; ++t)
      each(first + t, std::span<const double>(pass.V0).subspan(t * n, n),
           std::span<const double>(pass.u).subspan(t * n, n),
           std::span<const double>(pass.f).subspan(t * n, n));
  }
}

// Writes keys into an object the caller has already opened and must close. latitude is present in
// each case, as null when the convention takes none, while r1 and r2 are left out for omit and the
// formulas. compareOutput writes its own header instead.
void jsonConvention(JsonWriter& j, const Request& r, const tide::ConstituentSet& set) {
  j.key("program").value(r.build->programName).key("data").value(r.dataDirectory);
  j.key("constituent_set").value(set.name());
  j.key("nodal").value(tide::nodalName(r.nodal));
  j.key("latitude");
  if (r.latitude)
    j.value(r.latitude->degrees);
  else
    j.null();
  if (r.nodal == Nodal::satellites || r.nodal == Nodal::fixed)
    j.key("r1").value(r.factors.R1).key("r2").value(r.factors.R2);
}

// --- arguments ----------------------------------------------------------------------------

std::vector<double> instantsOf(const Values& v) {
  const bool at = v.count("--at") > 0;
  const bool range = v.count("--from") || v.count("--to") || v.count("--step");
  // Equal flags mean that both forms were given or neither. A partial range, such as --from alone,
  // gets past this test and is stopped by the required calls below.
  if (at == range) throw UsageError{"give either --at or --from, --to and --step"};
  std::vector<double> jds;
  if (at) {
    for (const std::string& t : constituentList(required(v, "--at"), "--at", "time"))
      jds.push_back(instantOf(t, "--at"));
    return jds;
  }
  const double from = instantOf(required(v, "--from"), "--from");
  const double to = instantOf(required(v, "--to"), "--to");
  const double step = durationOf(required(v, "--step"));
  if (to < from) throw UsageError{"--to is before --from"};
  // Both ends count: one day at a step of 1h is 24 steps and so 25 instants. The 1e-9 keeps the
  // last instant when rounding makes the quotient fall just short of a whole number, such as
  // 23.9999999999 for 24. When the step does not divide the range, the last instant lies before
  // --to.
  const double count = std::floor((to - from) / step + 1e-9) + 1;
  // Tested before the vector is filled, so a tiny step cannot exhaust memory first. The negated
  // form also refuses a count that is not a number. This limits instants alone; argumentsOutput
  // applies the limit again to instants times constituents.
  if (!(count <= kMaxRows))
    throw UsageError{"more than 1,000,000 rows (" + shortestNumber(count) + " instants)"};
  // Each instant is computed from the start rather than by adding step repeatedly, so rounding
  // errors do not build up along the range.
  for (double k = 0; k < count; ++k) jds.push_back(from + k * step);
  return jds;
}

// Gives the complete CSV or JSON text. The format is tested at each level of the loops, so both
// forms come from the same values in the same order.
std::string argumentsOutput(const Request& r, const std::vector<double>& jds) {
  const tide::ConstituentSet set = librarySetOf(r.dataDirectory);
  const tide::ConstituentModel& model = set.model;
  const Identities id(model);
  const std::vector<size_t> rows = selectedRows(optional(r.values, "--constituents"), id.names);
  // The number of constituents is known only once the data is loaded and the names are selected.
  // 30,000 instants pass instantsOf, but with 40 constituents they make 1,200,000 rows and are
  // refused here, before anything is computed. The product is taken in double, where it cannot
  // wrap around.
  if (static_cast<double>(jds.size()) * static_cast<double>(rows.size()) > kMaxRows)
    throw UsageError{"more than 1,000,000 rows (" + std::to_string(jds.size()) +
                     " instants times " + std::to_string(rows.size()) + " constituents)"};
  // For JSON, out stays empty until the writer's text replaces it at the end.
  std::string out = r.format == Format::csv ? "time,jd,name,v0,u,v0_plus_u,f,speed,doodson\n" : "";
  JsonWriter j;
  if (r.format == Format::json) {
    j.beginObject();
    jsonConvention(j, r, set);
    j.key("instants").beginArray();
  }
  // The whole model is computed for each instant, whatever --constituents says; rows only decides
  // which values are checked and printed.
  forEachInstant(model, jds, r.nodal, r.factors, [&](size_t t, auto V0, auto u, auto f) {
    const std::string time = timeText(jds[t]);
    if (r.format == Format::json) {
      j.beginObject().key("time").value(time).key("jd").value(jds[t]);
      j.key("constituents").beginArray();
    }
    for (size_t c : rows) {
      const std::string what = " of " + id.names[c] + " at " + time;
      // A value that is not finite ends the command with a message naming the quantity,
      // constituent and time. Rows already built are dropped with the string, as nothing has been
      // written yet.
      requireFinite(u[c], "u" + what);
      requireFinite(f[c], "f" + what);
      // The sum is formed from u as computed and then brought into one turn, while u itself is
      // shown with a sign. With V0 = 20 and u = 350, su is -10 and the sum 370 becomes 10, so the
      // printed columns still agree: 20 - 10 = 10.
      const double sum = turnDegrees(V0[c] + u[c]), su = signedDegrees(u[c]);
      if (r.format == Format::csv) {
        // csvIdentity fills the closing speed and doodson columns. No comma stands before it here,
        // so its text has to begin with one.
        out += time + "," + shortestNumber(jds[t]) + "," + lib::csvField(id.names[c]) + "," +
               shortestNumber(V0[c]) + "," + shortestNumber(su) + "," + shortestNumber(sum) + "," +
               shortestNumber(f[c]) + csvIdentity(id.ids[c]) + "\n";
      } else {
        j.beginObject().key("name").value(id.names[c]).key("v0").value(V0[c]);
        j.key("u").value(su).key("v0_plus_u").value(sum).key("f").value(f[c]);
        jsonIdentity(j, id.ids[c]);
        j.endObject();
      }
    }
    // Closes this instant's constituents array and then its object; the instants array and the
    // outer object stay open until the loop is over.
    if (r.format == Format::json) j.endArray().endObject();
  });
  if (r.format == Format::json) {
    j.endArray().endObject();
    out = j.text();
  }
  return out;
}

// --- yearly -------------------------------------------------------------------------------

int yearOf(const Values& v, const std::string& option) {
  const std::string text = required(v, option);
  double y = 0;
  // 2000.5 fails the comparison with its floor, and so does NaN, which equals nothing. The range
  // test comes before the cast, so the conversion to int cannot overflow.
  if (!numberOf(text, y) || y != std::floor(y) || y < 1 || y > 9999)
    throw UsageError{option + ": '" + text + "' is not a year from 1 to 9999"};
  return static_cast<int>(y);
}

// The yearly counterpart of argumentsOutput. The values come from one yearlyTable call for the
// whole span, already limited to the selected rows, so the loops here print each row they meet.
std::string yearlyOutput(const Request& r, int firstYear, int lastYear) {
  const tide::ConstituentSet set = librarySetOf(r.dataDirectory);
  const tide::ConstituentModel& model = set.model;
  const Identities id(model);
  const std::string list = optional(r.values, "--constituents");
  // The rows: the library path's constituents; under the formulas each takes its rule
  // (formulaRule), and those without one are named.
  const std::vector<size_t> rows = selectedRows(list, id.names);
  std::vector<std::string> withoutRule;
  // The constituents without a rule stay in the table with f = 1 and u = 0. They are reported
  // through tell, so the CSV keeps its plain columns, and the list is kept for the JSON.
  if (r.nodal == Nodal::formulas) {
    withoutRule = tide::withoutFormulaRule(model, rows);
    for (const std::string& name : withoutRule)
      tell(r.program, "no nodal rule for " + name + " under the formulas: f = 1, u = 0");
  }

  const tide::YearlyTable table =
      tide::yearlyTable(model, firstYear, lastYear, rows, r.nodal, r.factors);
  const std::vector<std::vector<tide::YearlyValue>>& years = table.years;
  // All years are checked before any text is built. The message gives the calendar year, firstYear
  // plus the index, since the rows do not carry it.
  for (size_t y = 0; y < years.size(); ++y)
    for (const tide::YearlyValue& row : years[y]) {
      const std::string what = " of " + id.names[row.constituent] + " in " +
                               std::to_string(firstYear + static_cast<int>(y));
      requireFinite(row.sum, "V0 + u" + what);
      requireFinite(row.f, "f" + what);
    }

  std::string out = r.format == Format::csv ? "year,name,v0_plus_u,u,f,speed,doodson\n" : "";
  JsonWriter j;
  if (r.format == Format::json) {
    j.beginObject();
    jsonConvention(j, r, set);
    if (r.nodal == Nodal::formulas) {
      j.key("without_nodal_rule").beginArray();
      for (const std::string& name : withoutRule) j.value(name);
      j.endArray();
    }
    j.key("years").beginArray();
  }
  for (size_t y = 0; y < years.size(); ++y) {
    // years, startJd and middleJd share one index that starts at 0: for --from-year 2000 --to-year
    // 2002, indices 0, 1 and 2 are labelled 2000, 2001 and 2002.
    const int year = firstYear + static_cast<int>(y);
    if (r.format == Format::json) {
      j.beginObject().key("year").value(year).key("start_jd").value(table.startJd[y]);
      j.key("middle_jd").value(table.middleJd[y]).key("constituents").beginArray();
    }
    for (const tide::YearlyValue& row : years[y]) {
      const tide::ConstituentIdentity& ident = id.ids[row.constituent];
      if (r.format == Format::csv) {
        // Sum and u are printed just as yearlyTable gives them, whereas argumentsOutput reduces
        // its angles itself. A change to the angle ranges therefore has to be made in two places.
        out += std::to_string(year) + "," + lib::csvField(ident.name) + "," +
               shortestNumber(row.sum) + "," + shortestNumber(row.u) + "," + shortestNumber(row.f) +
               csvIdentity(ident) + "\n";
      } else {
        j.beginObject().key("name").value(ident.name).key("v0_plus_u").value(row.sum);
        j.key("u").value(row.u).key("f").value(row.f);
        jsonIdentity(j, ident);
        j.endObject();
      }
    }
    if (r.format == Format::json) j.endArray().endObject();
  }
  if (r.format == Format::json) {
    j.endArray().endObject();
    out = j.text();
  }
  return out;
}

// --- compare ------------------------------------------------------------------------------

using CompareRow = tide::ConventionsRow;
using tide::FactorPair;

// The table for reading. Columns line up only because each f and u pair takes 19 characters: two
// spaces, 7 for f, a space, 8 for u and a space. The heading lines are spaced by hand to match, so
// a change of width has to be made in both.
std::string compareText(const Request& r, double jd, const Identities& id,
                        const std::vector<CompareRow>& rows) {
  char line[160];
  // snprintf cuts a longer line at the buffer's size instead of overrunning it.
  std::snprintf(line, sizeof line, "F AND U UNDER THE FOUR CONVENTIONS AT %s (JD %.1f)\n",
                timeText(jd).c_str(), jd);
  std::string out = line;
  std::snprintf(line, sizeof line, "SATELLITES AT LATITUDE %s (R1 %+.5f, R2 %+.5f)\n\n",
                shortestNumber(r.latitude->degrees).c_str(), r.factors.R1, r.factors.R2);
  out += line;
  out +=
      "NAME    SATELLITES         OMITTED            FIXED              FORMULAS          FLAG\n"
      "          F        U         F        U         F        U         F        U\n";
  for (const CompareRow& row : rows) {
    std::snprintf(line, sizeof line, "%-6s", id.names[row.constituent].c_str());
    out += line;
    for (const FactorPair& p : row.conventions)
      out += "  " + fixedNumber(p.f, 4, 7) + " " + fixedNumber(p.u, 3, 8) + " ";
    if (row.formulas) {
      out += "  " + fixedNumber(row.formulas->f, 4, 7) + " " + fixedNumber(row.formulas->u, 3, 8) +
             " ";
    } else {
      // A constituent without a closed formula gets dashes padded to the same 7 and 8 characters,
      // so the flag stays in its column.
      std::snprintf(line, sizeof line, "  %7s %8s ", "-", "-");
      out += line;
    }
    // Rows without a flag would end in blanks. The trimming that follows stops at the last number
    // or dash of the row at the latest, so it cannot reach the line before.
    out += "  " + row.flag;
    while (out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

// Expects run to have set r.latitude. conventionsAt receives the latitude itself; r.factors serves
// here only to print R1 and R2, so the two must come from the same latitude.
std::string compareOutput(const Request& r, double jd) {
  const tide::ConstituentModel model = modelOf(r.dataDirectory);
  const Identities id(model);
  const std::vector<size_t> selected = selectedRows(optional(r.values, "--constituents"), id.names);
  const std::vector<CompareRow> rows = tide::conventionsAt(model, jd, *r.latitude, selected);
  // The index runs over the computed conventions in the order satellites, omit, fixed. Being the
  // outer loop, it checks one convention for all rows before the next, which decides which bad
  // value is reported first.
  for (size_t t = 0; t < 3; ++t)
    for (const CompareRow& row : rows) {
      const std::string what = " of " + id.names[row.constituent];
      requireFinite(row.conventions[t].u, "u" + what);
      requireFinite(row.conventions[t].f, "f" + what);
    }
  if (r.format == Format::text) return compareText(r, jd, id, rows);
  if (r.format == Format::csv) {
    std::string out =
        "name,f_satellites,u_satellites,f_omit,u_omit,f_fixed,u_fixed,f_formulas,u_formulas,"
        "flag,speed,doodson\n";
    for (const CompareRow& row : rows) {
      out += lib::csvField(id.names[row.constituent]);
      for (const FactorPair& p : row.conventions)
        out += "," + shortestNumber(p.f) + "," + shortestNumber(p.u);
      // Without a formula two empty fields are written, one for f and one for u, so flag, speed
      // and doodson keep their places under the header.
      out += row.formulas
                 ? "," + shortestNumber(row.formulas->f) + "," + shortestNumber(row.formulas->u)
                 : std::string(",,");
      out += "," + row.flag + csvIdentity(id.ids[row.constituent]) + "\n";
    }
    return out;
  }
  JsonWriter j;
  j.beginObject().key("program").value(r.build->programName).key("data").value(r.dataDirectory);
  j.key("time").value(timeText(jd)).key("jd").value(jd);
  j.key("latitude").value(r.latitude->degrees);
  j.key("r1").value(r.factors.R1).key("r2").value(r.factors.R2);
  j.key("constituents").beginArray();
  // Must stay in the order of row.conventions, because the loop below pairs key t with element t.
  // The CSV header and the text heading rely on the same order.
  const char* keys[] = {"satellites", "omit", "fixed"};
  for (const CompareRow& row : rows) {
    j.beginObject().key("name").value(id.names[row.constituent]);
    for (size_t t = 0; t < 3; ++t)
      j.key(keys[t])
          .beginObject()
          .key("f")
          .value(row.conventions[t].f)
          .key("u")
          .value(row.conventions[t].u)
          .endObject();
    j.key("formulas");
    // The key is written for each row, with null where there is no formula, so a reader can count
    // on finding it.
    if (row.formulas)
      j.beginObject().key("f").value(row.formulas->f).key("u").value(row.formulas->u).endObject();
    else
      j.null();
    j.key("flag").value(row.flag);
    jsonIdentity(j, id.ids[row.constituent]);
    j.endObject();
  }
  j.endArray().endObject();
  return j.text();
}

// --- help ---------------------------------------------------------------------------------

std::string conventionHelp(const CaseBuild& b) {
  // Used by arguments and yearly, the commands that accept --nodal. The default shown is taken
  // from the build, the same field readConvention falls back on, so help and behaviour agree.
  return std::string(
             "  --nodal NAME      how u and f are formed: satellites (the satellites\n"
             "                    scaled by the latitude factors of --latitude), omit\n"
             "                    (the latitude-dependent satellites left out), fixed\n"
             "                    (the fixed factors R1 = -0.91674, R2 = 1.99024),\n"
             "                    formulas (the closed formulas of the 37 standard\n"
             "                    constituents)") +
         ";\n                    default " + tide::nodalName(b.treatment) +
         "\n"
         "  --latitude DEG    station latitude for --nodal satellites (-90 to 90, not 0)\n";
}

std::string commonHelp() {
  // 20 is the column where the descriptions of the options below begin; it has to follow if that
  // layout changes.
  return dataOptionHelp(20) +
         "  --constituents LIST  the constituents to give, names separated by commas:\n"
         "                    the data file's names, the IHO list's names and the\n"
         "                    usual aliases (LAM2, RHO, alpha2, ...), any letter case;\n"
         "                    the rows keep the data file's names and order (default:\n"
         "                    all)\n"
         "  --output FILE     write FILE, complete or not at all, not standard output\n"
         "                    (- is standard output)\n"
         "  --help            show this help and exit\n";
}

// Which constituents arguments and yearly give.
std::string setHelp() {
  // Left out of compare's help, because compare loads the data files' constituents alone. The
  // library file's name comes from the constant, so the text follows a change of it.
  return std::string(
             "The constituents: those of TIDE3X.DAT and TIDE3Y.DAT and, where the data\n"
             "directory has it, those of ") +
         tide::kLibraryConstituentFile +
         " (JSON constituent_set:\n"
         "\"data files and library\"); without it the data files' alone (\"data\n"
         "files\").\n\n";
}

// Closes the help of all three commands, so its exit statuses and angle ranges have to hold for
// each of them.
const char* kExitHelp =
    "Angles in degrees: u in (-180, 180], V0 and V0 + u in [0, 360); speed in\n"
    "degrees per mean solar hour; doodson the number 255.555 (JSON: also\n"
    "doodson_numbers, the multipliers of tau, s, h, p, N' and p1). Shortest\n"
    "round-trip numbers.\n"
    "Exit status: 0 done, 1 a data file cannot be opened or read or a value would\n"
    "not be finite, 2 data halt, 4 the output cannot be written, 64 bad command\n"
    "line. On an error the message goes to standard error and no output is written.\n";

// Assembled from shared pieces and the build's program name. The option names and CSV columns are
// typed out by hand, so a new option or column must be added here as well as in the known list and
// in argumentsOutput.
std::string argumentsHelp(const CaseBuild& b) {
  const std::string p = b.programName;
  return "Usage: " + p + " arguments [--data DIR] --at TIME[,TIME...] [OPTIONS]\n       " + p +
         " arguments [--data DIR] --from TIME --to TIME --step DUR\n"
         "         [OPTIONS]\n"
         "V0, u, V0 + u and f of every constituent at each instant, every element\n"
         "(mean longitudes, node, perigees) taken at that instant.\n" +
         setHelp() +
         "Options:\n"
         "  --at TIMES        instants separated by commas; a TIME is a date\n"
         "                    YYYY/MM/DD or YYYY-MM-DD (0 h UT) or\n"
         "                    YYYY-MM-DDThh:mm[:ss[.fff]] with Z (UTC) or an\n"
         "                    offset (+01:00); dates in the Julian\n"
         "                    calendar before 1582-10-15 (10-05 to 10-14 do not\n"
         "                    exist), years 1 to 9999\n"
         "  --from, --to      the first and the last instant of a range (TIME)\n"
         "  --step DUR        the range's step: a number and s, m, h or d (30m, 1h,\n"
         "                    1d); at most 1,000,000 rows, a row being one\n"
         "                    constituent at one instant\n" +
         conventionHelp(b) + commonHelp() +
         "  --format FORMAT   csv (the default) or json\n\n"
         "CSV columns: time,jd,name,v0,u,v0_plus_u,f,speed,doodson. JSON: program,\n"
         "data, constituent_set, nodal, latitude, r1, r2, instants [{time, jd,\n"
         "constituents [{name, v0, u, v0_plus_u, f, speed, doodson,\n"
         "doodson_numbers}]}].\n" +
         kExitHelp;
}

// The column and key lists repeat by hand what yearlyOutput writes and must be changed together
// with it.
std::string yearlyHelp(const CaseBuild& b) {
  const std::string p = b.programName;
  return "Usage: " + p +
         " yearly [--data DIR] --from-year Y1 --to-year Y2 [OPTIONS]\n"
         "The yearly tables: for each year, v0_plus_u as the published yearly tables\n"
         "give it, V0 at January 1, 0 h UT, plus u at the middle of the year (halfway\n"
         "between its and the next year's January 1, 0 h), and u and f at the\n"
         "middle, every element taken at those two instants. (Until this release\n"
         "v0_plus_u was V0 + u both at January 1.) With --nodal formulas every\n"
         "constituent takes u and f by its rule, as the prediction does: the standard\n"
         "formulas, the IHO list's code or the published tables' (README); one without\n"
         "a rule is named on standard error and in the JSON (without_nodal_rule).\n" +
         setHelp() +
         "Options:\n"
         "  --from-year Y1    the first year, 1 to 9999 (January 1 in the Julian\n"
         "                    calendar before 1583)\n"
         "  --to-year Y2      the last year, Y1 to 9999\n" +
         conventionHelp(b) + commonHelp() +
         "  --format FORMAT   csv (the default) or json\n\n"
         "CSV columns: year,name,v0_plus_u,u,f,speed,doodson. JSON: program, data,\n"
         "constituent_set, nodal, latitude, r1, r2, (formulas) without_nodal_rule,\n"
         "years [{year, start_jd,\n"
         "middle_jd, constituents [{name, v0_plus_u, u, f, speed, doodson,\n"
         "doodson_numbers}]}].\n" +
         kExitHelp;
}

// Describes --latitude itself and omits conventionHelp, since here the latitude is required and
// there is no --nodal to choose.
std::string compareHelp(const CaseBuild& b) {
  const std::string p = b.programName;
  return "Usage: " + p +
         " compare [--data DIR] --date TIME --latitude DEG [OPTIONS]\n"
         "f and u of every constituent of the data files at one instant under the\n"
         "four conventions side by side: the satellites scaled by the latitude\n"
         "factors of --latitude, the latitude-dependent satellites omitted, the fixed\n"
         "factors, and the closed formulas of the standard constituents (where the\n"
         "constituent is one of the 37). The flag says where two conventions differ\n"
         "by more than 0.01 in f (f), by more than 1 degree in u (u), or both (f+u).\n\n"
         "Options:\n"
         "  --date TIME       the instant: YYYY/MM/DD (0 h UT) or\n"
         "                    YYYY-MM-DDThh:mm[:ss[.fff]]Z (or an offset)\n"
         "  --latitude DEG    station latitude, -90 to 90 degrees, not 0\n" +
         commonHelp() +
         "  --format FORMAT   csv (the default), json, or text: a table to read\n\n"
         "CSV columns: name,f_satellites,u_satellites,f_omit,u_omit,f_fixed,u_fixed,\n"
         "f_formulas,u_formulas,flag,speed,doodson (the formulas' empty where the\n"
         "constituent has none). JSON: program, time, jd, latitude, r1, r2,\n"
         "constituents [{name, satellites {f, u}, omit, fixed, formulas (or null),\n"
         "flag, speed, doodson, doodson_numbers}].\n" +
         kExitHelp;
}

// Expects one of the three command names: whatever is not arguments or yearly is handled as
// compare. Command-line values are checked before the output functions open the data, so a
// mistyped time is reported without reading any file.
std::string run(const std::string& command, Request& r) {
  Values& v = r.values;
  // Refused for all options at once, because optional would make such an option look as if it had
  // not been given. The map is sorted, so the first name in alphabetical order is the one
  // reported.
  for (const auto& [name, value] : v)
    if (value.empty()) throw UsageError{name + " needs a value"};
  r.format = machineFormatOf(v, command == "compare");
  if (command == "arguments") {
    const std::vector<double> jds = instantsOf(v);
    readConvention(r);
    return argumentsOutput(r, jds);
  }
  if (command == "yearly") {
    const int first = yearOf(v, "--from-year"), last = yearOf(v, "--to-year");
    // Equal years are allowed and give a single table.
    if (last < first) throw UsageError{"--to-year is before --from-year"};
    readConvention(r);
    return yearlyOutput(r, first, last);
  }
  const double jd = instantOf(required(v, "--date"), "--date");
  r.latitude = latitudeOption(required(v, "--latitude"));
  // compare does not go through readConvention, so the factors for its heading are worked out
  // here, for the satellites whatever the build's default treatment is.
  r.factors = tide::factorsOf(tide::Nodal::satellites, r.latitude);
  return compareOutput(r, jd);
}

}  // namespace

// Decides which names may be passed to runConstituentCommand. A name added here also needs its own
// branch in run, in the known options and in the choice of help, or it would be run as compare.
bool isConstituentCommand(const std::string& name) {
  return name == "arguments" || name == "yearly" || name == "compare";
}

std::string constituentCommandsHelp(const CaseBuild& b) {
  const std::string p = b.programName;
  return "  " + p +
         " arguments [--data DIR] --at TIME[,...] [...]\n"
         "      V0, u and f of every constituent at instants (or --from, --to, --step)\n  " +
         p +
         " yearly [--data DIR] --from-year Y1 --to-year Y2 [...]\n"
         "      the yearly tables: V0 at January 1 + u at mid-year, u and f at mid-year\n  " +
         p +
         " compare [--data DIR] --date DATE --latitude DEG [...]\n"
         "      f and u under the four conventions side by side\n"
         "See '" +
         p + " arguments --help', '" + p + " yearly --help'\nand '" + p + " compare --help'.\n";
}

// Needs argc of at least 2, as argv[1] is read at once, outside the try block.
int runConstituentCommand(int argc, char** argv, const CaseBuild& build) {
  const std::string command = argv[1];
  Request r;
  // Set before the try block, so that messages from the catch can name the program and the
  // command.
  r.program = std::string(build.programName) + " " + command;
  r.build = &build;
  lib::BatchOutput output;
  try {
    // The options all three commands share; the branches add each command's own. compare gets no
    // --nodal, because it shows the conventions together.
    std::vector<std::string> known = {"--data", "--constituents", "--format", "--output"};
    if (command == "arguments")
      known.insert(known.end(), {"--at", "--from", "--to", "--step", "--nodal", "--latitude"});
    else if (command == "yearly")
      known.insert(known.end(), {"--from-year", "--to-year", "--nodal", "--latitude"});
    else
      known.insert(known.end(), {"--date", "--latitude"});
    // Reading starts at index 2, after the program and the command.
    lib::BatchOptions options = lib::readBatchOptions(argc, argv, 2, known);
    // Help is answered before the destination is prepared and before required options are looked
    // for, so it works with --help alone.
    if (options.help) {
      const std::string help = command == "arguments" ? argumentsHelp(build)
                               : command == "yearly"  ? yearlyHelp(build)
                                                      : compareHelp(build);
      std::fputs(help.c_str(), stdout);
      return pc::kExitNormal;
    }
    r.values = std::move(options.values);
    r.dataDirectory = dataDirectoryOf(r.values);
    for (const char* name : {"TIDE3X.DAT", "TIDE3Y.DAT"})
      output.readsDataFile(r.dataDirectory, name);
    // compare does not load the library file, so it is not declared as one of its inputs.
    if (command != "compare") output.readsDataFile(r.dataDirectory, tide::kLibraryConstituentFile);
    std::string reason;
    // Comes before run, so a destination that cannot be used is reported before any time goes into
    // reading and computing.
    if (!output.prepare(optional(r.values, "--output"), reason)) {
      tell(r.program, reason);
      return pc::kExitCouldNotStart;
    }
    // Everything is computed here; if it throws, commit is not reached.
    const std::string bytes = run(command, r);
    if (!output.commit(bytes, reason)) {
      tell(r.program, reason);
      return pc::kExitCouldNotStart;
    }
    return pc::kExitNormal;
  } catch (...) {
    // Usage errors, data halts and run-time errors thrown in the block all arrive here, so none
    // leaves the function unless endOfRun itself throws.
    return batch::endOfRun(r.program, std::current_exception());
  }
}

}  // namespace batch
