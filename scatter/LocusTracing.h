// Drawing a locus of equal field angle around the current scatter point.
#pragma once

#include "shell/Program.h"

namespace scatter {

// Draws, in `colour`, the ground points that see the field line at the
// current scatter point (state.scatterPoint) at `angleDeg` degrees: two
// polylines (branches +1 and -1), each from the horizon end of the locus
// inwards, parametrised by slant range (20 km steps, then 1 km steps).
// Reads the scattering geometry afresh at every solve. Does not look at
// analysisRunning.
void traceLocus(shell::Program& program, float angleDeg, int colour);

}  // namespace scatter
