// Date texts as typed in the dialogue (both text forms), as given with --today, and as a
// batch command takes them; then the calendar round trip of what was read.
#include "fuzz_support.h"
#include "pcbridge/dateprcs.h"
#include "pcbridge/strict_date.h"
#include "platform/pc_error.h"
#include "platform/run.h"

using namespace lib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
  for (DateTextForm form : {DateTextForm::split, DateTextForm::fixedColumns}) {
    DateRecord d;
    d.text = text;
    d.text.resize(11, ' ');
    try {
      parseDateText(d, form);
      if (d.text.size() != 11) __builtin_trap();
      DateRecord again = d;
      jdToDate(again);
      if (again.jd != d.jd) __builtin_trap();
    } catch (const pc::RunTimeError& e) {
      if (e.number() != pc::kOverflow) __builtin_trap();
    }
  }
  pc::SystemDate today;
  if (pc::parseRunDate(text, today)) {
    if (today.month < 1 || today.month > 12 || today.day < 1 || today.day > 31) __builtin_trap();
  }
  for (const char* calendar : {"XXX", "GRG", "JUL"}) {
    DateRecord d;
    std::string reason;
    try {
      parseStrictDate(text, calendar, d, reason);
    } catch (const pc::RunTimeError&) {
      __builtin_trap();  // a strict date is refused in words, never by an error
    }
  }
  return 0;
}
