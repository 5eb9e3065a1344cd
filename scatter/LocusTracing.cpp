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
    // The first branch traced (+1) keeps the second's solves of its ranges.
    if (branch != +1) {
        ahead.count = groundPointsForFieldAngle(scatterPoint, alpha, ahead.ranges, count, branch, height, ahead.points);
    } else {
        std::optional<geodesy::GeoPoint> mirror[maxRangesAtOnce];
        ahead.count =
            groundPointsForFieldAngle(scatterPoint, alpha, ahead.ranges, count, branch, height, ahead.points, mirror);
        if (!(ahead.mirrorInputs == inputs) || ahead.mirrorBranch != -branch) {
            ahead.mirrorInputs = inputs;
            ahead.mirrorBranch = -branch;
            ahead.mirrorCount = ahead.mirrorNext = 0;
        }
        if (ahead.mirrorCount + ahead.count <= SolvedAhead::mirrorCapacity) {
            for (int k = 0; k < ahead.count; ++k) {
                const int at = ahead.mirrorCount++;
                ahead.mirrorRanges[at] = ahead.ranges[k];
                ahead.mirrorFound[at] = mirror[k].has_value();
                if (mirror[k]) {
                    ahead.mirrorLatitudes[at] = mirror[k]->latitude;
                    ahead.mirrorLongitudes[at] = mirror[k]->longitude;
                }
            }
        }
    }
    ahead.next = 1;
    return ahead.points[0];
}

}  // namespace scatter::locus
