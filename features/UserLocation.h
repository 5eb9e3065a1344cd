// F7, the user's own location.
#pragma once

#include "kernel/Program.h"

namespace features {

// Keeps the position asked for as the user location and its grid square as
// the entry text; a cancel unsets both. Ends at the menu (ReturnToMenu),
// however it ends.
[[noreturn]] void setUserLocation(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature userLocationEntry();  // F7, your own location

}  // namespace features
