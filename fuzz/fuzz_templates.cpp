// Report templates on any template text and values: the template up to a NUL, then values
// as a type letter and its bytes ('d' a double, 'i' a 16-bit number, 's' a length and text).
#include <vector>

#include "fuzz_support.h"
#include "lib/templates.h"
#include "platform/pc_error.h"

using namespace lib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view tmpl = fuzzing::takeUntil(in, '\0');
  if (tmpl.size() > 512) return 0;
  std::vector<TemplateValue> values;
  char type;
  while (values.size() < 16 && fuzzing::take(in, type)) {
    if (type == 'd') {
      double d;
      if (!fuzzing::take(in, d)) break;
      values.emplace_back(d);
    } else if (type == 'i') {
      int16_t i;
      if (!fuzzing::take(in, i)) break;
      values.emplace_back(i);
    } else {
      uint8_t n = 0;
      fuzzing::take(in, n);
      std::string_view s = in.substr(0, n);
      in.remove_prefix(s.size());
      values.emplace_back(std::string(s));
    }
  }
  try {
    std::string out = applyTemplate(tmpl, values);
    if (out.size() > 64 * (tmpl.size() + 1) * (values.size() + 1)) __builtin_trap();
  } catch (const pc::RunTimeError& e) {
    // A type mismatch (13), or an overflow (6) for a value no field can show (NaN).
    if (e.number() != 13 && e.number() != pc::kOverflow) __builtin_trap();
  }
  return 0;
}
