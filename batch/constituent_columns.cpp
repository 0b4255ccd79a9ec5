/*
 * Gives each output the same identity columns for a constituent and turns option texts into row
 * selections and a nodal convention. Three identity types pass through two shared helpers, so
 * their columns cannot drift apart. Row selection splits its list first and then compares names
 * only after dataFileName has been applied to both sides. Faults in the options and non-finite
 * values leave by exceptions, not by return values.
 */
#include "batch/constituent_columns.h"

#include <cmath>

#include "batch/batch_options.h"
#include "helixor/core/analysis/analysis_numbers.h"

namespace batch {

namespace {

std::string csvColumns(double speed, const std::string& doodson) {
  return "," + lib::shortestNumber(speed) + "," + doodson;
}

void jsonColumns(lib::JsonWriter& j, double speed, const std::string& doodson,
                 const tide::DoodsonMultipliers& multipliers) {
  // The object must already be open. An empty text becomes null, while the multipliers are listed
  // either way.
  j.key("speed").value(speed).key("doodson");
  if (doodson.empty())
    j.null();
  else
    j.value(doodson);
  j.key("doodson_numbers").beginArray();
  for (int k : multipliers) j.value(k);
  j.endArray();
}

}  // namespace

std::string csvIdentity(const tide::ConstituentIdentity& id) {
  return csvColumns(id.speed, id.doodson);
}

void jsonIdentity(lib::JsonWriter& j, const tide::ConstituentIdentity& id) {
  jsonColumns(j, id.speed, id.doodson, id.k);
}

std::string csvIdentity(const tide::ConstituentRow& row) {
  return csvColumns(row.speed, row.doodsonNumber);
}

void jsonIdentity(lib::JsonWriter& j, const tide::ConstituentRow& row) {
  jsonColumns(j, row.speed, row.doodsonNumber, row.doodson);
}

std::string csvIdentity(const tide::StandardIdentity& id) {
  return csvColumns(id.speed, id.doodson);
}

void jsonIdentity(lib::JsonWriter& j, const tide::StandardIdentity& id) {
  jsonColumns(j, id.speed, id.doodson, id.k);
}

std::vector<std::string> constituentList(const std::string& list, const std::string& option,
                                         const std::string& item) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    std::string name =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t first = name.find_first_not_of(' ');
    // For " M2 " first is 1 and the last non-blank is 2, so 2 - 1 + 1 = 2 characters are kept.
    name = first == std::string::npos ? ""
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
    // An empty list and a trailing comma are refused too: "M2," leaves an empty second item.
    if (name.empty())
      throw lib::BatchUsageError{option + ": an empty " + item + " in '" + list + "'"};
    names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

std::vector<size_t> selectedRows(const std::string& list, std::span<const std::string> names,
                                 const std::string& among) {
  std::vector<bool> chosen(names.size(), list.empty());
  if (!list.empty()) {
    // Unknown spellings are gathered over the whole list, so one message names them all.
    std::string unknown;
    for (const std::string& spelling : constituentList(list)) {
      const std::string wanted = dataFileName(spelling);
      bool found = false;
      // The loop runs on after a match, so rows sharing a name are all selected; a name listed
      // twice still selects its rows once.
      for (size_t i = 0; i < names.size(); ++i)
        if (dataFileName(names[i]) == wanted) chosen[i] = found = true;
      if (!found) unknown += (unknown.empty() ? "" : ", ") + spelling;
    }
    if (!unknown.empty())
      throw lib::BatchUsageError{"--constituents: no " + among + " is " + unknown};
  }
  std::vector<size_t> rows;
  for (size_t i = 0; i < names.size(); ++i)
    if (chosen[i]) rows.push_back(i);
  return rows;
}

tide::Nodal nodalOf(const std::string& text) {
  if (const std::optional<tide::Nodal> n = tide::nodalNamed(text)) return *n;
  throw lib::BatchUsageError{std::string("--nodal must be ") + tide::kNodalChoices + ", not '" +
                             text + "'"};
}

void requireFinite(double value, const std::string& what) {
  // shortestNumber has texts for these values, so the message can say nan, inf or -inf.
  if (!std::isfinite(value))
    throw NonFiniteValue{what + " is " + lib::shortestNumber(value) + ", not a finite number"};
}

void requireFiniteFit(const tide::AnalysisResult& fit) {
  tide::forEachAnalysisNumber(fit, [](double value, const std::string& what) {
    if (!std::isfinite(value)) requireFinite(value, what);
  });
}

}  // namespace batch
