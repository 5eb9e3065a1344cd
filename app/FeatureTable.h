// The program's features in one table: keys, menu text, help line, legend
// and handler of each. A new feature is one entry here plus its own files.
#pragma once

#include "kernel/Feature.h"

namespace app {

// In the order of the help page's key list.
kernel::FeatureTable featureTable();

}  // namespace app
