// The README's table of constituent names and aliases: the one tools/alias_table prints, and
// each of its spellings the name the core's lookup gives.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "helixor/core/constituents/constituent_names.h"
#include "shipped_data.h"
#include "tools/tide_data/alias_table.h"

using namespace shipped;

namespace {

const std::string kBegin = "<!-- alias table: made by build/alias_table, checked by a test -->\n";
const std::string kEnd = "<!-- end of alias table -->\n";

// The text between the README's markers; empty when they are not there in this order.
std::string readmeTable() {
  const std::string readme = readFile(kRoot + "/README.md");
  const size_t begin = readme.find(kBegin);
  if (begin == std::string::npos) return "";
  const size_t from = begin + kBegin.size();
  const size_t end = readme.find(kEnd, from);
  return end == std::string::npos ? "" : readme.substr(from, end - from);
}

}  // namespace

TEST(AliasTable, TheReadmeHoldsTheTableTheToolPrints) {
  const std::string table = aliasTableMarkdown();
  EXPECT_EQ(readmeTable(), table) << "rerun build/alias_table and paste its output into README.md";
}

TEST(AliasTable, EverySpellingOnceAndInTheRowOfTheNameItStandsFor) {
  std::istringstream in(aliasTableMarkdown());
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "| Name | Also accepted |");
  std::getline(in, line);
  std::set<std::string> seen;
  int rows = 0;
  while (std::getline(in, line)) {
    ++rows;
    // The backquoted words of the row: the name first, then its other spellings.
    std::string name;
    for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at)) {
      const size_t end = line.find('`', at + 1);
      ASSERT_NE(end, std::string::npos) << line;
      const std::string word = line.substr(at + 1, end - at - 1);
      at = end + 1;
      if (name.empty()) name = word;
      EXPECT_EQ(tide::canonicalConstituentName(word), name) << line;
      EXPECT_TRUE(seen.insert(word).second) << word << " twice";
    }
  }
  // Every spelling of the core's table is in the Markdown table.
  EXPECT_EQ(seen.size(), tide::constituentAliases().size());
  for (const tide::ConstituentAlias& a : tide::constituentAliases())
    EXPECT_TRUE(seen.count(std::string(a.spelling))) << a.spelling;
  EXPECT_EQ(rows, 73);  // the shipped data files' 45 + 28 names
}
