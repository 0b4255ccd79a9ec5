// Prints the README's table of constituent names and their aliases (Markdown).
#include "tools/tide_data/alias_table.h"

#include <cstdio>

int main() {
  const std::string table = aliasTableMarkdown();
  return std::fputs(table.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
