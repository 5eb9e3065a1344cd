// The program's features in one table: the list of the entries that each
// feature file defines (keys, menu text, help and --help lines, legend,
// handler, hooks). A new key is its feature file plus one line in the list.
#pragma once

#include "kernel/Feature.h"

namespace app {

// In the order of the help page's key list.
kernel::FeatureTable featureTable();

}  // namespace app
