/*
 * Extends the constituent model of the two data files with the entries of a text library file. The
 * library's lines are first sorted into main-record text and written compounds. The main text goes
 * through the same reader as the data files, and its records join the model before any library
 * compound is formed, so the model handed to compoundRecord already has them. Names are compared
 * by normalised key, both to refuse duplicates and to find a constituent later.
 */
#include "helixor/core/constituents/library_constituents.h"

#include <set>
#include <string>

#include "helixor/core/constituents/compound_names.h"
#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/errors.h"

namespace tide {

namespace {

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// A name that has no normalised form gets the empty key.
std::string keyOf(const std::string& paddedName) {
  return normalisedConstituentName(unpaddedName(paddedName)).value_or(std::string());
}

}  // namespace

ConstituentModel readLibraryConstituentModel(tidefile::LineSource& mainFile,
                                             tidefile::LineSource& compoundFile,
                                             tidefile::LineSource& libraryFile) {
  ConstituentModel model = readConstituentModel(mainFile, compoundFile);
  const std::string& source = libraryFile.name();
  std::string mainText;
  struct Written {
    std::string name, formula;  // as written
    long line;
  };
  std::vector<Written> compounds;
  // Needed because mainText leaves out comments, blank lines and compounds, so its line numbers
  // differ from the file's.
  std::vector<long> mainLines;  // the library file's line of each line of mainText
  std::string line;
  long lineNumber = 0;
  while (!libraryFile.atEnd()) {
    libraryFile.readLine(line);
    ++lineNumber;
    if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
    // A leading space marks a line of a main record, kept whole because its fields are read by
    // column. Any other line must be a compound, NAME = FORMULA.
    if (line[0] == ' ') {
      mainText += line + "\n";
      mainLines.push_back(lineNumber);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
      throw DataFileDamaged("LINE WITHOUT = : " + trimmed(line), source, lineNumber);
    compounds.push_back({trimmed(std::string_view(line).substr(0, eq)),
                         trimmed(std::string_view(line).substr(eq + 1)), lineNumber});
  }
  tidefile::TextLines libraryMains(mainText, source), none("", source);
  ConstituentModel added;
  try {
    added = readConstituentModel(libraryMains, none);
  } catch (const DataFileDamaged& e) {
    // Its lines are those of the main records alone: the file's own number instead.
    const size_t k = static_cast<size_t>(e.line());
    // Line k of mainText is element k - 1 of mainLines; a number outside the list becomes 0.
    throw DataFileDamaged(e.message(), source,
                          k >= 1 && k <= mainLines.size() ? mainLines[k - 1] : 0);
  }

  std::set<std::string> names;
  // Inserts the name's key and throws if it was there already. The data files' names are claimed
  // first, so a library entry cannot repeat one of them.
  auto claim = [&](const std::string& name, long at) {
    if (!names.insert(keyOf(name)).second)
      throw DataFileDamaged("CONSTITUENT " + unpaddedName(name) + " TWICE", source, at);
  };
  for (const MainConstituentRecord& m : model.mains) claim(m.name, 0);
  for (const CompoundConstituentRecord& c : model.compounds) claim(c.name, 0);
  for (size_t i = 0, record = 0; i < added.mains.size(); ++i) {
    claim(added.mains[i].name, record < mainLines.size() ? mainLines[record] : 0);
    // Steps to the next record's first line: with 4 satellites it moves 1 + (4 + 2) / 3 = 3 lines,
    // one main and two satellite lines.
    record += 1 + (added.mains[i].satellites.size() + 2) / 3;  // its satellite lines
    model.mains.push_back(std::move(added.mains[i]));
  }
  // The data file's compounds keep their components' indices: the library mains come after.
  for (const auto& [name, written, at] : compounds) {
    const CompoundFormula formula = readCompoundName(name);
    if (!formula.formed())
      throw DataFileDamaged("COMPOUND " + name + ": " + formula.refusal, source, at);
    // The formula is worked out from the name; the written one is a cross-check and must match its
    // text exactly.
    if (formula.text() != written)
      throw DataFileDamaged("COMPOUND " + name + " IS " + formula.text() + ", NOT " + written,
                            source, at);
    try {
      model.compounds.push_back(compoundRecord(model, formula));
    } catch (const std::invalid_argument& e) {
      throw DataFileDamaged(e.what(), source, at);
    }
    claim(model.compounds.back().name, at);
  }
  return model;
}

ConstituentSet readConstituentSet(tidefile::DataFiles& files) {
  const auto mains = files.open("TIDE3X.DAT");
  const auto compounds = files.open("TIDE3Y.DAT");
  const auto library = files.openIfPresent(kLibraryConstituentFile);
  if (!library) return {readConstituentModel(*mains, *compounds), false};
  return {readLibraryConstituentModel(*mains, *compounds, *library), true};
}

ConstituentModel readLibraryConstituentModel(tidefile::DataFiles& files) {
  return readConstituentSet(files).model;
}

// Returns one index over both lists, mains first: with 3 mains, compound 1 is index 4. Known
// spellings are resolved first, so "lambda2" is sought as LDA2; a name outside the alias list is
// sought by its normalised form.
std::optional<size_t> findConstituent(const ConstituentModel& model, std::string_view name) {
  std::optional<std::string> key = canonicalConstituentName(name);
  if (!key) key = normalisedConstituentName(name);
  if (!key) return std::nullopt;
  for (size_t i = 0; i < model.mains.size(); ++i)
    if (keyOf(model.mains[i].name) == *key) return i;
  for (size_t j = 0; j < model.compounds.size(); ++j)
    if (keyOf(model.compounds[j].name) == *key) return model.mains.size() + j;
  return std::nullopt;
}

}  // namespace tide
