// The core library's exceptions in the PC's terms, mapped here once for every program, the
// batch commands and the module: a data file that cannot be read is its PC run-time error,
// a damaged one a data halt, a field beyond 16 bits or a case whose numbers would not be
// finite the overflow error (6, saying which constituent and why), a latitude at the
// equator the division by zero (11) of the latitude factor.
#pragma once

#include <exception>

#include "batch/data_halt.h"
#include "platform/pc_error.h"

namespace lib {

// Rethrows the exception p as the PC sees it: the core's exceptions as pc::RunTimeError or
// DataHalt, anything else as it is.
[[noreturn]] void rethrowInPcTerms(std::exception_ptr p);

// Runs step(); a core exception leaving it comes out in the PC's terms.
template <class Step>
decltype(auto) inPcTerms(Step&& step) {
  try {
    return step();
  } catch (...) {
    rethrowInPcTerms(std::current_exception());
  }
}

}  // namespace lib
