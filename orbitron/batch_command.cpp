/*
 * Turns one command line into a table of f and u without any dialogue. Options become a list of
 * entry numbers and either a date or a node range, and bad input is thrown as UsageError before
 * the output is prepared. A date gives one set of elements, whose document is built whole and
 * committed in one call. A node range is streamed instead, in pieces between begin and finish,
 * because its length has no fixed bound. Both paths take the chosen entries in the same order and
 * report an output failure as false plus a reason, which the entry point turns into an exit
 * status.
 */
#include "orbitron/batch_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "batch/batch_common.h"
#include "batch/batch_options.h"
#include "batch/batch_output.h"
#include "batch/constituent_columns.h"
#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/nodeprcs.h"
#include "lib/templates.h"
#include "orbitron/node_menu.h"
#include "pcbridge/strict_date.h"
#include "platform/exit_status.h"
#include "platform/last_resort.h"

using lib::appendShortestNumber;
using lib::applyTemplate;
using lib::BatchOptions;
using lib::BatchOutput;
using lib::DateRecord;
using lib::JsonWriter;
using lib::parseStrictDate;
using lib::readBatchOptions;
using lib::shortestNumber;
using tide::CaseInstants;
using tide::computeStandardFactors;
using tide::elementsAt;
using tide::ElementsRecord;
using tide::loadStandardNames;
using tide::StandardConstituent;
using tide::StandardConstituentTable;
using tide::standardUDegrees;

