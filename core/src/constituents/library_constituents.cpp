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
  std::vector<std::pair<std::string, std::string>> compounds;  // name, formula as written
  std::string line;
  while (!libraryFile.atEnd()) {
    libraryFile.readLine(line);
    if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
    if (line[0] == ' ') {
      mainText += line + "\n";
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) throw DataFileDamaged("LINE WITHOUT = : " + trimmed(line), source);
    compounds.emplace_back(trimmed(std::string_view(line).substr(0, eq)),
                           trimmed(std::string_view(line).substr(eq + 1)));
  }
  tidefile::TextLines libraryMains(mainText, source), none("", source);
  ConstituentModel added = readConstituentModel(libraryMains, none);

  std::set<std::string> names;
  auto claim = [&](const std::string& name) {
    if (!names.insert(keyOf(name)).second)
      throw DataFileDamaged("CONSTITUENT " + unpaddedName(name) + " TWICE", source);
  };
  for (const MainConstituentRecord& m : model.mains) claim(m.name);
  for (const CompoundConstituentRecord& c : model.compounds) claim(c.name);
  for (MainConstituentRecord& m : added.mains) {
    claim(m.name);
    model.mains.push_back(std::move(m));
  }
  // The data file's compounds keep their components' indices: the library mains come after.
  for (const auto& [name, written] : compounds) {
    const CompoundFormula formula = readCompoundName(name);
    if (!formula.formed())
      throw DataFileDamaged("COMPOUND " + name + ": " + formula.refusal, source);
    if (formula.text() != written)
      throw DataFileDamaged("COMPOUND " + name + " IS " + formula.text() + ", NOT " + written,
                            source);
    try {
      model.compounds.push_back(compoundRecord(model, formula));
    } catch (const std::invalid_argument& e) {
      throw DataFileDamaged(e.what(), source);
    }
    claim(model.compounds.back().name);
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
