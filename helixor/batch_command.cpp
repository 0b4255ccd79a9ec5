/*
 * Runs the table and elements commands without the dialogue and hands other commands to their own
 * runners. The options are gathered into a Case, the output is prepared, and then either one
 * result is made whole and committed, or IntervalsRun writes a result for each line of a file from
 * one loaded model. CSV and JSON come from the rows of tide::computeCase, the text from the
 * dialogue's table and report writers with their printer output captured. Most faults travel as
 * exceptions to one handler at the end of runHelixorBatch; failures of the output are reported
 * where they occur.
 */
#include "helixor/batch_command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/analysis_command.h"
#include "batch/batch_common.h"
#include "batch/batch_options.h"
#include "batch/batch_output.h"
#include "batch/case_builds.h"
#include "batch/constituent_columns.h"
#include "batch/constituent_commands.h"
#include "batch/core_errors.h"
#include "batch/data_halt.h"
#include "batch/interval_lines.h"
#include "batch/model_cache.h"
#include "batch/pc_data_files.h"
#include "batch/prediction_commands.h"
#include "batch/stations_command.h"
#include "helixor/arguments_table.h"
#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/constituent_passes.h"
#include "helixor/driver.h"
#include "helixor/elements_report.h"
#include "helixor/helixor_state.h"
#include "helixor/table_output.h"
#include "lib/printed_text.h"
#include "pcbridge/date_interval.h"
#include "pcbridge/date_interval_rule.h"
#include "pcbridge/pc_table.h"
#include "pcbridge/strict_date.h"
#include "platform/exit_status.h"
#include "platform/input_file.h"
#include "platform/last_resort.h"
#include "platform/pc_error.h"
#include "web/serve_command.h"

using lib::BatchOptions;
using lib::BatchOutput;
using lib::closeDateInterval;
using lib::Console;
using lib::csvField;
using lib::DateInterval;
using lib::DateRecord;
using lib::JsonWriter;
using lib::openPrinterChannel;
using lib::parseStrictDate;
using lib::pcText;
using lib::printedText;
using lib::readBatchOptions;
using lib::shortestNumber;
using tide::ConstituentEntry;
using tide::elementsAt;
using tide::ElementsInDegrees;
using tide::ElementsRecord;
using tide::Nodal;
using tide::satellitesKey;

