/*
 * Builds the text of the library file in one pass over the main constituents and a second over the
 * compounds. The data files' names and groups are loaded first, so that each new entry is checked
 * against them as well as against the list's earlier entries. The derivation and the line format
 * are those of the data files, with the line ends changed.
 */
#include "tools/tide_data/library_file.h"

#include <set>
#include <stdexcept>

#include "helixor/core/constituents/constituent_names.h"
#include "tools/tide_data/tide_file_writer.h"

namespace {

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("library list line " + std::to_string(line) + ": " + what);
}

std::string withLf(const std::string& crlf) {
  std::string out;
  for (char c : crlf)
    if (c != '\r') out += c;
  return out;
}

constexpr const char* kHeader =
    "# Constituents of the library path beyond TIDE3X.DAT and TIDE3Y.DAT, written by\n"
    "# tools/make_tide_files from cte1973.txt and tools/constituents-library.txt "
    "(data/README.md).\n"
    "# Main constituents in the columns of TIDE3X.DAT; compounds as NAME = FORMULA, the formula\n"
    "# being the one the name forms (helixor/core/constituents/compound_names.h).\n";

}  // namespace

LibraryFile makeLibraryFile(std::string_view catalogueText, std::string_view libraryListText,
                            const TideFiles& dataFiles) {
  LibraryFile lib;
  lib.wanted = parseWantedList(libraryListText);
  const std::vector<CatalogueTerm> catalogue = parseCatalogue(catalogueText);
  // The list parser also takes combinations with explicit coefficients; here the formula has to
  // come from the name.
  if (!lib.wanted.shallow.empty())
    fail(lib.wanted.shallow.front().line, "compounds are given by their names alone");

  std::set<std::string> names, mainNames;
  for (const MainConstituent& m : dataFiles.mains) {
    names.insert(m.name);
    mainNames.insert(m.name);
  }
  for (const WantedShallow& s : dataFiles.wanted.shallow) names.insert(s.name);
  auto claim = [&](const std::string& name, int line) {
    // Names are compared in normalised form where they have one, so two spellings of one name in
    // the list clash.
    const std::string key = tide::normalisedConstituentName(name).value_or(name);
    if (const auto data = tide::canonicalConstituentName(name))
      fail(line, name + " is the data files' " + *data);
    if (!names.insert(key).second) fail(line, "name twice: " + name);
  };

  std::vector<MainConstituent> all = dataFiles.mains;
  std::string mainText;
  for (const WantedMain& w : lib.wanted.mains) {
    claim(w.name, w.line);
    MainConstituent c = deriveMainConstituent(w, catalogue);
    for (const MainConstituent& other : all) {
      // A conventional constituent takes no satellites from its group, so sharing with one does
      // not use the same catalogue terms twice.
      if (sameGroup(other.k, c.k) && !c.conventional && !other.conventional)
        fail(w.line, w.name + " shares its group with " + other.name);
    }
    all.push_back(c);
    mainNames.insert(c.name);
    mainText += withLf(mainConstituentLines(c));
    lib.mains.push_back(std::move(c));
  }
  std::string compoundText;
  // Must follow the loop over the main constituents: a component may be one of this list's own,
  // and mainNames holds them all only now.
  for (const WantedByName& w : lib.wanted.byName) {
    claim(w.name, w.line);
    tide::CompoundFormula f = tide::readCompoundName(w.name);
    if (!f.formed()) fail(w.line, w.name + ": " + f.refusal);
    for (const tide::CompoundTerm& t : f.terms)
      if (!mainNames.count(t.component))
        fail(w.line, w.name + ": component " + t.component + " is no main constituent");
    compoundText += f.name + " = " + f.text() + "\n";
    lib.compounds.push_back(std::move(f));
  }
  // Both sections are collected separately, so the main constituents come first wherever the list
  // puts them.
  lib.text = std::string(kHeader) + "\n# Main constituents\n" + mainText +
             "\n# Compounds formed by name\n" + compoundText;
  return lib;
}
