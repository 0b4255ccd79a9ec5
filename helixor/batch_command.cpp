#include "helixor/batch_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_common.h"
#include "batch/case_builds.h"
#include "batch/constituent_columns.h"
#include "batch/constituent_commands.h"
#include "helixor/arguments_table.h"
#include "helixor/core/case.h"
#include "helixor/core/constituent_model.h"
#include "helixor/core/constituent_passes.h"
#include "helixor/core/degrees.h"
#include "helixor/core/elements_at.h"
#include "helixor/driver.h"
#include "helixor/elements_report.h"
#include "helixor/helixor_state.h"
#include "lib/batch_options.h"
#include "lib/batch_output.h"
#include "lib/core_errors.h"
#include "lib/data_halt.h"
#include "lib/date_interval.h"
#include "lib/pc_data_files.h"
#include "lib/printed_text.h"
#include "lib/strict_date.h"
#include "platform/exit_status.h"
#include "platform/pc_error.h"

using lib::BatchOptions;
using lib::BatchOutput;
using lib::closeDateInterval;
using lib::Console;
using lib::csvField;
using lib::DataHalt;
using lib::DateInterval;
using lib::DateRecord;
using lib::IntervalProblem;
using lib::JsonWriter;
using lib::openPrinterChannel;
using lib::parseStrictDate;
using lib::pcText;
using lib::printedText;
using lib::readBatchOptions;
using lib::shortestNumber;
using tide::ArgumentsTable;
using tide::argumentSum;
using tide::computeArgumentsTable;
using tide::ConstituentEntry;
using tide::elementDegrees;
using tide::elementsAt;
using tide::ElementsInDegrees;
using tide::ElementsRecord;
using tide::fixedLatitudeFactors;
using tide::LatitudeFactors;
using tide::latitudeFactors;
using tide::NumberedConstituent;
using tide::SatelliteTreatment;
using tide::treatmentKey;
using tide::unpaddedName;

