// The records of a data file's line source, read to its end, for the readers' tests.
#pragma once

#include <string>
#include <vector>

#include "helixor/core/constituents/tide_file_reader.h"

namespace testing_support {

inline std::vector<std::string> records(tide::tidefile::LineSource& src) {
  std::vector<std::string> out;
  while (!src.atEnd()) out.push_back(src.readLine());
  return out;
}

}  // namespace testing_support
