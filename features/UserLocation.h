// F7, the user's own location.
#pragma once

#include "kernel/Program.h"

namespace features {

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void setUserLocation(kernel::Program& program);

}  // namespace features
