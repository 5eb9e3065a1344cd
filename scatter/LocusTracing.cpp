#include "scatter/LocusTracing.h"

namespace scatter::locus {

std::optional<geodesy::GeoPoint> solveAhead(SolvedAhead& ahead, const ScatterPoint& scatterPoint, float alpha,
                                            const SolveInputs& inputs, float r, float step, int branch, float height) {
    ahead.inputs = inputs;
    ahead.branch = branch;
    int count = 0;
    for (float range = r;;) {
        ahead.ranges[count++] = range;
        range = static_cast<float>(range - step);
        if (count == maxRangesAtOnce || !(range >= step)) break;
    }
    ahead.count = groundPointsForFieldAngle(scatterPoint, alpha, ahead.ranges, count, branch, height, ahead.points);
    ahead.next = 1;
    return ahead.points[0];
}

}  // namespace scatter::locus
