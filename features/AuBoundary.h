// F4, AU southern boundary at a K-index.
#pragma once

#include "kernel/Program.h"

namespace features {

// The loci of the K-index boundary.
constexpr int boundaryLocusColour = 5;

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void plotAuSouthernBoundary(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature auBoundaryEntry();  // F4, AU southern boundary at a K-index

}  // namespace features