namespace orbitron {

namespace {

constexpr const char* kProgram = "orbitron table";

using batch::Format;
using batch::formatOf;
using batch::numberOf;
using tide::kEpoch2000;

using UsageError = lib::BatchUsageError;

// Degrees, with step signed in the direction of travel. Once nodeRangeOf has returned it, step is
// not 0 and does not lead away from to; from may equal to, which gives a single row.
struct NodeRange {
  double from = 0, to = 0, step = 0;
};

// The counts, limits and column lists are plain text here, so a change to kLastStandardEntry, the
// longitude limit or the CSV headers below must be repeated by hand.
const char* kHelp =
    "Usage: orbitron table --date DATE [--constituents LIST] [--format F]\n"
    "                      [--output FILE]\n"
    "       orbitron table --node FROM:TO:STEP [--constituents LIST] [--format F]\n"
    "                      [--output FILE]\n"
    "The node factor f and the nodal correction u (degrees: -180 to 180 in CSV and\n"
    "JSON, 0 to 360 in the text) of the 37 standard constituents, or of the ones\n"
    "named, by the closed formulas, without the dialogue.\n\n"
    "Options:\n"
    "  --date DATE           f and u from the elements at 0 h of DATE (YYYY/MM/DD or\n"
    "                        YYYY-MM-DD; Julian calendar before 1582/10/15)\n"
    "  --node FROM:TO:STEP   what the plot draws: every element at the epoch 2000.0\n"
    "                        but the node longitude N, set to FROM, FROM+STEP, ...\n"
    "                        up to TO included (degrees, -1e9 to 1e9, reduced to\n"
    "                        one turn; the step must lead from FROM to TO; rows\n"
    "                        are written as they are made, in bounded memory, as\n"
    "                        many as the output can take)\n"
    "  --constituents LIST   menu numbers (1 to 37) or names, separated by commas\n"
    "                        (blanks around them allowed; names in any letter case,\n"
    "                        matched whole, the IHO list's names and the usual\n"
    "                        aliases too: LAM2, RHO, ...); default: all 37\n"
    "  --format FORMAT       csv (the default), json or text\n"
    "  --output FILE         write FILE, complete or not at all, not standard output\n"
    "                        (- is standard output)\n"
    "  --help                show this help and exit\n\n"
    "CSV columns: number,name,f,u,speed,doodson with --date; n,number,name,f,u,\n"
    "speed,doodson with --node (n is N in degrees). speed in degrees per mean solar\n"
    "hour; doodson the Doodson number 255.555 (JSON: also doodson_numbers, the\n"
    "multipliers of tau, s, h, p, N' and p1). Shortest round-trip numbers.\n"
    "Exit status: 0 done, 4 the output cannot be written, 64 bad command line.\n";

// Needs a table already filled by loadStandardNames. Entries count from 1, not 0.
std::string validNames(const StandardConstituentTable& t) {
  std::string names;
  for (int k = 1; k <= kLastStandardEntry; ++k) names += (k > 1 ? " " : "") + t.entry[k].name;
  return names;
}

// The result keeps the order of the list and its repeats, so a constituent named twice gets two
// rows. It is never empty: each item either adds an entry or throws. The table serves only the
// error message.
std::vector<int> chosenEntries(const std::map<std::string, std::string>& values,
                               const StandardConstituentTable& t) {
  std::vector<int> chosen;
  auto it = values.find("--constituents");
  if (it == values.end()) {
    for (int k = 1; k <= kLastStandardEntry; ++k) chosen.push_back(k);
    return chosen;
  }
  const std::string& list = it->second;
  size_t start = 0;
  for (;;) {
    // For "M2, S2" the first pass takes "M2" up to the comma at 2, and the second starts at 3 and
    // takes " S2" to the end of the text.
    const size_t comma = list.find(',', start);
    std::string name =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Blanks around a name are not part of it.
    const size_t first = name.find_first_not_of(' ');
    // An item of blanks alone has no first character to cut from, so it becomes the empty name and
    // still goes through the lookup.
    name = first == std::string::npos ? ""
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
    name = upperCase(name);
    // A menu number or a name.
    int found = 0;
    double number = 0;
    // The range and whole-number tests come before the cast, so 0, 38 or 1.5 is not cut to an
    // entry number but looked up as a name.
    if (numberOf(name, number) && number >= 1 && number <= kLastStandardEntry &&
        number == std::floor(number))
      found = static_cast<int>(number);
    else
      found = tide::standardNumberOf(batch::dataFileName(name));
    // Entries start at 1, which leaves 0 free to mean not found.
    if (!found)
      throw UsageError{"no standard constituent '" + name + "'; the names are: " + validNames(t)};
    chosen.push_back(found);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return chosen;
}

// The number of node longitudes FROM, FROM + STEP, ... that do not pass TO (a rounding
// error of the repeated sum short of TO still counts TO in).
double tolerance(const NodeRange& r) {
  // A billionth of a step. From 0 by 0.1, the third sum is 0.30000000000000004, just past a TO of
  // 0.3; the 1e-10 allowed here keeps that last row.
  return std::fabs(r.step) * 1e-9;
}

// The sign of the step decides which side of TO is outside, so a falling range such as 360 to 0 by
// -30 works too. The step must not be 0.
bool withinRange(const NodeRange& r, double n) {
  return r.step > 0 ? n <= r.to + tolerance(r) : n >= r.to - tolerance(r);
}

NodeRange nodeRangeOf(const std::string& text) {
  NodeRange r;
  const size_t a = text.find(':');
  // Without a first colon b is npos as well, so one test below covers either colon missing.
  const size_t b = a == std::string::npos ? a : text.find(':', a + 1);
  // Exactly two colons are accepted, and the colon tests come first so that the cuts have valid
  // positions. "0:360:30" has a = 1 and b = 5, giving "0", "360" and "30".
  if (b == std::string::npos || text.find(':', b + 1) != std::string::npos ||
      !numberOf(text.substr(0, a), r.from) || !numberOf(text.substr(a + 1, b - a - 1), r.to) ||
      !numberOf(text.substr(b + 1), r.step))
    throw UsageError{"--node needs FROM:TO:STEP, three numbers of degrees"};
  for (double n : {r.from, r.to})
    if (!tide::isUsableNodeLongitude(n))
      throw UsageError{"--node: " + shortestNumber(n) +
                       " is beyond 1e9 degrees, too large to reduce to one turn with precision"};
  if (r.step == 0) throw UsageError{"--node: the step must not be 0"};
  // Opposite signs mean the step moves away from TO: 0:360:-30 gives 360 x -30, below 0. FROM
  // equal to TO gives 0 and passes with a step of either sign.
  if ((r.to - r.from) * r.step < 0)
    throw UsageError{"--node: a step of " + shortestNumber(r.step) + " does not lead from " +
                     shortestNumber(r.from) + " to " + shortestNumber(r.to)};
  return r;
}

// u as the text shows it, 0 to 360.
double uDegrees(const StandardConstituent& c) {
  return standardUDegrees(c.u);
}

// u as CSV and JSON give it, in (-180, 180].
double machineU(const StandardConstituent& c) {
  // Starts from the same degrees as uDegrees, so the formats differ by a whole turn at most: 350
  // in the text is -10 here.
  return batch::signedDegrees(standardUDegrees(c.u));
}

std::string dateOut(const DateRecord& d) {
  return batch::dateOut({d.year, d.month, d.day});
}

// A null nodeTemplate leaves out the longitude column, and n is then ignored. The name field is
// six characters wide, cutting longer names and padding shorter ones. The cast of k is needed
// because TemplateValue holds a double, an int16_t or a string and takes no plain int.
std::string textRow(const char* nodeTemplate, double n, int k, const std::string& name, double f,
                    double u) {
  std::string row = nodeTemplate ? applyTemplate(nodeTemplate, {n}) : "";
  return row + applyTemplate("  ###  \\    \\", {static_cast<int16_t>(k), name}) +
         applyTemplate("  ##.######  ####.####", {f, u}) + "\n";
}

// Expects entry numbers as chosenEntries gives them. All the standard factors are computed, then
// only the chosen entries are written.
std::string dateOutput(const DateRecord& date, const std::vector<int>& chosen, Format format) {
  const ElementsRecord e = elementsAt(CaseInstants::at(date.jd));
  StandardConstituentTable t;
  loadStandardNames(t);
  computeStandardFactors(t, e);
  if (format == Format::csv) {
    std::string out = "number,name,f,u,speed,doodson\n";
    for (int k : chosen)
      out += std::to_string(k) + "," + t.entry[k].name + "," + shortestNumber(t.entry[k].f) + "," +
             shortestNumber(machineU(t.entry[k])) + batch::csvIdentity(tide::standardIdentity(k)) +
             "\n";
    return out;
  }
  if (format == Format::text) {
    // A Julian date at 0 h ends in .5, so one decimal shows it in full, as in 2451544.5.
    std::string out = "NODE FACTORS AT " + dateOut(date) + " 0 H (JD " +
                      applyTemplate("#######.#", {date.jd}) +
                      ")\n\n   NO  NAME          F         U\n";
    for (int k : chosen)
      out += textRow(nullptr, 0, k, t.entry[k].name, t.entry[k].f, uDegrees(t.entry[k]));
    return out;
  }
  JsonWriter j;
  j.beginObject().key("program").value("orbitron");
  j.key("date").beginObject().key("date").value(dateOut(date)).key("jd").value(date.jd).endObject();
  j.key("constituents").beginArray();
  for (int k : chosen) {
    j.beginObject()
        .key("number")
        .value(k)
        .key("name")
        .value(t.entry[k].name)
        .key("f")
        .value(t.entry[k].f)
        .key("u")
        .value(machineU(t.entry[k]));
    batch::jsonIdentity(j, tide::standardIdentity(k));
    j.endObject();
  }
  j.endArray().endObject();
  return j.text();
}

// Writes straight into the row buffer without a temporary string. A 32-bit int needs at most 11
// characters, so the 16 here suffice and ec is not looked at.
void appendInteger(std::string& out, int k) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, k);
  out.append(digits, end);
}

// The rows over the node range, written to output as they are made (each constituent's
// own node sweep, as the plot makes it); false with the reason when the output fails.
bool writeNodeOutput(BatchOutput& output, const NodeRange& r, const std::vector<int>& chosen,
                     Format format, std::string& reason) {
  // sweeps, ids and csvIds run parallel to chosen: index s means the same constituent in each, so
  // they must be filled in the same order.
  std::vector<tide::StandardNodeSweep> sweeps;
  for (int k : chosen) sweeps.emplace_back(k, kEpoch2000);
  // Each constituent's identity columns, the same on every row.
  std::vector<std::string> csvIds;
  std::vector<tide::StandardIdentity> ids;
  for (int k : chosen) {
    ids.push_back(tide::standardIdentity(k));
    csvIds.push_back(batch::csvIdentity(ids.back()));
  }
  if (!output.begin(reason)) return false;
  // The size is tested after each longitude, not each row, so the buffer can pass this mark by one
  // longitude's rows.
  const size_t kPiece = 1 << 16;
  std::string out;
  out.reserve(kPiece + 256);
  JsonWriter j;
  if (format == Format::csv) out = "n,number,name,f,u,speed,doodson\n";
  if (format == Format::text)
    out =
        "NODE FACTORS OVER THE NODE LONGITUDE N, OTHER ELEMENTS FOR 2000.0\n\n"
        "      N     NO  NAME          F         U\n";
  if (format == Format::json)
    j.beginObject()
        .key("program")
        .value("orbitron")
        .key("epoch_jd")
        .value(kEpoch2000)
        .key("rows")
        .beginArray();
  // The longitude advances by repeated addition of the step, as in the plot.
  // A step too small to change a longitude ends the range there.
  for (double n = r.from, last = NAN; withinRange(r, n) && n != last; last = n, n += r.step) {
    for (size_t s = 0; s < sweeps.size(); ++s) {
      const tide::StandardFactor c = sweeps[s].at(n);
      if (format == Format::csv) {
        appendShortestNumber(out, n);
        out += ',';
        appendInteger(out, c.number);
        out += ',';
        out += c.name;
        out += ',';
        appendShortestNumber(out, c.f);
        out += ',';
        // The sweep's u is used as degrees directly, unlike the table entry's u, which goes
        // through standardUDegrees first.
        appendShortestNumber(out, batch::signedDegrees(c.u));
        out += csvIds[s];
        out += '\n';
      } else if (format == Format::text) {
        // 22.5 prints as "  22.5000" in this field. 12345 has one digit too many and prints as
        // "%12345.0000", which pushes the rest of the row to the right.
        out += textRow("####.####", n, c.number, c.name, c.f, c.u);
      } else {
        j.beginObject()
            .key("n")
            .value(n)
            .key("number")
            .value(c.number)
            .key("name")
            .value(c.name)
            .key("f")
            .value(c.f)
            .key("u")
            .value(batch::signedDegrees(c.u));
        batch::jsonIdentity(j, ids[s]);
        j.endObject();
      }
    }
    // Moves the JSON made so far into the piece buffer, so that it counts towards the size test
    // below; the rows array stays open until the loop is over.
    if (format == Format::json) out += j.take();
    if (out.size() >= kPiece) {
      if (!output.write(out, reason)) return false;
      out.clear();
    }
  }
  // The closing brackets join whatever rows are still waiting in out, and the last write sends
  // both.
  if (format == Format::json) {
    j.endArray().endObject();
    out += j.text();
  }
  // finish is reached only if every write succeeded; a failure here or in the loop returns without
  // it.
  return output.write(out, reason) && output.finish(reason);
}

}  // namespace

