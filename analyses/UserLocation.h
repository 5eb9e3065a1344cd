// F7, the user's own location.
#pragma once

#include "shell/Program.h"

namespace analyses {

void setUserLocation(shell::Program& program);

}  // namespace analyses
