// The one reader and printer of the nodal conventions' names: every name and the argument
// table's keys read back in any letter case, anything else refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helixor/core/nodal/nodal.h"

using tide::Nodal;

TEST(NodalNames, EveryNameAndKeyInAnyCaseOthersRefused) {
  struct Case {
    const char* text;
    std::optional<Nodal> nodal;
  };
  const Case cases[] = {
      {"formulas", Nodal::formulas},
      {"Formulas", Nodal::formulas},
      {"SATELLITES", Nodal::satellites},
      {"latitude-factors", Nodal::satellites},
      {"Latitude-Factors", Nodal::satellites},
      {"omit", Nodal::omit},
      {"OMIT", Nodal::omit},
      {"fixed", Nodal::fixed},
      {"fixed-factors", Nodal::fixed},
      {"", std::nullopt},
      {" omit", std::nullopt},
      {"formula", std::nullopt},
      {"latitude_factors", std::nullopt},
      {"tables", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tide::nodalNamed(c.text), c.nodal);
  }
  EXPECT_EQ(tide::nodalNamed(std::string("omit\0x", 6)), std::nullopt);
}

TEST(NodalNames, ThePrintersReadBack) {
  struct Case {
    Nodal nodal;
    const char* name;
    const char* satellitesKey;
  };
  const Case cases[] = {
      {Nodal::formulas, "formulas", "formulas"},
      {Nodal::satellites, "satellites", "latitude-factors"},
      {Nodal::omit, "omit", "omit"},
      {Nodal::fixed, "fixed", "fixed-factors"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(tide::nodalName(c.nodal), c.name);
    EXPECT_STREQ(tide::satellitesKey(c.nodal), c.satellitesKey);
    EXPECT_EQ(tide::nodalNamed(c.name), c.nodal);
    EXPECT_EQ(tide::nodalNamed(c.satellitesKey), c.nodal);
    EXPECT_EQ(tide::usesSatellites(c.nodal), c.nodal != Nodal::formulas);
  }
}
