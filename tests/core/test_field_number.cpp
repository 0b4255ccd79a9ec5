// The numbers of the data files' fields: where a number ends in its columns and its value,
// against values written out here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "helixor/core/constituents/field_number.h"

using tide::tidefile::FieldNumber;
using tide::tidefile::fieldNumber;
using tide::tidefile::readFieldNumber;

namespace {

struct Case {
  std::string field;
  double value;
  size_t end;  // one past the number's last character; 0 when there is none
  bool found;
};

TEST(FieldNumber, ANumberEndsAtTheFirstCharacterThatCannotContinueIt) {
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"  2", 2, 3, true},           {" -2", -2, 3, true},    {"0.0373", 0.0373, 6, true},
      {" .50 0.0373", 0.5, 4, true}, {"1D3x", 1000, 3, true}, {"2e-1", 0.2, 4, true},
      {"12E", 12, 3, true},          {"12E+", 12, 4, true},   {"1.2.3", 1.2, 3, true},
      {"   ", 0, 0, false},          {"", 0, 0, false},       {"-", 0, 0, false},
      {"M2", 0, 0, false},           {"1E400", inf, 5, true}, {"-1E400", -inf, 6, true},
      {"1E-400", 0, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.field + '"');
    const FieldNumber n = readFieldNumber(c.field);
    EXPECT_EQ(n.value, c.value);
    EXPECT_EQ(n.end, c.end);
    EXPECT_EQ(n.found, c.found);
    EXPECT_EQ(fieldNumber(c.field), c.value);
  }
  EXPECT_TRUE(std::signbit(readFieldNumber("-1E-400").value));
}

}  // namespace
