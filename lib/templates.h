// Report templates: the text that a template such as "###.###  ", "+#.#####" or "\  \  "
// makes of a list of values, with the old BASIC's field widths, decimal rounding and "%"
// marks for values that do not fit. Writing the text to a channel is the console's job.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lib {

using TemplateValue = std::variant<double, int16_t, std::string>;

// Values go into the template's fields in order; more values than fields start the template
// again, and the text ends at the first field left without a value. A number given to a
// text field or a text to a numeric field is the type mismatch error (13).
std::string applyTemplate(std::string_view tmpl, std::span<const TemplateValue> values);
std::string applyTemplate(std::string_view tmpl, std::initializer_list<TemplateValue> values);

// A template scanned once for its fields, then applied to any number of value lists: the
// rows of a table share one. Gives exactly what applyTemplate gives.
class PreparedTemplate {
 public:
  explicit PreparedTemplate(std::string_view tmpl);
  // Appends the text of the values to out.
  void appendTo(std::string& out, std::span<const TemplateValue> values) const;
  std::string apply(std::initializer_list<TemplateValue> values) const;

  struct Field {
    size_t begin = 0;  // the field's place in the template
    size_t end = 0;
    bool isText = false;
    size_t textWidth = 0;  // text fields
    int intPositions = 0;  // P: "#" before the point, plus one for a leading "+"
    int decimals = 0;      // D: "#" after the point
    bool plusSign = false;
    bool hasPoint = false;
  };

 private:
  std::string text_;
  std::vector<Field> fields_;
};

// A non-negative decimal number 0.d1d2d3... x 10^pointPos: `pointPos` digits lie before the
// point (none when it is 0 or below, then -pointPos zeros follow the point first).
struct DecimalDigits {
  std::array<char, 24> digits{};
  int count = 0;
  int pointPos = 0;
};

// The finite magnitude x >= 0 rounded to 16 significant digits, to nearest with ties to
// even, from its exact binary value: the digits of printf's "%.15e". Templates round these
// digits once more to their field, so every value is the same text on every machine.
DecimalDigits sixteenSignificantDigits(double magnitude);

}  // namespace lib
