/*
 * Asks for a number, letting parseWholeNumber decide which answers count.
 */
#include "pcbridge/ask_number.h"

#include "pcbridge/basic_number.h"

namespace lib {

double askNumber(Console& con, std::string_view prompt) {
  return askNumberRead(con, prompt, lib::parseWholeNumber);
}

}  // namespace lib
