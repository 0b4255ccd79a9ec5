// A whole case of each build of the argument program on the shipped data directory, printed:
// every main and shallow-water constituent gets its row and the case ends normally.
#include <gtest/gtest.h>

#include <cstdio>

#include "../support/session.h"
#include "helixor/driver.h"
#include "shipped_data.h"

using namespace helixor;

using testing_support::Session;
using testing_support::withoutTrailingBlanks;

TEST(ShippedDataCase, EveryBuildPrintsEveryRowAndEndsNormally) {
  std::vector<std::string> names;
  for (const shipped::ListedMain& w : shipped::wantedMains()) names.push_back(w.name);
  const size_t mains = names.size();
  const std::string y = shipped::shallowFile();
  for (size_t pos = 0; pos < y.size(); pos = y.find("\r\n", pos) + 2)
    names.push_back(withoutTrailingBlanks(y.substr(pos + 6, 4)));

  for (const BuildSettings* build : {&kHelixor, &kHelixorOmit, &kHelixorPlain}) {
    std::string keys = shipped::kDataDir + "\ry\r";
    if (build->asksLatitude) keys += "50\r";
    keys += "\x1b[H 2000/01/01\r\x1b[H 2000/12/31\rn\rn\r";
    Session s(keys);
    ASSERT_EQ(s.run([&](pc::Machine& m) { return runHelixor(m, *build); }), pc::kExitNormal)
        << build->programName;
    const std::string printed = s.printed();
    size_t at = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      // The shallow-water entries of the latitude build are numbered two higher.
      size_t number = i + 1 + (i >= mains && build->showsShallowHeading ? 2 : 0);
      char head[32];
      std::snprintf(head, sizeof head, "\r\n%6zu %-4s ", number, names[i].c_str());
      size_t found = printed.find(head, at);
      ASSERT_NE(found, std::string::npos) << build->programName << ": row " << head + 2;
      at = found + 1;
    }
    EXPECT_EQ(printed.find('%'), std::string::npos) << "no value overflows its column";
    EXPECT_EQ(printed.substr(printed.size() - 3), "\f\r\n") << "the table was ended";
  }
}
