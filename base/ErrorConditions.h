// The program's failures as numbered conditions, as the user sees them on
// row 21 (the error handler of kernel/ErrorHandler.h says what each does).
#pragma once

namespace base {

constexpr int errorIllegalFunctionCall = 5;
constexpr int errorFileNotFound = 53;
constexpr int errorDeviceIo = 57;
constexpr int errorDiskFull = 61;
constexpr int errorPermissionDenied = 70;
constexpr int errorDiskNotReady = 71;
// Write failures with no message of their own (the classic "Path/File access error").
constexpr int errorPathAccess = 75;

// The condition number for an operating-system error (errno) of a file write.
int errorNumberFromErrno(int osError);

}  // namespace base
