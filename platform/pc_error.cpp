/*
 * Puts PC error numbers into words, and turns the errno of a failed open, read or printer write
 * into such a number. Each errno mapping ends in a default, so a cause outside its list still
 * gives a number that errorMeaning can word. Printer, for one, throws the mapped number in a
 * RunTimeError, and describeError makes the line for the user from it.
 */
#include "platform/pc_error.h"

#include <cerrno>

namespace pc {

const char* errorMeaning(int number) {
  switch (number) {
    case kOverflow:
      return "overflow";
    case kDivisionByZero:
      return "division by zero";
    case kTypeMismatch:
      return "type mismatch";
    case kDeviceTimeout:
      return "device timeout";
    case kDeviceFault:
      return "device fault";
    case kOutOfPaper:
      return "out of paper: disk full";
    case kFileNotFound:
      return "file not found";
    case kDeviceIoError:
      return "device I/O error";
    case kInputPastEnd:
      return "input past end of file";
    case kBadFileName:
      return "bad file name";
    case kTooManyFiles:
      return "too many open files";
    case kPermissionDenied:
      return "permission denied";
    case kDiskNotReady:
      return "disk not ready";
    case kPathFileAccessError:
      return "path/file access error";
    case kPathNotFound:
      return "path not found";
    default:
      return "unknown error";
  }
}

std::string describeError(const RunTimeError& error) {
  std::string text =
      "error " + std::to_string(error.number()) + " (" + errorMeaning(error.number()) + ")";
  // With nothing in doing the text ends at the bracket, as in "error 11 (division by zero)".
  if (!error.doing().empty()) text += " " + error.doing();
  return text;
}

int fileOpenErrorNumber(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case EISDIR:
    case ELOOP:
      return kPathFileAccessError;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
      return kDiskNotReady;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    default:
      return kDeviceIoError;
  }
}

int fileReadErrorNumber(int err) {
  switch (err) {
    // On Linux a directory can be opened for reading and fails only when it is read, so EISDIR has
    // to be mapped here too.
    case EISDIR:
      return kPathFileAccessError;
    default:
      return kDeviceIoError;
  }
}

int printerErrorNumber(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kOutOfPaper;
    case EAGAIN:
    case ETIMEDOUT:
      return kDeviceTimeout;
    // EPIPE lands here, so a FIFO whose reader has gone gives 25.
    default:
      return kDeviceFault;
  }
}

}  // namespace pc
