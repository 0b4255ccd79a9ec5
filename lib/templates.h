// Report templates: the text that a template such as "###.###  ", "+#.#####" or "\  \  "
// makes of a list of values, with the old BASIC's field widths, decimal rounding and "%"
// marks for values that do not fit. Writing the text to a channel is the console's job.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

using TemplateValue = std::variant<double, int16_t, std::string>;

// Values go into the template's fields in order; more values than fields start the template
// again, and the text ends at the first field left without a value. A number given to a
// text field or a text to a numeric field is the type mismatch error (13).
std::string applyTemplate(std::string_view tmpl, std::span<const TemplateValue> values);
std::string applyTemplate(std::string_view tmpl, std::initializer_list<TemplateValue> values);
