// A scripted session with the console over it, for the tests of the console's questions.
#pragma once

#include <functional>

#include "lib/console.h"
#include "session.h"

namespace testing_support {

// Runs body on a console of the session whose printer channel is open.
inline int withConsole(Session& s, const std::function<void(lib::Console&)>& body) {
  return s.run([&](pc::Machine& m) {
    lib::Console con(m);
    lib::openPrinterChannel(con);
    body(con);
    return 0;
  });
}

}  // namespace testing_support
