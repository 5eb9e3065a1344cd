// F3, AU maximum working area of a station.
#pragma once

#include "kernel/Program.h"

namespace features {

// The loci of isoclines below 71 degrees of dip, and from 71 degrees.
constexpr int auLowDipColour = 1;
constexpr int auHighDipColour = 5;

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void plotAuWorkingArea(kernel::Program& program);

}  // namespace features
