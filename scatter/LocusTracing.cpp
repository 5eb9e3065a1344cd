#include "scatter/LocusTracing.h"

#include <cstdint>
#include <cstring>

#include "geodesy/Constants.h"

namespace scatter {

namespace {

constexpr float coarseStepKm = 20.0f;
constexpr float fineStepKm = 1.0f;

// Solves computed a few ranges ahead of the one being drawn, with the inputs
// they were computed from. Between two points the caller's step boundary may
// change the scatter point or the height: a solve is used only when every
// input it read is still the same bits (the same inputs give the same
// result), otherwise the ranges from there on are solved afresh.
struct SolvedAhead {
    std::uint32_t inputs[6] = {};
    int branch = 0;
    float ranges[maxRangesAtOnce] = {};
    std::optional<geodesy::GeoPoint> points[maxRangesAtOnce];
    int count = 0;
    int next = 0;
};

std::uint32_t bitsOf(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

void inputsOf(const ScatterPoint& scatterPoint, float alpha, float height, std::uint32_t (&inputs)[6]) {
    inputs[0] = bitsOf(scatterPoint.ground.latitude);
    inputs[1] = bitsOf(scatterPoint.ground.longitude);
    inputs[2] = bitsOf(scatterPoint.field.dip);
    inputs[3] = bitsOf(scatterPoint.field.declination);
    inputs[4] = bitsOf(alpha);
    inputs[5] = bitsOf(height);
}

// The solve for range r, stepping down by `step` (the ranges the trace takes
// next: r, r - step, ... while at least step).
std::optional<geodesy::GeoPoint> solve(SolvedAhead& ahead, const ScatterPoint& scatterPoint, float alpha, float r,
                                       float step, int branch, float height) {
    std::uint32_t inputs[6];
    inputsOf(scatterPoint, alpha, height, inputs);
    if (ahead.next < ahead.count && bitsOf(ahead.ranges[ahead.next]) == bitsOf(r) && ahead.branch == branch &&
        std::memcmp(inputs, ahead.inputs, sizeof inputs) == 0) {
        return ahead.points[ahead.next++];
    }
    std::memcpy(ahead.inputs, inputs, sizeof inputs);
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

enum class Plotted { Point, NoSolution, Stopped };

// One solve: a point, none (the cone does not meet the ground there), or the
// caller asked to stop. Told by the return value, not by an exception: the
// browser build would make each call of it a call through JavaScript.
Plotted plotRange(SolvedAhead& ahead, const ScatterPoint& scatterPoint, const ScatterGeometry& geometry, float alpha,
                  float r, float step, int branch, bool& penDown, const std::function<bool()>& goOn,
                  const std::function<void(const LocusPoint&)>& sink) {
    if (!goOn()) return Plotted::Stopped;
    const auto point = solve(ahead, scatterPoint, alpha, r, step, branch, geometry.height);
    if (!point) return Plotted::NoSolution;
    const auto x = static_cast<float>(-point->longitude * geodesy::radToDeg);
    const auto y = static_cast<float>(point->latitude * geodesy::radToDeg);
    sink(LocusPoint{x, y, penDown});
    penDown = true;
    return Plotted::Point;
}

}  // namespace

void traceLocus(const ScatterPoint& scatterPoint, float angleDeg, const ScatterGeometry& geometry,
                const std::function<bool()>& goOn, const std::function<void(const LocusPoint&)>& sink) {
    const auto alpha = static_cast<float>(angleDeg * geodesy::degToRad);
    SolvedAhead ahead;
    // When the caller asks to stop, what was handed out stays.
    for (const int branch : {+1, -1}) {
        bool penDown = false;
        float r = geometry.horizonSlantRange;
        Plotted plotted = Plotted::Point;
        while (r >= coarseStepKm) {
            plotted = plotRange(ahead, scatterPoint, geometry, alpha, r, coarseStepKm, branch, penDown, goOn, sink);
            if (plotted == Plotted::Stopped) return;
            if (plotted == Plotted::NoSolution) break;
            r = static_cast<float>(r - coarseStepKm);
        }
        // Back to the last range that had a solution (or one step beyond the
        // horizon when the first failed); the fine pass continues the line.
        r = static_cast<float>(r + coarseStepKm);
        while (r >= fineStepKm) {
            plotted = plotRange(ahead, scatterPoint, geometry, alpha, r, fineStepKm, branch, penDown, goOn, sink);
            if (plotted == Plotted::Stopped) return;
            if (plotted == Plotted::NoSolution) break;
            r = static_cast<float>(r - fineStepKm);
        }
    }
}

}  // namespace scatter
