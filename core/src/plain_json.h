// A fast reading of the JSON that station files hold, into the same value nlohmann's
// parser makes of it; any text outside its plain subset is left to that parser, which then
// reads it (and words its faults) as it always has.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tide::stations {

// The value of `text` when it is JSON of the plain subset: objects, arrays, strings of
// ASCII without \u escapes, numbers, true, false and null, with spaces, tabs and line ends
// between; the same value nlohmann::json::parse gives (an integer as an unsigned or a
// signed one, else a double read to the nearest; a repeated key's last value). Nothing
// (std::nullopt) for any other text, valid JSON or not.
std::optional<nlohmann::json> plainJson(std::string_view text);

}  // namespace tide::stations
