// Tracing a locus of equal field angle around a scatter point. The trace
// computes; its caller draws: each point goes out through a sink, and the
// trace asks before every solve whether to go on.
#pragma once

#include <functional>

#include "scatter/FieldGeometry.h"
#include "scatter/ScatterGeometry.h"

namespace scatter {

struct LocusPoint {
    float x = 0;          // east longitude, degrees
    float y = 0;          // latitude, degrees
    bool joined = false;  // false: the first point of a branch (a single pixel); true: a line from the previous point
};

// The ground points that see the field line at `scatterPoint` at `angleDeg`
// degrees: two polylines (branches +1 and -1), each from the horizon end of
// the locus inwards, parametrised by slant range (20 km steps, then 1 km
// steps). `goOn` is asked before every solve (a false ends the trace); the
// scatter point and the geometry are read afresh at every solve, so they may
// change in between (F8). The trace itself never looks at analysisRunning.
void traceLocus(const ScatterPoint& scatterPoint, float angleDeg, const ScatterGeometry& geometry,
                const std::function<bool()>& goOn, const std::function<void(const LocusPoint&)>& sink);

}  // namespace scatter
