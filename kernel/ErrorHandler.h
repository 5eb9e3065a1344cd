// The one error handler. Failures are numbered conditions:
//   53 file not found   (a data file at start-up)       -> message, the program ends
//   61 disk full        (writing a picture)             -> message, back to the key loop
//   70 permission denied (write-protected, no right)    -> message, pointer shown, key loop
//   71 disk not ready   (no such device or directory)   -> as 70
//   any other number                                    -> reported on row 21, the work goes on
#pragma once

#include "base/ErrorConditions.h"
#include "kernel/Program.h"

namespace kernel {

// Entered in place of the failing step. Returns only for the numbers that let
// the work go on with the next step; otherwise throws EndProgram or
// ContinueAtKeyLoop.
void handleError(Program& program, int number);

}  // namespace kernel
