#include "platform/pc_error.h"

#include <cerrno>

namespace pc {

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
    default:
      return kDeviceIoError;
  }
}

int fileReadErrorNumber(int err) {
  switch (err) {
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
    default:
      return kDeviceFault;
  }
}

}  // namespace pc
