// L, live mode: while a station or scatterer is picked with the mouse (F1's
// scatterer, F2's second station, F3's and F4's station), the analysis for
// the pointer's position is drawn at every move and follows the pointer; a
// click fixes it as a pick does without live mode. Off at start.
#pragma once

#include "kernel/Program.h"

namespace features {

// Switches live mode on and off (state.liveMode) and shows "live" at row 20,
// column 71, beside the keyboard mark, while it is on.
void toggleLiveMode(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature liveModeEntry();  // L, live mode (on the help page K's line names it)

}  // namespace features
