// F3, AU maximum working area of a station.
#pragma once

#include "features/AuScan.h"
#include "kernel/Program.h"

namespace features {

// The loci of isoclines below 71 degrees of dip, and from 71 degrees.
constexpr int auLowDipColour = 1;
constexpr int auHighDipColour = 5;

// F3's isoclines for a station, from the one above its own dip poleward
// while any point is in range (step: from the machine's speed).
bool sweepAuWorkingArea(kernel::Program& program, const AuStation& station);

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void plotAuWorkingArea(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature auWorkingAreaEntry();  // F3, AU maximum working area

}  // namespace features
