// F11, full screen: the window and the browser page keep the key for
// themselves (platform/Keys.h); the program only lists it.
#pragma once

#include "kernel/Program.h"

namespace features {

// The entry of the program's feature table (app/FeatureTable.cpp): listed on
// the help page and in --help, never run.
kernel::Feature fullScreenEntry();

}  // namespace features
