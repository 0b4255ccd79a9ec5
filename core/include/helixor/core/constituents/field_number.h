// The numbers of the data files' fields: a field holds blanks, then a number written with
// an optional sign, digits with an optional decimal point and an optional exponent (E or D,
// either case), then whatever follows it in its columns. Conversion is exact (the nearest
// double) and independent of the locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace tide {

namespace tidefile {

// The number at the start of a field after its leading blanks, read up to the first
// character that cannot continue it. found is false, and value 0, when the text does not
// start with a number; end is one past its last character then 0. A value too large for a
// double comes back as an infinity, one too small as a zero of its sign.
struct FieldNumber {
  double value = 0;
  size_t end = 0;
  bool found = false;
};
FieldNumber readFieldNumber(std::string_view text);

// readFieldNumber(text).value, with a fast path for the short decimals the files hold.
double fieldNumber(std::string_view text);

}  // namespace tidefile

}  // namespace tide
