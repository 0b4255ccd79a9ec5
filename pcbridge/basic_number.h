// Reading numbers out of typed text the way the PC's BASIC did: the leading number of a
// piece of text (the value of a date piece, a menu answer) and the one number of a typed
// numeric answer. The numbers are written as the data files write theirs (field_number.h):
// exponents with E or D, exact conversion, independent of the locale.
#pragma once

#include <string_view>

namespace lib {

// The number at the start of the text after its leading blanks, read up to the first
// character that cannot continue it; 0 when the text does not start with a number.
// A value too large for a double comes back as an infinity.
double leadingNumber(std::string_view text);

// A typed numeric answer: blanks, one number, blanks. An empty or all-blank answer is 0.
// False when anything else is in the text or the value overflows a double.
bool parseWholeNumber(std::string_view text, double& value);

}  // namespace lib
