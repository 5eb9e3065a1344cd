// The one error handler. Failures are numbered conditions:
//   53 file not found   (a data file at start-up)       -> message, the program ends
//   61 disk full        (writing a picture)             -> message, back to the key loop
//   70 permission denied (write-protected, no right)    -> message, pointer shown, key loop
//   71 disk not ready   (no such device or directory)   -> as 70
//   any other number                                    -> reported on row 21, the work goes on
#pragma once

#include "shell/Program.h"

namespace shell {

constexpr int errorIllegalFunctionCall = 5;
constexpr int errorFileNotFound = 53;
constexpr int errorDiskFull = 61;
constexpr int errorPermissionDenied = 70;
constexpr int errorDiskNotReady = 71;

// Entered in place of the failing step. Returns only for the numbers that let
// the work go on with the next step; otherwise throws EndProgram or
// ContinueAtKeyLoop.
void handleError(Program& program, int number);

// The condition number for an operating-system error (errno) of a file write.
int errorNumberFromErrno(int osError);

}  // namespace shell
