// Tracing a locus of equal field angle around a scatter point. The trace
// computes; its caller draws: each point goes out through a sink, and the
// trace asks before every solve whether to go on.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "geodesy/Constants.h"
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
// steps). `goOn()` (answering bool) is asked before every solve (a false ends
// the trace); the scatter point and the geometry are read afresh at every
// solve, so they may change in between (F8). `sink(const LocusPoint&)` takes
// each point. The trace itself never looks at analysisRunning. Both are
// called directly, not through a std::function: a trace calls them for each
// of its thousands of points.
template <typename GoOn, typename Sink>
void traceLocus(const ScatterPoint& scatterPoint, float angleDeg, const ScatterGeometry& geometry, GoOn&& goOn,
                Sink&& sink);

namespace locus {

constexpr float coarseStepKm = 20.0f;
constexpr float fineStepKm = 1.0f;

// What a solve reads, as bits: a solve is used again only for the same bits.
struct SolveInputs {
    std::uint32_t latitude = 0, longitude = 0, dip = 0, declination = 0, alpha = 0, height = 0;
};

inline std::uint32_t bitsOf(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline SolveInputs inputsOf(const ScatterPoint& scatterPoint, float alpha, float height) {
    return {bitsOf(scatterPoint.ground.latitude), bitsOf(scatterPoint.ground.longitude), bitsOf(scatterPoint.field.dip),
            bitsOf(scatterPoint.field.declination), bitsOf(alpha), bitsOf(height)};
}

inline bool operator==(const SolveInputs& a, const SolveInputs& b) {
    return a.latitude == b.latitude && a.longitude == b.longitude && a.dip == b.dip &&
           a.declination == b.declination && a.alpha == b.alpha && a.height == b.height;
}

// Solves computed ahead of the one being drawn, with the inputs they were
// computed from. Between two points the caller's step boundary may change
// the scatter point or the height: a solve is used only for the same range
// and branch and when every input it read is still the same bits (the same
// inputs give the same result); otherwise the range is solved afresh. Kept:
// - the next ranges of the branch being traced, solved together;
// - the last solve that found a point: the fine pass begins at the range
//   the coarse pass solved last;
// - the second branch's solves of the ranges the first branch solved, made
//   with them (they share half the work). A range has a solution on both
//   branches or on neither, so the second branch asks for the same ranges in
//   the same order; they are taken in turn while they match.
struct SolvedAhead {
    SolveInputs inputs;
    int branch = 0;
    float ranges[maxRangesAtOnce] = {};
    std::optional<geodesy::GeoPoint> points[maxRangesAtOnce];
    int count = 0;
    int next = 0;

    bool hasLast = false;
    SolveInputs lastInputs;
    int lastBranch = 0;
    std::uint32_t lastRange = 0;
    geodesy::GeoPoint lastPoint;

    // A branch solves about 85 ranges at 120 km, the highest height the
    // program offers; past the capacity the second branch solves afresh.
    static constexpr int mirrorCapacity = 256;
    SolveInputs mirrorInputs;
    int mirrorBranch = 0;
    int mirrorCount = 0;
    int mirrorNext = 0;
    // Only the first mirrorCount are read (left uninitialised: a trace is
    // made for every point of an isocline).
    float mirrorRanges[mirrorCapacity];
    float mirrorLatitudes[mirrorCapacity];
    float mirrorLongitudes[mirrorCapacity];
    bool mirrorFound[mirrorCapacity];
};

// The solves for r, r - step, ... (while at least step) made afresh into
// `ahead` (for branch +1 with those of branch -1 kept for later); the first
// of them.
std::optional<geodesy::GeoPoint> solveAhead(SolvedAhead& ahead, const ScatterPoint& scatterPoint, float alpha,
                                            const SolveInputs& inputs, float r, float step, int branch, float height);

// The solve for range r, stepping down by `step` (the ranges the trace takes
// next: r, r - step, ... while at least step).
[[gnu::always_inline]] inline std::optional<geodesy::GeoPoint> solve(SolvedAhead& ahead, const ScatterPoint& scatterPoint, float alpha,
                                              float r, float step, int branch, float height) {
    const SolveInputs inputs = inputsOf(scatterPoint, alpha, height);
    const std::uint32_t range = bitsOf(r);
    std::optional<geodesy::GeoPoint> point;
    if (ahead.next < ahead.count && bitsOf(ahead.ranges[ahead.next]) == range && ahead.branch == branch &&
        ahead.inputs == inputs) {
        point = ahead.points[ahead.next++];
    } else if (ahead.hasLast && ahead.lastRange == range && ahead.lastBranch == branch && ahead.lastInputs == inputs) {
        return ahead.lastPoint;
    } else if (ahead.mirrorNext < ahead.mirrorCount && bitsOf(ahead.mirrorRanges[ahead.mirrorNext]) == range &&
               ahead.mirrorBranch == branch && ahead.mirrorInputs == inputs) {
        const int k = ahead.mirrorNext++;
        if (ahead.mirrorFound[k]) point = geodesy::GeoPoint{ahead.mirrorLatitudes[k], ahead.mirrorLongitudes[k]};
    } else {
        point = solveAhead(ahead, scatterPoint, alpha, inputs, r, step, branch, height);
    }
    if (point) {
        ahead.hasLast = true;
        ahead.lastInputs = inputs;
        ahead.lastBranch = branch;
        ahead.lastRange = range;
        ahead.lastPoint = *point;
    }
    return point;
}

enum class Plotted { Point, NoSolution, Stopped };

// One solve: a point, none (the cone does not meet the ground there), or the
// caller asked to stop. Told by the return value, not by an exception: the
// browser build would make each call of it a call through JavaScript.
template <typename GoOn, typename Sink>
[[gnu::always_inline]] inline Plotted plotRange(SolvedAhead& ahead, const ScatterPoint& scatterPoint, const ScatterGeometry& geometry, float alpha,
                  float r, float step, int branch, bool& penDown, GoOn& goOn, Sink& sink) {
    if (!goOn()) return Plotted::Stopped;
    const auto point = solve(ahead, scatterPoint, alpha, r, step, branch, geometry.height);
    if (!point) return Plotted::NoSolution;
    const auto x = static_cast<float>(-point->longitude * geodesy::radToDeg);
    const auto y = static_cast<float>(point->latitude * geodesy::radToDeg);
    sink(LocusPoint{x, y, penDown});
    penDown = true;
    return Plotted::Point;
}

}  // namespace locus

template <typename GoOn, typename Sink>
void traceLocus(const ScatterPoint& scatterPoint, float angleDeg, const ScatterGeometry& geometry, GoOn&& goOn,
                Sink&& sink) {
    using locus::coarseStepKm;
    using locus::fineStepKm;
    using locus::Plotted;
    const auto alpha = static_cast<float>(angleDeg * geodesy::degToRad);
    locus::SolvedAhead ahead;
    // When the caller asks to stop, what was handed out stays.
    for (const int branch : {+1, -1}) {
        bool penDown = false;
        float r = geometry.horizonSlantRange;
        Plotted plotted = Plotted::Point;
        while (r >= coarseStepKm) {
            plotted = locus::plotRange(ahead, scatterPoint, geometry, alpha, r, coarseStepKm, branch, penDown, goOn,
                                       sink);
            if (plotted == Plotted::Stopped) return;
            if (plotted == Plotted::NoSolution) break;
            r = static_cast<float>(r - coarseStepKm);
        }
        // Back to the last range that had a solution (or one step beyond the
        // horizon when the first failed); the fine pass continues the line.
        r = static_cast<float>(r + coarseStepKm);
        while (r >= fineStepKm) {
            plotted =
                locus::plotRange(ahead, scatterPoint, geometry, alpha, r, fineStepKm, branch, penDown, goOn, sink);
            if (plotted == Plotted::Stopped) return;
            if (plotted == Plotted::NoSolution) break;
            r = static_cast<float>(r - fineStepKm);
        }
    }
}

}  // namespace scatter
