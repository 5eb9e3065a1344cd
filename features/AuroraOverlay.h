// A (at the menu): the aurora oval of the --aurora source on the map and off
// again, with its forecast time on row 1.
#pragma once

#include "kernel/Program.h"

namespace features {

void toggleAuroraOverlay(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature auroraEntry();  // A, the aurora oval

}  // namespace features
