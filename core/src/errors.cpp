/*
 * Composes the texts of the library's exceptions. Error keeps two forms, the full text with the
 * place in front for what() and the bare message, along with the place itself; the derived classes
 * supply the kind and the place.
 */
#include "helixor/core/errors.h"

#include <cstring>
#include <string>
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
      // No system error number belongs to this case, so strerror stays out of the text.
      break;
  }
  return path + " ends where a record is still due";
}

}  // namespace

std::string describeError(const std::string& message, const ErrorPlace& place) {
  std::string where = place.file;
  if (place.line > 0) where += (where.empty() ? "line " : " line ") + std::to_string(place.line);
  if (!place.field.empty()) where += (where.empty() ? "" : ", ") + place.field;
  return where.empty() ? message : where + ": " + message;
}

Error::Error(Kind kind, const std::string& message, ErrorPlace place)
    : Error(kind, describeError(message, place), message, place) {}

Error::Error(Kind kind, const std::string& what, std::string message, const ErrorPlace& place)
    : std::runtime_error(what), kind_(kind), message_(std::move(message)), place_(place) {}

// The file text already names the path, so it goes in as both texts through the constructor that
// does not call describeError, which would put the path in front a second time.
DataFileError::DataFileError(const std::string& path, Failure failure, int errorNumber)
    : Error(Kind::file, fileErrorText(path, failure, errorNumber),
            fileErrorText(path, failure, errorNumber), ErrorPlace{path, 0, {}}),
      failure_(failure),
      errorNumber_(errorNumber) {}

DataFileDamaged::DataFileDamaged(const std::string& message, std::string source, long line)
    : Error(Kind::data, message, ErrorPlace{std::move(source), line, {}}) {}

TableFull::TableFull(int entries, std::string source, long line)
    : DataFileDamaged(
          "too many constituents: the table holds " + std::to_string(entries) + " entries",
          std::move(source), line),
      entries_(entries) {}

LatitudeAtEquator::LatitudeAtEquator()
    : std::domain_error(
          "the latitude factor R1, which divides by sin(latitude), has no value at the equator") {}

}  // namespace tide
