// F3, AU maximum working area of a station.
#pragma once

#include "shell/Program.h"

namespace analyses {

void plotAuWorkingArea(shell::Program& program);

}  // namespace analyses
