// The README's table of the constituent names the inputs accept: each name of the shipped
// data files with the other spellings that stand for it (tide::constituentAliases), as
// Markdown. tools/alias_table prints it; a test holds the README to it.
#pragma once

#include <string>

// The table, one row per data-file name in the order of constituentAliases, LF line ends.
std::string aliasTableMarkdown();
