// The search for common FAI scatter points of the two stations of F2.
#pragma once

#include "shell/Program.h"

namespace scatter {

// Scans the map's pixel grid over the box both stations reach and marks every
// point where their field angles add up to within 0.75 degree of 180 degrees
// with both stations in range: colour 4 within 0.25 degree, colour 1
// otherwise. Shows "###% completed" on row 23 and "No solution." on row 22
// when the reaches do not overlap. Stops at the first tested point after F10.
// Returns true when at least one point was marked.
bool searchScatterArea(shell::Program& program);

}  // namespace scatter
