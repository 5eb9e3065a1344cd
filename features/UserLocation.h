// F7, the user's own location.
#pragma once

#include "kernel/Program.h"

namespace features {

void setUserLocation(kernel::Program& program);

}  // namespace features