namespace helixor {

namespace {

using batch::Format;
using batch::formatOf;

// The values are keyed by option name with its dashes. An option that is absent has no entry,
// while one given an empty text has an empty entry, and the two are refused with different
// messages.
struct Command {
  std::string name;  // "table" or "elements"
  std::map<std::string, std::string> values;
  bool help = false;
};

using UsageError = lib::BatchUsageError;

// The one test behind the usage, the help, the accepted options and the checks on latitude, so
// that they agree for a build.
bool takesLatitude(const BuildSettings& b) {
  return b.satellites == Nodal::satellites;
}

tide::IntervalEnd endRuleOf(const BuildSettings& b) {
  return b.intervalEndInclusive ? tide::IntervalEnd::inclusive : tide::IntervalEnd::exclusive;
}

// This span is for the help text; intervalOf does the checking, through lib::checkIntervalSpan
// with the same end rule.
int maxTypedSpan(const BuildSettings& b) {
  return lib::maxTypedSpan(endRuleOf(b));
}

// Where the build takes a latitude it is mandatory with --from and --to but bracketed with
// --intervals, since there each line may bring its own.
std::string tableUsage(const BuildSettings& b) {
  std::string p = b.programName;
  const std::string latitude = takesLatitude(b) ? " --latitude DEG" : "";
  return "Usage: " + p + " table [--data DIR] --from DATE --to DATE" + latitude + "\n       " + p +
         " table [--data DIR] --intervals FILE" + (takesLatitude(b) ? " [--latitude DEG]" : "") +
         "\n         [--constituents LIST] [--format csv|json|text] [--output FILE]\n"
         "         [--today DATE]\n";
}

std::string elementsUsage(const BuildSettings& b) {
  return std::string("Usage: ") + b.programName +
         " elements --from DATE --to DATE\n"
         "         [--format csv|json|text] [--output FILE] [--today DATE]\n";
}

std::string satellitesText(const BuildSettings& b) {
  switch (b.satellites) {
    case Nodal::satellites:
      return "The latitude-dependent satellites are scaled by the latitude factors R1, R2\n"
             "of --latitude.";
    case Nodal::omit:
      return "The latitude-dependent satellites are left out.";
    case Nodal::fixed:
      return "The latitude-dependent satellites are scaled by the fixed factors\n"
             "R1 = -0.91674, R2 = 1.99024.";
    case Nodal::formulas:  // no build's
      break;
  }
  return "";
}

// forTable: the table's help, which speaks of V0, u and f too.
std::string dateOptionsHelp(const BuildSettings& b, bool forTable) {
  const std::string span = std::to_string(maxTypedSpan(b));
  return std::string(
             forTable
                 ? "  --from DATE     start date, YYYY/MM/DD or YYYY-MM-DD: V0 and s, h, p, p1\n"
                 : "  --from DATE     start date, YYYY/MM/DD or YYYY-MM-DD: s, h, p, p1\n") +
         "                  at 0 h of this date (Julian calendar before 1582/10/15)\n"
         "  --to DATE       end date in the start date's calendar, 0 to " +
         span + " days later;\n" +
         (b.intervalEndInclusive ? "                  the interval ends at the end of this day\n"
                                 : "                  the interval ends at 0 h of this date\n") +
         (forTable ? "                  (u, f and N, w, i at the middle of the interval)\n"
                   : "                  (N, w, i at the middle of the interval)\n");
}

std::string commonOptionsHelp(const char* textIs, bool readsData) {
  return std::string("  --format FORMAT csv (the default), json, or text: ") + textIs +
         "\n"
         "                  as the printer receives it, with LF line ends\n"
         "  --output FILE   write FILE, complete or not at all, not standard output\n"
         "                  (- is standard output)\n"
         "  --today DATE    the date in the title line of the text (default: today)\n"
         "  --help          show this help and exit\n\n" +
         std::string(
             readsData
                 ? "Exit status: 0 done, 1 a data file (or the intervals file) cannot be opened\n"
                   "or read, 2 data halt (a data file contradicts itself or needs more than 150\n"
                   "entries), 4 the output cannot be written, 64 bad command line (or a bad line\n"
                   "of the intervals file). On an error the message goes to standard error and\n"
                   "no --output file is written (standard output keeps the tables written to it\n"
                   "before).\n"
                 : "Exit status: 0 done, 4 the output cannot be written, 64 bad command line.\n"
                   "On an error the message goes to standard error and no output is written.\n");
}

// The columns and keys listed here are written by hand: they have to follow kCsvHead,
// appendCsvRows and jsonTable when those change.
std::string tableHelp(const BuildSettings& b) {
  std::string text = tableUsage(b);
  text +=
      "The arguments table of one interval without the dialogue: V0, u, V0 + u\n"
      "(degrees) and the node factor f of every constituent of DIR/TIDE3X.DAT and\n"
      "DIR/TIDE3Y.DAT; with --intervals, the table of each interval of a file.\n" +
      satellitesText(b) + "\n\nOptions:\n";
  text += batch::dataOptionHelp(18);
  text += dateOptionsHelp(b, true);
  text +=
      "  --intervals FILE\n"
      "                  instead of --from and --to: a table for each line of FILE\n";
  text += takesLatitude(b)
              ? "                  (- for standard input), FROM,TO[,LATITUDE]: the dates as\n"
                "                  --from and --to take them, the latitude as --latitude\n"
                "                  (--latitude gives it to the lines without one); blank\n"
                "                  lines and lines starting with # are skipped; the data\n"
                "                  files are read once for all; a bad line ends the run with\n"
                "                  its line number and no --output file written\n"
              : "                  (- for standard input), FROM,TO: the dates as --from and\n"
                "                  --to take them; blank lines and lines starting with # are\n"
                "                  skipped; the data files are read once for all; a bad line\n"
                "                  ends the run with its line number and no --output file\n"
                "                  written\n";
  if (takesLatitude(b))
    text +=
        "  --latitude DEG  station latitude, -90 to 90 degrees, north positive; not 0\n"
        "                  (the latitude factor R1 has no value at the equator)\n";
  text +=
      "  --constituents LIST  the rows of these constituents alone (CSV and JSON),\n"
      "                  names separated by commas: the data file's names, the IHO\n"
      "                  list's names and the usual aliases, any letter case\n";
  text += commonOptionsHelp("the table", true);
  text +=
      "\nCSV columns: number,name,v0,u,v0_plus_u,f,speed,doodson (the table's entry\n"
      "numbers; degrees, u in (-180, 180], V0 + u in [0, 360); speed in degrees per\n"
      "mean solar hour; doodson the number 255.555; shortest round-trip numbers).\n"
      "JSON: program, satellites, latitude, start, end, middle_jd, ";
  text += b.satellites == Nodal::omit ? "" : "r1, r2, ";
  text +=
      "elements\n(degrees), constituents [{number, name, v0, u, v0_plus_u, f, speed, doodson,\n"
      "doodson_numbers (the multipliers of tau, s, h, p, N' and p1)}], data (the\n"
      "data directory read). A value that would not be finite (a latitude very near\n"
      "0) ends the run with status 1.\n"
      "With --intervals: CSV with the columns from,to,latitude first (the interval's\n"
      "dates, YYYY/MM/DD, and its latitude, empty where the build takes none), JSON\n"
      "a list of the tables' objects, text the printed tables one after another.\n";
  return text;
}

std::string elementsHelp(const BuildSettings& b) {
  std::string text = elementsUsage(b);
  text +=
      "The elements record of one interval without the dialogue: the mean longitudes\n"
      "s, h, p, p1 at the start, N, w, i at the middle, and the derived angles I, nu,\n"
      "xi, nu', nu'', QU and R, all in degrees.\n\n"
      "Options:\n";
  text += dateOptionsHelp(b, false);
  text += commonOptionsHelp("the elements report", false);
  text += "\nCSV columns: start_jd,middle_jd,s,h,p,p1,N,w,i,I,nu,xi,nu1,nu2,qu,r.\n";
  return text;
}

// Expects argv[1] to be table or elements and reads options from argv[2] on. The list of known
// options depends on both the command and the build, so an option that has no effect is refused
// instead of ignored.
Command parseCommand(int argc, char** argv, const BuildSettings& b) {
  Command c;
  c.name = argv[1];
  std::vector<std::string> known = {"--from", "--to", "--format", "--output", "--today"};
  if (c.name == "table") {
    known.insert(known.end(), {"--data", "--constituents", "--intervals"});
    if (takesLatitude(b)) known.push_back("--latitude");
  }
  // The callback words the refusal of --latitude. Its sentences hold only where that option is not
  // in the known list: for elements in any build, and for table in a build with fixed or omitted
  // satellites. For another argument it has nothing to add and returns an empty string.
  BatchOptions options = readBatchOptions(argc, argv, 2, known, [&](const std::string& arg) {
    if (arg != "--latitude") return std::string();
    if (c.name == "elements")
      return std::string(b.programName) +
             " elements takes no --latitude: the elements do not depend on the station";
    return std::string(b.programName) + " takes no --latitude: it " +
           (b.satellites == Nodal::omit ? "leaves the latitude-dependent satellites out"
                                        : "uses the fixed latitude factors");
  });
  c.values = std::move(options.values);
  c.help = options.help;
  return c;
}

std::string required(const Command& c, const std::string& option) {
  auto it = c.values.find(option);
  if (it == c.values.end()) throw UsageError{option + " is required"};
  if (it->second.empty()) throw UsageError{option + " needs a value"};
  return it->second;
}

// The system clock is asked only when --today is absent, so a run that gives the date prints the
// same title line on any day. The date given is read in the Gregorian calendar.
pc::SystemDate todayOf(const Command& c) {
  auto it = c.values.find("--today");
  if (it == c.values.end()) return pc::systemToday();
  DateRecord d;
  std::string reason;
  if (!parseStrictDate(it->second, "GRG", d, reason)) throw UsageError{"--today: " + reason};
  return pc::SystemDate{d.year, d.month, d.day};
}

// The interval as the dialogue of the build makes it from the two typed dates; also the
// end date as given, for the output. fromName and toName name the dates in messages.
DateInterval intervalOf(const std::string& from, const std::string& to, const BuildSettings& b,
                        DateRecord& typedEnd, const std::string& fromName = "--from",
                        const std::string& toName = "--to") {
  DateInterval iv;
  iv.endInclusive = b.intervalEndInclusive;
  iv.textForm = b.dateTextForm;
  std::string reason;
  // The start date is parsed first because it settles the calendar in which the end date is then
  // read. An interval that starts in the Julian calendar therefore has a Julian end date too, even
  // when that date lies past the change of calendar.
  if (!parseStrictDate(from, "XXX", iv.startDate, reason))
    throw UsageError{fromName + ": " + reason};
  if (!parseStrictDate(to, iv.startDate.calendar, iv.endDate, reason))
    throw UsageError{toName + ": " + reason};
  // Kept before closeDateInterval works on the interval, so that the output can show the date as
  // the user gave it.
  typedEnd = iv.endDate;
  // The span has to pass before the interval is closed. The rule reports a bad span as
  // std::invalid_argument; turned into a UsageError, it ends the run as a bad command line or a
  // bad line of the intervals file.
  try {
    lib::checkIntervalSpan(tide::caseIntervalOfDays(iv.startDate.jd, iv.endDate.jd, endRuleOf(b)),
                           endRuleOf(b));
  } catch (const std::invalid_argument& e) {
    throw UsageError{e.what()};
  }
  // The rule above has passed: the interval closes as the dialogue closes it.
  closeDateInterval(iv);
  return iv;
}

std::string dateOut(const DateRecord& d) {
  return batch::dateOut({d.year, d.month, d.day});
}

struct ElementValue {
  const char* key;
  double ElementsInDegrees::*field;
};

// The order here is the column order of the elements CSV after start_jd and middle_jd, and the key
// order of the JSON object. A new entry shows up in both formats at once, but the column list in
// elementsHelp has to be extended by hand. The keys are part of the output format and differ from
// some field names, such as nu1 for nuPrime.
constexpr ElementValue kElementValues[] = {
    {"s", &ElementsInDegrees::s},         {"h", &ElementsInDegrees::h},
    {"p", &ElementsInDegrees::p},         {"p1", &ElementsInDegrees::p1},
    {"N", &ElementsInDegrees::N},         {"w", &ElementsInDegrees::w},
    {"i", &ElementsInDegrees::i},         {"I", &ElementsInDegrees::I},
    {"nu", &ElementsInDegrees::nu},       {"xi", &ElementsInDegrees::xi},
    {"nu1", &ElementsInDegrees::nuPrime}, {"nu2", &ElementsInDegrees::nuDoublePrime},
    {"qu", &ElementsInDegrees::QU},       {"r", &ElementsInDegrees::R},
};

// The end's date is the typed one while its jd belongs to the closed interval, so the two come
// from different records and need not name the same instant.
void jsonInterval(JsonWriter& j, const DateInterval& iv, const DateRecord& typedEnd) {
  j.key("start").beginObject().key("date").value(dateOut(iv.startDate));
  j.key("jd").value(iv.startDate.jd).endObject();
  j.key("end").beginObject().key("date").value(dateOut(typedEnd));
  j.key("jd").value(iv.endDate.jd).endObject();
  j.key("middle_jd").value(iv.midJd);
}

void jsonElements(JsonWriter& j, const ElementsInDegrees& e) {
  j.key("elements").beginObject();
  for (const ElementValue& v : kElementValues) j.key(v.key).value(e.*v.field);
  j.endObject();
}

// What a computation needs, apart from the output format. The build is borrowed and must outlive
// the case. An empty latitude means that the build takes none or, with --intervals, that no common
// one was given and each line must bring its own.
struct Case {
  const BuildSettings* build;
  DateInterval interval;
  DateRecord typedEnd;
  std::optional<tide::Latitude> latitude;
  std::string dataDirectory;
  std::string constituents;  // --constituents, empty when absent
  pc::SystemDate today;
};

tide::CaseInterval caseIntervalOf(const Case& c) {
  return {.startJd = c.interval.startDate.jd,
          .endJd = c.interval.endDate.jd,
          .middleJd = c.interval.midJd};
}

// Runs the dialogue's own table step, which reads the data files itself, and returns what reached
// the printer. The state has to be complete and the printer channel open before
// buildArgumentsTable, because that step writes rows while it reads.
std::string tableText(const Case& c) {
  return printedText(c.today, [&](pc::Machine& machine) {
    HelixorState st(machine, *c.build);
    st.titleLine = helixorTitleLine(c.today);
    st.interval = c.interval;
    st.elements = elementsAt({.startJd = c.interval.startDate.jd, .middleJd = c.interval.midJd});
    // The 0 only fills the field where the build takes no latitude: buildArgumentsTable turns the
    // latitude into factors for Nodal::satellites alone, and such a build has had its latitude
    // required by then.
    st.latitude = c.latitude ? c.latitude->degrees : 0;
    st.dataDirectory = c.dataDirectory;
    st.printFlag = true;
    openPrinterChannel(st.con);
    buildArgumentsTable(st);
  });
}

// The rows --constituents keeps of a case's table (the same for every case of the same
// data files); each row carries its constituent's identity.
std::vector<size_t> chosenRowsOf(const tide::CaseResult& result, const std::string& constituents) {
  std::vector<std::string> names;
  for (const tide::ConstituentRow& row : result.rows) names.push_back(row.name);
  return batch::selectedRows(constituents, names);
}

// The entry number of a row: the shallow-water rows of the helixor build are numbered after
// a gap, as its table shows them.
int entryNumberOf(const BuildSettings& b, const tide::CaseResult& result,
                  const tide::ConstituentRow& row) {
  // With 45 main constituents and a gap of 2, row 45 keeps its number and row 46 becomes entry 48.
  // With a gap of 0 the numbers run on unbroken.
  return row.number > result.mainCount ? row.number + shallowNumberGap(b) : row.number;
}

// Shared by both forms of the table command; --intervals puts its three columns in front. The
// order must match appendCsvRows, where the last two columns come from batch::csvIdentity.
const char* const kCsvHead = "number,name,v0,u,v0_plus_u,f,speed,doodson\n";

// The CSV rows of a case, each after `lead` (the interval's columns of --intervals).
void appendCsvRows(std::string& out, const Case& c, const tide::CaseResult& result,
                   const std::vector<size_t>& chosen, const std::string& lead) {
  for (size_t i : chosen) {
    const tide::ConstituentRow& k = result.rows[i];
    out += lead;
    out += std::to_string(entryNumberOf(*c.build, result, k));
    out += ',';
    out += csvField(pcText(k.name));
    out += ',';
    lib::appendShortestNumber(out, k.V0);
    out += ',';
    // The sum is formed from the row's own u, not from the signed value written here, and is then
    // reduced by itself. For V0 = 20 and u = 350 the columns show -10 for u and 10 for the sum,
    // since 370 loses one turn.
    lib::appendShortestNumber(out, batch::signedDegrees(k.u));
    out += ',';
    lib::appendShortestNumber(out, batch::turnDegrees(k.V0 + k.u));
    out += ',';
    lib::appendShortestNumber(out, k.f);
    // No comma is added before this call: the identity text brings the separator for its columns.
    out += batch::csvIdentity(k);
    out += '\n';
  }
}

// The JSON object of a case, without the line end that closes an output.
std::string jsonTable(const Case& c, const tide::CaseResult& result,
                      const std::vector<size_t>& chosen) {
  // Callers run requireFiniteRows on the same selection first; nothing in this function tests u or
  // f before writing them.
  const BuildSettings& b = *c.build;
  JsonWriter j;
  j.beginObject().key("program").value(b.programName);
  j.key("data").value(c.dataDirectory);
  j.key("satellites").value(satellitesKey(b.satellites));
  j.key("latitude");
  // The key is present in every build, with null where there is no latitude, whereas r1 and r2
  // below are left out altogether when the satellites are omitted.
  if (c.latitude)
    j.value(c.latitude->degrees);
  else
    j.null();
  jsonInterval(j, c.interval, c.typedEnd);
  if (b.satellites != Nodal::omit)
    j.key("r1").value(result.factors.R1).key("r2").value(result.factors.R2);
  jsonElements(j, result.elements);
  j.key("constituents").beginArray();
  for (size_t i : chosen) {
    const tide::ConstituentRow& k = result.rows[i];
    j.beginObject().key("number").value(entryNumberOf(b, result, k)).key("name").value(k.name);
    j.key("v0").value(k.V0).key("u").value(batch::signedDegrees(k.u));
    j.key("v0_plus_u").value(batch::turnDegrees(k.V0 + k.u)).key("f").value(k.f);
    batch::jsonIdentity(j, k);
    j.endObject();
  }
  j.endArray().endObject();
  return j.take();
}

// Looks at the chosen rows alone, so a row that --constituents leaves out cannot end the run here.
// The message names the quantity and the constituent, as in "f of" followed by the row's name.
void requireFiniteRows(const tide::CaseResult& result, const std::vector<size_t>& chosen) {
  for (size_t i : chosen) {
    const tide::ConstituentRow& k = result.rows[i];
    batch::requireFinite(k.u, "u of " + k.name);
    batch::requireFinite(k.f, "f of " + k.name);
  }
}

tide::CaseRequest requestOf(const Case& c) {
  return {.interval = caseIntervalOf(c), .treatment = c.build->satellites, .latitude = c.latitude};
}

// The case computed from its data files as the dialogue's table holds them.
tide::CaseResult computedCase(const Case& c) {
  // The outer wrapper also covers the opening of the data directory, so a fault there is reported
  // in the same terms as one met while computing. The limits are those the dialogue's table is
  // read with, which keeps both paths to the same size of table.
  return lib::inPcTerms([&] {
    pc::HostDisk disk;
    lib::PcDataDirectory files(disk, c.dataDirectory);
    return lib::inPcTable(
        [&] { return tide::computeCase(requestOf(c), files, lib::kPcTableLimits); });
  });
}

std::string tableOutput(const Case& c, Format format) {
  if (format == Format::text) {
    // The case first, so that one whose numbers would not be finite is refused with its
    // reason in every format.
    computedCase(c);
    // The result computed above is dropped: the text is made afresh through the dialogue's code,
    // which reads the data files a second time.
    return tableText(c);
  }
  const tide::CaseResult result = computedCase(c);
  const std::vector<size_t> chosen = chosenRowsOf(result, c.constituents);
  // The check comes before the first byte of CSV or JSON is made, so a refused case gives no
  // partial text.
  requireFiniteRows(result, chosen);
  if (format == Format::csv) {
    std::string out = kCsvHead;
    appendCsvRows(out, c, result, chosen, "");
    return out;
  }
  return jsonTable(c, result, chosen) + "\n";
}

// --- table --intervals ---------------------------------------------------------------------

// The printed table of a case computed from the model: what the dialogue prints for it, the
// rows in the order and with the numbers of the table it builds from the files.
std::string tableTextOf(const Case& c, const tide::CaseResult& result,
                        const tide::ConstituentModel& model) {
  return printedText(c.today, [&](pc::Machine& machine) {
    HelixorState st(machine, *c.build);
    st.titleLine = helixorTitleLine(c.today);
    st.interval = c.interval;
    st.latitude = c.latitude ? c.latitude->degrees : 0;
    // The factors are taken from the result because no data file is read here and
    // buildArgumentsTable, which would set them, is not called.
    st.factors = result.factors;
    st.printFlag = true;
    openPrinterChannel(st.con);
    writeTableHead(st);
    const size_t mains = model.mains.size();
    // The loop runs one step past the last row so that the shallow-water heading is written even
    // when there are no compounds. With 45 mains and no compounds, i = 45 writes the heading and
    // then leaves before touching a row.
    for (size_t i = 0; i <= result.rows.size(); ++i) {
      if (i == mains && c.build->showsShallowHeading) writeShallowWaterHeading(st);
      if (i == result.rows.size()) break;
      const tide::ConstituentRow& row = result.rows[i];
      const int k = entryNumberOf(*c.build, result, row);
      // The slot is the entry number with the gap included, the same number that writeTableRow is
      // given. Rows hold the mains first and then the compounds: with 45 mains, row index 47 takes
      // its name from compounds[2].
      st.table.at(k) = tide::ConstituentEntry{
          .name = i < mains ? model.mains[i].name : model.compounds[i - mains].name,
          .V0 = row.V0,
          .u = row.u,
          .f = row.f};
      writeTableRow(st, k);
    }
    writeTableEnd(st);
  });
}

// The run of `table --intervals`: the data files read once, then each line of the intervals
// file read, computed and written in turn, so that memory stays bounded however many lines
// there are; nothing reaches an output file before the last line is done (standard
// output gets the tables as they are made).
class IntervalsRun {
 public:
  // Keeps references to the common case and the output, so both must outlive the run. Loading
  // happens here, before anything is written, and a fault in the data files therefore ends the run
  // before its first line is read.
  IntervalsRun(const Case& common, Format format, BatchOutput& output)
      : common_(common), format_(format), output_(output) {
    lib::CachedModel cached = lib::inPcTerms([&] {
      pc::HostDisk disk;
      lib::CachedModel m = cache_.modelOf(disk, common.dataDirectory);
      // One check serves all the lines, since they share the model. It counts the gap in the
      // numbering, which matters because tableTextOf stores rows under their numbers with the gap
      // added.
      lib::checkTableLimits(*m.model, shallowNumberGap(*common.build), m.mainPath, m.compoundPath);
      return m;
    });
    model_ = cached.model;
  }

