/*
 * Groups the flat list of aliases by the constituent each stands for and renders the groups as a
 * Markdown table, its rows in the order in which the names first appear.
 */
#include "tools/tide_data/alias_table.h"

#include <string_view>
#include <vector>

#include "helixor/core/constituents/constituent_names.h"

std::string aliasTableMarkdown() {
  struct Row {
    std::string_view name;
    std::vector<std::string_view> others;
  };
  std::vector<Row> rows;
  for (const tide::ConstituentAlias& a : tide::constituentAliases()) {
    Row* row = nullptr;
    // Looked up afresh for each alias, since emplace_back may move the rows.
    for (Row& r : rows)
      if (r.name == a.name) row = &r;
    if (!row) row = &rows.emplace_back(Row{a.name, {}});
    if (a.spelling != a.name) row->others.push_back(a.spelling);
  }
  std::string out = "| Name | Also accepted |\n|---|---|\n";
  for (const Row& r : rows) {
    out += "| `" + std::string(r.name) + "` |";
    for (size_t k = 0; k < r.others.size(); ++k)
      out += (k ? ", `" : " `") + std::string(r.others[k]) + "`";
    out += " |\n";
  }
  return out;
}