// The argument must not be null, since a string is built from it. The match is exact, letter case
// included.
bool isOrbitronBatchCommand(const char* firstArgument) {
  return std::string(firstArgument) == "table";
}

std::string orbitronBatchHelp() {
  return "Command (no dialogue; CSV, JSON or text on standard output):\n"
         "  orbitron table --date DATE | --node FROM:TO:STEP [--constituents LIST] [...]\n"
         "      f and u of the standard constituents as numbers\n"
         "See 'orbitron table --help'.\n";
}

int runOrbitronBatch(int argc, char** argv) {
  pc::endUncaughtInWords(kProgram);
  BatchOutput output;
  try {
    const std::vector<std::string> known = {"--date", "--node", "--constituents", "--format",
                                            "--output"};
    // Reading starts at index 2, after the program name and the word "table".
    BatchOptions options = readBatchOptions(argc, argv, 2, known);
    if (options.help) {
      std::fputs(kHelp, stdout);
      return pc::kExitNormal;
    }
    std::map<std::string, std::string>& values = options.values;
    // With empty values refused here, the "" handed to prepare below can only mean that --output
    // was not given.
    for (const auto& [name, value] : values)
      if (value.empty()) throw UsageError{name + " needs a value"};
    const bool byDate = values.count("--date") > 0, byNode = values.count("--node") > 0;
    // Equal flags catch both mistakes at once, neither option given or both.
    if (byDate == byNode) throw UsageError{"give either --date or --node"};
    const Format format = formatOf(values);
    StandardConstituentTable names;
    loadStandardNames(names);
    const std::vector<int> chosen = chosenEntries(values, names);
    DateRecord date;
    NodeRange range;
    if (byDate) {
      std::string reason;
      if (!parseStrictDate(values["--date"], "XXX", date, reason))
        throw UsageError{"--date: " + reason};
    } else {
      range = nodeRangeOf(values["--node"]);
    }
    std::string reason;
    if (!output.prepare(values.count("--output") ? values["--output"] : "", reason)) {
      batch::tell(kProgram, reason);
      return pc::kExitCouldNotStart;
    }
    // Only the branch taken is evaluated, and it uses the one of date and range that was filled
    // above.
    const bool written = byDate ? output.commit(dateOutput(date, chosen, format), reason)
                                : writeNodeOutput(output, range, chosen, format, reason);
    if (!written) {
      batch::tell(kProgram, reason);
      return pc::kExitCouldNotStart;
    }
    return pc::kExitNormal;
  } catch (...) {
    // Usage errors thrown by the helpers above arrive here too, and endOfRun supplies the exit
    // status for them.
    return batch::endOfRun(kProgram, std::current_exception());
  }
}

}  // namespace orbitron
