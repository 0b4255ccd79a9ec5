/*
 * Turns the catalogue and the wanted list into the text of both data files, held in memory so that
 * nothing is written if a check fails. Main constituents are derived and formatted first, because
 * the shallow-water ones are checked against their names and positions. The report is made
 * afterwards from the finished records.
 */
#include "tools/tide_data/tide_files.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "pcbridge/pc_table.h"
#include "tools/tide_data/tide_file_writer.h"

namespace {

const char* reasonText(LeftOutReason r) {
  switch (r) {
    case LeftOutReason::belowCutOff:
      return "below the cut-off";
    case LeftOutReason::longPeriodDegree3:
      return "degree 3 in a long-period group";
    case LeftOutReason::noMainTerm:
      return "no main term";
    case LeftOutReason::conventional:
      return "conventional constituent";
  }
  return "";
}

}  // namespace

TideFiles makeTideFiles(std::string_view catalogueText, std::string_view wantedListText) {
  TideFiles files;
  files.catalogue = parseCatalogue(catalogueText);
  files.wanted = parseWantedList(wantedListText);
  if (!files.wanted.byName.empty())
    throw std::runtime_error(
        "constituent list line " + std::to_string(files.wanted.byName.front().line) +
        ": TIDE3Y.DAT takes combinations, not names alone: " + files.wanted.byName.front().name);

  // One set serves both kinds, so a shallow-water constituent cannot reuse a main constituent's
  // name.
  std::set<std::string> names;
  for (const WantedMain& w : files.wanted.mains) {
    if (!names.insert(w.name).second) throw std::runtime_error("name twice: " + w.name);
    for (const MainConstituent& other : files.mains) {
      // Applies to conventional constituents too, unlike the same check in makeLibraryFile.
      if (sameGroup(other.k, doodsonMultipliers(w.doodson)))
        throw std::runtime_error(w.name + " shares its group with " + other.name);
    }
    files.mains.push_back(deriveMainConstituent(w, files.catalogue));
    files.mainFile += mainConstituentLines(files.mains.back());
  }

  // The order of the wanted list matters: a component must be among the first kPcLookupEntries
  // main constituents, so moving one further down can invalidate a combination. The minimum covers
  // a shorter list.
  const int lookup = std::min<int>(lib::kPcLookupEntries, static_cast<int>(files.mains.size()));
  std::set<std::string> lookupNames;
  for (int i = 0; i < lookup; ++i) lookupNames.insert(files.mains[static_cast<size_t>(i)].name);
  for (const WantedShallow& s : files.wanted.shallow) {
    if (!names.insert(s.name).second) throw std::runtime_error("name twice: " + s.name);
    for (const ShallowComponent& c : s.components) {
      if (!lookupNames.count(c.name))
        throw std::runtime_error(s.name + ": component " + c.name +
                                 " is not among the first 45 main constituents");
    }
    files.shallowFile += shallowWaterLine(s);
  }
  const size_t entries = files.mains.size() + 2 + files.wanted.shallow.size();
  if (entries > static_cast<size_t>(lib::kPcTableEntries))
    throw std::runtime_error("the constituents need " + std::to_string(entries) + " table entries");
  return files;
}

// Reads only files.mains, so a TideFiles with nothing else filled in can be reported on, as main
// does for the library's constituents.
std::string derivationReport(const TideFiles& files) {
  std::string out;
  char buf[256];
  for (const MainConstituent& c : files.mains) {
    double unmarked = 0;
    for (const Satellite& s : c.satellites) {
      // Marked ratios are left out because they still have to be multiplied by R1 or R2, which
      // depend on latitude. Unmarked ratios of 0.6 and 0.5 sum to 1.1, more than the main term's
      // 1, and the line is flagged.
      if (s.mark == LatitudeMark::none) unmarked += s.ratio;
    }
    std::snprintf(buf, sizeof buf, "%-4s %s  %-12s phase %.2f  %2zu satellites  sum %.4f%s\n",
                  c.name.c_str(), doodsonNumber(c.k).c_str(),
                  c.mainTerm       ? c.mainTerm->amplitudeText.c_str()
                  : c.conventional ? "conventional"
                                   : "radiational",
                  c.quarterTurns * 0.25, c.satellites.size(), unmarked,
                  unmarked > 1 ? "  SATELLITES OUTWEIGH THE MAIN TERM" : "");
    out += buf;
    for (const LeftOutTerm& t : c.leftOut) {
      // Terms under the cut-off are skipped here but stay in leftOut.
      if (t.reason == LeftOutReason::belowCutOff) continue;
      std::snprintf(buf, sizeof buf, "     left out: %d %s %s (%s)\n", t.term.degree,
                    t.term.doodson.c_str(), t.term.amplitudeText.c_str(), reasonText(t.reason));
      out += buf;
    }
  }
  return out;
}
