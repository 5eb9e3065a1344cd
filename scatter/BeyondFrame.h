// Where the FAI condition is met beyond the map: when a search marked
// nothing on the frame, a coarse scan of the ground both stations reach
// tells whether the condition is met there outside the frame, and beyond
// which edge, so that the user learns to zoom out or move the map instead
// of reading "nowhere".
#pragma once

#include <functional>
#include <optional>

#include "map/MapFrame.h"
#include "scatter/FieldModel.h"
#include "scatter/ScatterGeometry.h"
#include "scatter/StationRecord.h"

namespace scatter {

enum class FrameEdge { North, South, West, East };

// The grid of the coarse scan (degrees of latitude; the longitude step is
// this over the cosine of the latitude, so that the cells stay about square
// on the ground).
constexpr double beyondFrameStepDeg = 0.5;

struct BeyondFrame {
    int cells = 0;                   // cells outside the frame where the condition is met
    FrameEdge edge = FrameEdge::North;  // the edge most of them lie beyond
};

// Scans the cells of `beyondFrameStepDeg` over the ground within both
// stations' reach (the field from `field` at the scattering height, both
// slant ranges within the search's limit: the true horizon in the exact
// model, maxPathLength / 2 in the table's) and counts those whose centre
// lies outside `frame` in which the condition is met: the deviation sum
// within 0.75 degree at a corner in range, or changing sign between two
// corners in range. `goOn` is asked at every row of the scan; false ends it
// with what was counted so far.
BeyondFrame conditionBeyondFrame(const StationRecord& station0, const StationRecord& station1,
                                 const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                                 const std::function<bool()>& goOn);

// "north", "south", "west", "east".
const char* frameEdgeName(FrameEdge edge);

}  // namespace scatter