namespace helixor {

namespace {

using batch::Format;
using batch::formatOf;

struct Command {
  std::string name;  // "table" or "elements"
  std::map<std::string, std::string> values;
  bool help = false;
};

using UsageError = lib::BatchUsageError;

bool takesLatitude(const BuildSettings& b) {
  return b.satellites == SatelliteTreatment::latitudeFactors;
}

int maxTypedSpan(const BuildSettings& b) {
  return static_cast<int>(tide::kMaxIntervalDays) - (b.intervalEndInclusive ? 1 : 0);
}

tide::IntervalEnd endRuleOf(const BuildSettings& b) {
  return b.intervalEndInclusive ? tide::IntervalEnd::inclusive : tide::IntervalEnd::exclusive;
}

std::string tableUsage(const BuildSettings& b) {
  std::string p = b.programName;
  return "Usage: " + p + " table --data DIR --from DATE --to DATE" +
         (takesLatitude(b) ? " --latitude DEG" : "") +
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
    case SatelliteTreatment::latitudeFactors:
      return "The latitude-dependent satellites are scaled by the latitude factors R1, R2\n"
             "of --latitude.";
    case SatelliteTreatment::omit:
      return "The latitude-dependent satellites are left out.";
    case SatelliteTreatment::fixedFactors:
      return "The latitude-dependent satellites are scaled by the fixed factors\n"
             "R1 = -0.91674, R2 = 1.99024.";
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
         "  --today DATE    the date in the title line of the text (default: today)\n"
         "  --help          show this help and exit\n\n" +
         std::string(
             readsData
                 ? "Exit status: 0 done, 1 a data file cannot be opened or read, 2 data halt\n"
                   "(a data file contradicts itself or needs more than 150 entries), 4 the output\n"
                   "cannot be written, 64 bad command line. On an error the message goes to\n"
                   "standard error and no output is written.\n"
                 : "Exit status: 0 done, 4 the output cannot be written, 64 bad command line.\n"
                   "On an error the message goes to standard error and no output is written.\n");
}

std::string tableHelp(const BuildSettings& b) {
  std::string text = tableUsage(b);
  text +=
      "The arguments table of one interval without the dialogue: V0, u, V0 + u\n"
      "(degrees) and the node factor f of every constituent of DIR/TIDE3X.DAT and\n"
      "DIR/TIDE3Y.DAT.\n" +
      satellitesText(b) + "\n\nOptions:\n";
  text += "  --data DIR      directory with TIDE3X.DAT and TIDE3Y.DAT (any letter case)\n";
  text += dateOptionsHelp(b, true);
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
  text += b.satellites == SatelliteTreatment::omit ? "" : "r1, r2, ";
  text +=
      "elements\n(degrees), constituents [{number, name, v0, u, v0_plus_u, f, speed, doodson,\n"
      "doodson_numbers (the multipliers of tau, s, h, p, N' and p1)}]. A value that\n"
      "would not be finite (a latitude very near 0) ends the run with status 1.\n";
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

Command parseCommand(int argc, char** argv, const BuildSettings& b) {
  Command c;
  c.name = argv[1];
  std::vector<std::string> known = {"--from", "--to", "--format", "--output", "--today"};
  if (c.name == "table") {
    known.insert(known.end(), {"--data", "--constituents"});
    if (takesLatitude(b)) known.push_back("--latitude");
  }
  BatchOptions options = readBatchOptions(argc, argv, 2, known, [&](const std::string& arg) {
    if (arg != "--latitude") return std::string();
    if (c.name == "elements")
      return std::string(b.programName) +
             " elements takes no --latitude: the elements do not depend on the station";
    return std::string(b.programName) + " takes no --latitude: it " +
           (b.satellites == SatelliteTreatment::omit
                ? "leaves the latitude-dependent satellites out"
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

pc::SystemDate todayOf(const Command& c) {
  auto it = c.values.find("--today");
  if (it == c.values.end()) return pc::systemToday();
  DateRecord d;
  std::string reason;
  if (!parseStrictDate(it->second, "GRG", d, reason)) throw UsageError{"--today: " + reason};
  return pc::SystemDate{d.year, d.month, d.day};
}

// The interval as the dialogue of the build makes it from the two typed dates; also the
// end date as given, for the output.
DateInterval intervalOf(const Command& c, const BuildSettings& b, DateRecord& typedEnd) {
  DateInterval iv;
  iv.endInclusive = b.intervalEndInclusive;
  iv.textForm = b.dateTextForm;
  std::string reason;
  if (!parseStrictDate(required(c, "--from"), "XXX", iv.startDate, reason))
    throw UsageError{"--from: " + reason};
  if (!parseStrictDate(required(c, "--to"), iv.startDate.calendar, iv.endDate, reason))
    throw UsageError{"--to: " + reason};
  typedEnd = iv.endDate;
  try {
    tide::caseIntervalOfDays(iv.startDate.jd, iv.endDate.jd, endRuleOf(b));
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

constexpr ElementValue kElementValues[] = {
    {"s", &ElementsInDegrees::s},         {"h", &ElementsInDegrees::h},
    {"p", &ElementsInDegrees::p},         {"p1", &ElementsInDegrees::p1},
    {"N", &ElementsInDegrees::N},         {"w", &ElementsInDegrees::w},
    {"i", &ElementsInDegrees::i},         {"I", &ElementsInDegrees::I},
    {"nu", &ElementsInDegrees::nu},       {"xi", &ElementsInDegrees::xi},
    {"nu1", &ElementsInDegrees::nuPrime}, {"nu2", &ElementsInDegrees::nuDoublePrime},
    {"qu", &ElementsInDegrees::QU},       {"r", &ElementsInDegrees::R},
};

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

std::string tableText(const Case& c) {
  return printedText(c.today, [&](pc::Machine& machine) {
    HelixorState st(machine, *c.build);
    st.titleLine = helixorTitleLine(c.today);
    st.interval = c.interval;
    st.elements = elementsAt({.startJd = c.interval.startDate.jd, .middleJd = c.interval.midJd});
    st.latitude = c.latitude ? c.latitude->degrees : 0;
    st.dataDirectory = c.dataDirectory;
    st.printFlag = true;
    openPrinterChannel(st.con);
    buildArgumentsTable(st);
  });
}

std::string tableOutput(const Case& c, Format format) {
  if (format == Format::text) {
    // The case first, so that one whose numbers would not be finite is refused with its
    // reason in every format.
    lib::inPcTerms([&] {
      pc::HostDisk disk;
      lib::PcDataDirectory files(disk, c.dataDirectory);
      return tide::computeCase(
          {.interval = caseIntervalOf(c), .treatment = c.build->satellites, .latitude = c.latitude},
          files);
    });
    return tableText(c);
  }
  const BuildSettings& b = *c.build;
  const tide::CaseRequest request{
      .interval = caseIntervalOf(c), .treatment = b.satellites, .latitude = c.latitude};
  tide::ConstituentModel model;
  const tide::CaseResult result = lib::inPcTerms([&] {
    pc::HostDisk disk;
    lib::PcDataDirectory files(disk, c.dataDirectory);
    tide::CaseResult r = tide::computeCase(request, files);
    model = tide::readConstituentModel(files);
    return r;
  });
  std::vector<tide::ConstituentIdentity> ids;
  std::vector<std::string> names;
  for (size_t i = 0; i < result.rows.size(); ++i) {
    ids.push_back(model.identity(i));
    names.push_back(result.rows[i].name);
    if (ids.back().name != names.back())
      throw std::logic_error("the constituent model and the table disagree at " + names.back());
  }
  const std::vector<size_t> chosen = batch::selectedRows(c.constituents, names);
  for (size_t i : chosen) {
    const tide::ConstituentRow& k = result.rows[i];
    batch::requireFinite(k.u, "u of " + k.name);
    batch::requireFinite(k.f, "f of " + k.name);
  }
  // The shallow-water rows of the helixor build are numbered after a gap, as its table shows
  // them.
  const int gap = shallowNumberGap(b);
  auto numberOf = [&](const tide::ConstituentRow& row) {
    return row.number > result.mainCount ? row.number + gap : row.number;
  };
  if (format == Format::csv) {
    std::string out = "number,name,v0,u,v0_plus_u,f,speed,doodson\n";
    for (size_t i : chosen) {
      const tide::ConstituentRow& k = result.rows[i];
      out += std::to_string(numberOf(k)) + "," + csvField(pcText(k.name)) + "," +
             shortestNumber(k.V0) + "," + shortestNumber(batch::signedDegrees(k.u)) + "," +
             shortestNumber(batch::turnDegrees(k.V0 + k.u)) + "," + shortestNumber(k.f) +
             batch::csvIdentity(ids[i]) + "\n";
    }
    return out;
  }
  JsonWriter j;
  j.beginObject().key("program").value(b.programName);
  j.key("satellites").value(treatmentKey(b.satellites));
  j.key("latitude");
  if (c.latitude)
    j.value(c.latitude->degrees);
  else
    j.null();
  jsonInterval(j, c.interval, c.typedEnd);
  if (b.satellites != SatelliteTreatment::omit)
    j.key("r1").value(result.factors.R1).key("r2").value(result.factors.R2);
  jsonElements(j, result.elements);
  j.key("constituents").beginArray();
  for (size_t i : chosen) {
    const tide::ConstituentRow& k = result.rows[i];
    j.beginObject().key("number").value(numberOf(k)).key("name").value(k.name);
    j.key("v0").value(k.V0).key("u").value(batch::signedDegrees(k.u));
    j.key("v0_plus_u").value(batch::turnDegrees(k.V0 + k.u)).key("f").value(k.f);
    batch::jsonIdentity(j, ids[i]);
    j.endObject();
  }
  j.endArray().endObject();
  return j.text();
}

std::string elementsOutput(const Case& c, Format format) {
  const DateInterval& iv = c.interval;
  if (format == Format::text) {
    const ElementsRecord e = elementsAt({.startJd = iv.startDate.jd, .middleJd = iv.midJd});
    return printedText(c.today, [&](pc::Machine& machine) {
      Console con(machine);
      openPrinterChannel(con);
      drawElementsReport(con, helixorTitleLine(c.today), iv, e);
      copyElementsReportToPrinter(con);
    });
  }
  const ElementsInDegrees e =
      tide::inDegrees(elementsAt({.startJd = iv.startDate.jd, .middleJd = iv.midJd}));
  if (format == Format::csv) {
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

bool isHelixorBatchCommand(const char* firstArgument) {
  const std::string a = firstArgument;
  return a == "table" || a == "elements" || batch::isConstituentCommand(a);
}

std::string helixorBatchHelp(const BuildSettings& b) {
  const std::string p = b.programName;
  return "\nBatch commands (no dialogue; CSV, JSON or text on standard output):\n  " + p +
         " table --data DIR --from DATE --to DATE" + (takesLatitude(b) ? " --latitude DEG" : "") +
         " [...]\n      the arguments table of one interval\n  " + p +
         " elements --from DATE --to DATE [...]\n      its elements record\n"
         "See '" +
         p + " table --help' and '" + p + " elements --help'.\n" +
         batch::constituentCommandsHelp(batch::caseBuildOf(b.satellites));
}

int runHelixorBatch(int argc, char** argv, const BuildSettings& b) {
  if (batch::isConstituentCommand(argv[1]))
    return batch::runConstituentCommand(argc, argv, batch::caseBuildOf(b.satellites));
  const std::string program = std::string(b.programName) + " " + argv[1];
  Case c;
  c.build = &b;
  Format format;
  BatchOutput output;
  try {
    const Command cmd = parseCommand(argc, argv, b);
    if (cmd.help) {
      std::fputs((cmd.name == "table" ? tableHelp(b) : elementsHelp(b)).c_str(), stdout);
      return pc::kExitNormal;
    }
    format = formatOf(cmd.values);
    c.today = todayOf(cmd);
    c.interval = intervalOf(cmd, b, c.typedEnd);
    if (cmd.name == "table") {
      c.dataDirectory = required(cmd, "--data");
      for (const char* name : {"TIDE3X.DAT", "TIDE3Y.DAT"})
        output.readsDataFile(c.dataDirectory, name);
      if (takesLatitude(b)) c.latitude = batch::latitudeOption(required(cmd, "--latitude"));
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
    if (!output.prepare(out == cmd.values.end() ? "" : out->second, reason)) {
      tell(program, reason);
      return pc::kExitCouldNotStart;
    }
    const std::string bytes =
        cmd.name == "table" ? tableOutput(c, format) : elementsOutput(c, format);
    if (!output.commit(bytes, reason)) {
      tell(program, reason);
      return pc::kExitCouldNotStart;
    }
    return pc::kExitNormal;
  } catch (const UsageError& u) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
                 u.message.c_str(), program.c_str());
    return pc::kExitUsage;
  } catch (const batch::NonFiniteValue& e) {
    tell(program, std::string("error 6 (overflow): ") + e.what());
    return pc::kExitErrorReport;
  } catch (const pc::RunTimeError& error) {
    tell(program, pc::describeError(error));
    return pc::kExitErrorReport;
  } catch (const DataHalt& halt) {
    tell(program, "data halt" + (halt.source().empty() ? "" : " reading " + halt.source()) + ": " +
                      halt.what());
    return pc::kExitDataHalt;
  } catch (const pc::StartupFailure& failure) {
    tell(program, failure.what());
    return pc::kExitCouldNotStart;
  }
}

}  // namespace helixor
