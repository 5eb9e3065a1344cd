// F2, FAI path analysis: the common scatter points of two stations, then bearings to clicked scatterers.
#pragma once

#include "kernel/Program.h"

namespace features {

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void analyseFaiPath(kernel::Program& program);

}  // namespace features
