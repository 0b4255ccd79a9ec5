/*
 * Builds the message texts of the data-file and equator exceptions, and keeps the parts of a
 * data-file failure beside its text.
 */
#include "helixor/core/errors.h"

#include <cstring>
#include <utility>

namespace tide {

namespace {

std::string fileErrorText(const std::string& path, DataFileError::Failure failure, int err) {
  switch (failure) {
    case DataFileError::Failure::open:
      return "cannot open " + path + ": " + std::strerror(err);
    case DataFileError::Failure::read:
      return "cannot read " + path + ": " + std::strerror(err);
    case DataFileError::Failure::pastEnd:
      // Leaves the switch for the final return, whose text makes no use of the error number.
      break;
  }
  return path + " ends where a record is still due";
}

}  // namespace

// The base class is initialised before the members, so the text is built from path before path is
// moved away.
DataFileError::DataFileError(std::string path, Failure failure, int errorNumber)
    : std::runtime_error(fileErrorText(path, failure, errorNumber)),
      path_(std::move(path)),
      failure_(failure),
      errorNumber_(errorNumber) {}

DataFileDamaged::DataFileDamaged(const std::string& message, std::string source)
    : std::runtime_error(source.empty() ? message : source + ": " + message),
      message_(message),
      source_(std::move(source)) {}

LatitudeAtEquator::LatitudeAtEquator()
    : std::domain_error(
          "the latitude factor R1, which divides by sin(latitude), has no value at the equator") {}

}  // namespace tide