  // Reads the lines of in (named source in messages) and writes the whole output.
  void run(std::FILE* in, const std::string& source) {
    // The calls to the output must keep this order: begin, any number of writes, finish. An
    // exception from a line skips finish, and that is what keeps an unfinished output file from
    // appearing.
    std::string reason;
    if (!output_.begin(reason)) throw OutputFailure{reason};
    if (format_ == Format::csv) put(std::string("from,to,latitude,") + kCsvHead);
    if (format_ == Format::json) put("[");
    const int error = batch::forEachIntervalLine(
        in, [&](const batch::IntervalLine& line) { oneCase(line, source); });
    if (error != 0) throw pc::RunTimeError(pc::fileReadErrorNumber(error), "reading " + source);
    // A file without interval lines still gives a complete result: "[]" in JSON, the heading alone
    // in CSV and nothing in text.
    if (format_ == Format::json) put("]\n");
    if (!output_.finish(reason)) throw OutputFailure{reason};
  }

  // A type of its own, so that the caller can tell a failed output from a bad line or a data fault
  // and end with the status for an output that cannot be written.
  struct OutputFailure {
    std::string reason;
  };

 private:
  void put(const std::string& bytes) {
    std::string reason;
    if (!output_.write(bytes, reason)) throw OutputFailure{reason};
  }

