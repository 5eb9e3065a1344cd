// F4, AU southern boundary at a K-index.
#pragma once

#include "shell/Program.h"

namespace analyses {

void plotAuSouthernBoundary(shell::Program& program);

}  // namespace analyses
