/*
 * Lower-cases the option's text, then fills either the height or the speed side, or throws when
 * neither matches.
 */
#include "batch/units_option.h"

#include <cctype>

#include "batch/batch_options.h"

namespace batch {

UnitsChoice unitsOption(const std::string& text) {
  std::string u;
  for (char c : text) u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  UnitsChoice choice;
  if (u == "m")
    choice.height = tide::HeightUnit::metres;
  else if (u == "ft")
    choice.height = tide::HeightUnit::feet;
  else if (!tide::isKnotsSquared(u))
    choice.speed = tide::speedUnitNamed(u);
  // A knots-squared text skips the speed lookup, so it lands here with both sides empty.
  if (!choice.height && !choice.speed)
    throw lib::BatchUsageError{
        "--units must be m or ft (heights), kn, m/s or cm/s (currents), not '" + text + "'"};
  return choice;
}

}  // namespace batch