  void oneCase(const batch::IntervalLine& line, const std::string& source) {
    const BuildSettings& b = *common_.build;
    // Each line starts from a fresh copy, so its dates and latitude do not carry over. With
    // --latitude 50, a first line giving 40 is computed at 40 and a second line without a latitude
    // at 50.
    Case c = common_;
    c.interval = intervalOf(line.from, line.to, b, c.typedEnd, "the start date", "the end date");
    // A latitude that the build would not use is an error and not ignored, so the user does not
    // take the table for one of that latitude.
    if (line.latitude && !takesLatitude(b))
      throw UsageError{std::string(b.programName) + " takes no latitude: it " +
                       (b.satellites == Nodal::omit ? "leaves the latitude-dependent satellites out"
                                                    : "uses the fixed latitude factors")};
    if (line.latitude) {
      try {
        c.latitude = batch::latitudeOption(*line.latitude);
      } catch (const UsageError& e) {
        // "--latitude: ..." of the option, here the line's latitude.
        throw UsageError{"the latitude" + e.message.substr(std::strlen("--latitude"))};
      }
    } else if (takesLatitude(b) && !c.latitude) {
      throw UsageError{"no latitude: give it as a third field or with --latitude"};
    }
    tide::CaseResult result;
    try {
      result = lib::inPcTerms([&] { return tide::computeCase(requestOf(c), *model_); });
    } catch (const pc::RunTimeError& e) {
      throw pc::RunTimeError(
          e.number(), e.doing() + " (line " + std::to_string(line.number) + " of " + source + ")");
    }
    // The names are matched once, at the first case. The choice is a list of row positions, and it
    // stays valid because every case is computed from the same model and so has its rows in the
    // same order.
    if (!chosen_) chosen_ = chosenRowsOf(result, c.constituents);
    if (format_ == Format::text) {
      put(tableTextOf(c, result, *model_));
      return;
    }
    requireFiniteRows(result, *chosen_);
    if (format_ == Format::json) {
      // The comma goes before each object but the first, because it is not known while writing
      // whether another line will follow. first_ changes only after the write has succeeded.
      put((first_ ? "" : ",") + jsonTable(c, result, *chosen_));
      first_ = false;
      return;
    }
    // The lead holds three columns and ends in a comma, ready for the entry number. Without a
    // latitude the third stays empty, as in "2024/01/01,2024/01/31,,".
    std::string lead = dateOut(c.interval.startDate) + "," + dateOut(c.typedEnd) + ",";
    if (c.latitude) lib::appendShortestNumber(lead, c.latitude->degrees);
    lead += ',';
    // The rows are gathered so that a case goes to the output in one write.
    std::string rows;
    appendCsvRows(rows, c, result, *chosen_, lead);
    put(rows);
  }

