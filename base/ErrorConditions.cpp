#include "base/ErrorConditions.h"

#include <cerrno>

namespace base {

int errorNumberFromErrno(int osError) {
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return errorDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return errorPermissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case EPIPE:      // a FIFO or pipe whose reader left
    case ETIMEDOUT:  // a FIFO or device that took nothing for too long
        return errorDiskNotReady;
    case EIO:
        return errorDeviceIo;
    default:
        return errorPathAccess;
    }
}

}  // namespace base
