/*
 * Translates the core library's typed exceptions into the batch programs' data halts and numbered
 * run-time errors, by rethrowing p and matching its type; a type without a handler here passes
 * through unchanged.
 */
#include "batch/core_errors.h"

#include "helixor/core/errors.h"

namespace lib {

// p must not be null, as std::rethrow_exception requires an exception. No path returns normally.
void rethrowInPcTerms(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const tide::DataFileDamaged& e) {
    throw DataHalt(e.message(), e.source(), e.line());
  } catch (const tide::DataFileError& e) {
    const std::string doing = e.path().empty() ? std::string() : "reading " + e.path();
    switch (e.failure()) {
      case tide::DataFileError::Failure::open:
        throw pc::RunTimeError(pc::fileOpenErrorNumber(e.errorNumber()), doing);
      case tide::DataFileError::Failure::read:
        throw pc::RunTimeError(pc::fileReadErrorNumber(e.errorNumber()), doing);
      case tide::DataFileError::Failure::pastEnd:
        throw pc::RunTimeError(pc::kInputPastEnd, doing);
    }
    // Reached only when the failure is none of the three cases; the original error then goes on as
    // it was.
    throw;
  } catch (const tide::ArithmeticOverflow& e) {
    if (e.file().empty()) throw pc::RunTimeError(pc::kOverflow);
    std::string doing = "reading " + e.file();
    if (e.line() > 0) doing += " line " + std::to_string(e.line());
    if (!e.field().empty()) doing += ", " + e.field();
    throw pc::RunTimeError(pc::kOverflow, doing);
  } catch (const tide::NonFiniteCase& e) {
    throw pc::RunTimeError(pc::kOverflow, std::string("computing the case: ") + e.what());
  } catch (const tide::LatitudeAtEquator&) {
    throw pc::RunTimeError(pc::kDivisionByZero,
                           "computing the latitude factor R1, which divides by sin(latitude)");
  }
}

}  // namespace lib
