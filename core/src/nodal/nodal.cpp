/*
 * Maps the nodal treatments to their texts and back: each has a name, two also have a separate
 * key, and parsing takes either form in any letter case.
 */
#include "helixor/core/nodal/nodal.h"

#include <cctype>
#include <string>

namespace tide {

const char* nodalName(Nodal nodal) {
  switch (nodal) {
    case Nodal::formulas:
      return "formulas";
    case Nodal::satellites:
      return "satellites";
    case Nodal::omit:
      return "omit";
    case Nodal::fixed:
      return "fixed";
  }
  return "";
}

const char* satellitesKey(Nodal nodal) {
  switch (nodal) {
    case Nodal::satellites:
      return "latitude-factors";
    case Nodal::fixed:
      return "fixed-factors";
    case Nodal::omit:
    case Nodal::formulas:
      break;
  }
  return nodalName(nodal);
}

std::optional<Nodal> nodalNamed(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Both "satellites" and "latitude-factors" give Nodal::satellites; text that matches no name or
  // key gives nullopt.
  for (Nodal n : {Nodal::formulas, Nodal::satellites, Nodal::omit, Nodal::fixed})
    if (lower == nodalName(n) || lower == satellitesKey(n)) return n;
  return std::nullopt;
}

}  // namespace tide
