// The search for common FAI scatter points of the two stations of F2.
#pragma once

#include "shell/Program.h"

namespace scatter {

// The box of points both stations can reach, from four reach points at the
// horizon angle: the edges' west longitudes (radians, WEST positive) and
// latitudes (radians). The western edge is the eastern station's reach due
// west, the eastern edge the western station's reach due east, the southern
// edge the northern station's reach due EAST (not due south) and the northern
// edge the southern station's reach due north. Equal longitudes make station 1
// the eastern one, equal latitudes the northern one.
struct ScatterAreaBox {
    float westEdge = 0;
    float eastEdge = 0;
    float southEdge = 0;
    float northEdge = 0;
};
ScatterAreaBox scatterAreaBox(const analyses::StationRecord& station0, const analyses::StationRecord& station1,
                              float maxPathLength);

// Scans the map's pixel grid over the box both stations reach and marks every
// point where their field angles add up to within 0.75 degree of 180 degrees
// with both stations in range: colour 4 within 0.25 degree, colour 1
// otherwise. Shows "###% completed" on row 23 and "No solution." on row 22
// when the reaches do not overlap. Stops at the first tested point after F10.
// Returns true when at least one point was marked.
bool searchScatterArea(shell::Program& program);

}  // namespace scatter