  const Case& common_;
  Format format_;
  BatchOutput& output_;
  lib::ModelCache cache_;
  std::shared_ptr<const tide::ConstituentModel> model_;
  std::optional<std::vector<size_t>> chosen_;
  bool first_ = true;
};

// Needs only the interval, the build and today's date from the case; no data file is read. The
// text format works from the elements record itself, the other two from its values in degrees.
std::string elementsOutput(const Case& c, Format format) {
  const DateInterval& iv = c.interval;
  if (format == Format::text) {
    const ElementsRecord e = elementsAt({.startJd = iv.startDate.jd, .middleJd = iv.midJd});
    return printedText(c.today, [&](pc::Machine& machine) {
      Console con(machine);
      openPrinterChannel(con);
      // The report has to be drawn first: the copy to the printer is given only the console and
      // takes the report from it.
      drawElementsReport(con, helixorTitleLine(c.today), iv, e);
      copyElementsReportToPrinter(con);
    });
  }
  const ElementsInDegrees e =
      tide::inDegrees(elementsAt({.startJd = iv.startDate.jd, .middleJd = iv.midJd}));
  if (format == Format::csv) {
    // The heading and the row grow in the same loop, so a column cannot lose its name.
    std::string head = "start_jd,middle_jd",
                row = shortestNumber(iv.startDate.jd) + "," + shortestNumber(iv.midJd);
    for (const ElementValue& v : kElementValues) {
      head += std::string(",") + v.key;
      row += "," + shortestNumber(e.*v.field);
    }
    return head + "\n" + row + "\n";
  }
  JsonWriter j;
  j.beginObject().key("program").value(c.build->programName);
  jsonInterval(j, iv, c.typedEnd);
  jsonElements(j, e);
  j.endObject();
  return j.text();
}

using batch::tell;

}  // namespace

// Each name accepted here needs its branch in runHelixorBatch. One that is missing there would
// fall through to the code for table and elements and be parsed as one of them.
bool isHelixorBatchCommand(const char* firstArgument) {
  const std::string a = firstArgument;
  return a == "table" || a == "elements" || batch::isConstituentCommand(a) ||
         batch::isPredictionCommand(a) || batch::isAnalysisCommand(a) || a == "stations" ||
         web::isServeCommand(a);
}

std::string helixorBatchHelp(const BuildSettings& b) {
  const std::string p = b.programName;
  return "Commands (no dialogue; CSV, JSON or text on standard output):\n" +
         batch::predictionCommandsHelp(batch::caseBuildOf(b.satellites)) +
         batch::analysisCommandHelp(b.programName) + batch::stationsCommandHelp(p) + "  " + p +
         " table [--data DIR] --from DATE --to DATE" + (takesLatitude(b) ? " --latitude DEG" : "") +
         " [...]\n      the arguments table of one interval\n  " + p +
         " elements --from DATE --to DATE [...]\n      its elements record\n"
         "See '" +
         p + " table --help' and '" + p + " elements --help'.\n" +
         batch::constituentCommandsHelp(batch::caseBuildOf(b.satellites)) +
         web::serveCommandHelp(b.programName);
}

// Reads argv[1] without looking at argc, so the caller must have found a command there, as
// isHelixorBatchCommand tells. Commands with runners of their own return before any option is
// parsed here.
int runHelixorBatch(int argc, char** argv, const BuildSettings& b) {
  pc::endUncaughtInWords((std::string(b.programName) + " " + argv[1]).c_str());
  if (web::isServeCommand(argv[1])) return web::runServe(argc, argv, b.programName);
  if (batch::isPredictionCommand(argv[1]))
    return batch::runPredictionCommand(argc, argv, batch::caseBuildOf(b.satellites));
  if (batch::isAnalysisCommand(argv[1]))
    return batch::runAnalysisCommand(argc, argv, b.programName);
  if (std::string(argv[1]) == "stations")
    return batch::runStationsCommand(argc, argv, b.programName);
  if (batch::isConstituentCommand(argv[1]))
    return batch::runConstituentCommand(argc, argv, batch::caseBuildOf(b.satellites));
  const std::string program = std::string(b.programName) + " " + argv[1];
  Case c;
  c.build = &b;
  Format format;
  BatchOutput output;
  try {
    const Command cmd = parseCommand(argc, argv, b);
    // Help is answered before the options are checked, so it works without the required dates or a
    // latitude.
    if (cmd.help) {
      std::fputs((cmd.name == "table" ? tableHelp(b) : elementsHelp(b)).c_str(), stdout);
      return pc::kExitNormal;
    }
    format = formatOf(cmd.values);
    c.today = todayOf(cmd);
    const auto intervals = cmd.values.find("--intervals");
    if (intervals != cmd.values.end()) {
      if (cmd.values.count("--from") || cmd.values.count("--to"))
        throw UsageError{"--intervals and --from/--to are exclusive: give one or the other"};
      if (intervals->second.empty()) throw UsageError{"--intervals needs a file name or -"};
    } else {
      c.interval = intervalOf(required(cmd, "--from"), required(cmd, "--to"), b, c.typedEnd);
    }
    if (cmd.name == "table") {
      c.dataDirectory = batch::dataDirectoryOf(cmd.values);
      // The output is told of each file the run will read before prepare is called; the intervals
      // file is added further down for the same reason.
      for (const char* name : {"TIDE3X.DAT", "TIDE3Y.DAT"})
        output.readsDataFile(c.dataDirectory, name);
      // A single table must have its latitude now. With --intervals the option is only a default:
      // it is checked here if given, and otherwise oneCase demands a latitude from each line.
      if (takesLatitude(b) && (intervals == cmd.values.end() || cmd.values.count("--latitude")))
        c.latitude = batch::latitudeOption(required(cmd, "--latitude"));
      if (auto it = cmd.values.find("--constituents"); it != cmd.values.end()) {
        if (it->second.empty()) throw UsageError{"--constituents needs a value"};
        if (format == Format::text)
          throw UsageError{"--constituents is for CSV and JSON: the text is the whole table"};
        c.constituents = it->second;
      }
    }
    std::string reason;
    auto out = cmd.values.find("--output");
    if (out != cmd.values.end() && out->second.empty())
      throw UsageError{"--output needs a file name"};
    if (intervals != cmd.values.end()) {
      const std::string& source = intervals->second;
      // Closes the intervals file on every way out. Standard input is never put into it and so is
      // left open.
      std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
      if (source != "-") {
        // Splits the path as readsDataFile takes it, a directory and a name: "runs/may.txt" gives
        // "runs/" and "may.txt", while "may.txt" alone gives "." and "may.txt".
        const size_t slash = source.rfind('/');
        output.readsDataFile(slash == std::string::npos ? "." : source.substr(0, slash + 1),
                             source.substr(slash == std::string::npos ? 0 : slash + 1));
        file.reset(std::fopen(source.c_str(), "rb"));
        if (!file) throw pc::RunTimeError(pc::fileOpenErrorNumber(errno), "reading " + source);
        // Only a file is read: a device or FIFO could give lines without end.
        if (const pc::InputRead kind = pc::regularFileCheck(file.get()); !kind)
          throw pc::RunTimeError(pc::kPathFileAccessError,
                                 "reading " + source + ": " + pc::inputFaultText(kind, 0));
      }
      if (!output.prepare(out == cmd.values.end() ? "" : out->second, reason)) {
        tell(program, reason);
        return pc::kExitCouldNotStart;
      }
      // Built outside the inner try, so a fault in the data files goes straight to the last
      // handler and is not worded as a fault of the intervals file.
      IntervalsRun run(c, format, output);
      try {
        run.run(source == "-" ? stdin : file.get(), source == "-" ? "standard input" : source);
      } catch (const IntervalsRun::OutputFailure& failure) {
        tell(program, failure.reason);
        return pc::kExitCouldNotStart;
      } catch (const UsageError& u) {
        // Puts the name of the intervals file before the reason and throws again, so the outer
        // handler reports it like any other bad command line.
        throw UsageError{"--intervals " + source + ", " + u.message};
      }
      return pc::kExitNormal;
    }
    if (!output.prepare(out == cmd.values.end() ? "" : out->second, reason)) {
      tell(program, reason);
      return pc::kExitCouldNotStart;
    }
    // The whole result exists in memory before commit is called, so a fault while computing leaves
    // nothing written. A destination that cannot be used has already been reported by prepare,
    // before this work starts.
    const std::string bytes =
        cmd.name == "table" ? tableOutput(c, format) : elementsOutput(c, format);
    if (!output.commit(bytes, reason)) {
      tell(program, reason);
      return pc::kExitCouldNotStart;
    }
    return pc::kExitNormal;
  } catch (...) {
    // Receives usage errors, data faults and whatever else was thrown, and its result is the exit
    // status of the run.
    return batch::endOfRun(program, std::current_exception());
  }
}

}  // namespace helixor
