#include "pcbridge/ask_number.h"

#include "helixor/core/constituents/number_text.h"

namespace lib {

double askNumber(Console& con, std::string_view prompt) {
  return askNumberRead(con, prompt, tide::parseWholeNumber);
}

}  // namespace lib
