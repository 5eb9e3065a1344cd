// The handlers behind the function keys F1 to F10 (F9: the help page).
#pragma once

#include "shell/Program.h"

namespace shell {

// Runs the handler of function key `key` (1..10). Returns when the handler
// resumes the interrupted work; throws when it ends otherwise.
void runFunctionKey(Program& program, int key);

// F10: stops a running analysis (it notices at its next check), or ends the program.
void endKeyHandler(Program& program);

}  // namespace shell
