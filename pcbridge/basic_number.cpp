/*
 * Takes numbers from typed text through the data files' field reader, either leniently from its
 * start or strictly as the whole text.
 */
#include "pcbridge/basic_number.h"

#include <cmath>

#include "helixor/core/constituents/field_number.h"

namespace lib {

namespace {

bool onlyBlanksFrom(std::string_view text, size_t pos) {
  return text.find_first_not_of(' ', pos) == std::string_view::npos;
}

}  // namespace

double leadingNumber(std::string_view text) {
  return tide::tidefile::fieldNumber(text);
}

bool parseWholeNumber(std::string_view text, double& value) {
  if (onlyBlanksFrom(text, 0)) {
    value = 0.0;
    return true;
  }
  const tide::tidefile::FieldNumber n = tide::tidefile::readFieldNumber(text);
  // For 5X the reader stops at X, so the answer is refused and value keeps what it held.
  if (!n.found || !onlyBlanksFrom(text, n.end) || std::isinf(n.value)) return false;
  value = n.value;
  return true;
}

}  // namespace lib
