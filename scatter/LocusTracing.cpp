#include "scatter/LocusTracing.h"

#include "geodesy/Constants.h"

namespace scatter {

namespace {

constexpr float coarseStepKm = 20.0f;
constexpr float fineStepKm = 1.0f;

struct Stopped {};

// One solve; false when the cone does not meet the ground there.
bool plotRange(const ScatterPoint& scatterPoint, const ScatterGeometry& geometry, float alpha, float r, int branch,
               bool& penDown, const std::function<bool()>& goOn, const std::function<void(const LocusPoint&)>& sink) {
    if (!goOn()) throw Stopped{};
    const auto point = groundPointForFieldAngle(scatterPoint, alpha, r, branch, geometry.height);
    if (!point) return false;
    const auto x = static_cast<float>(-point->longitude * geodesy::radToDeg);
    const auto y = static_cast<float>(point->latitude * geodesy::radToDeg);
    sink(LocusPoint{x, y, penDown});
    penDown = true;
    return true;
}

}  // namespace

void traceLocus(const ScatterPoint& scatterPoint, float angleDeg, const ScatterGeometry& geometry,
                const std::function<bool()>& goOn, const std::function<void(const LocusPoint&)>& sink) {
    const auto alpha = static_cast<float>(angleDeg * geodesy::degToRad);
    try {
        for (const int branch : {+1, -1}) {
            bool penDown = false;
            float r = geometry.horizonSlantRange;
            while (r >= coarseStepKm) {
                if (!plotRange(scatterPoint, geometry, alpha, r, branch, penDown, goOn, sink)) break;
                r = static_cast<float>(r - coarseStepKm);
            }
            // Back to the last range that had a solution (or one step beyond the
            // horizon when the first failed); the fine pass continues the line.
            r = static_cast<float>(r + coarseStepKm);
            while (r >= fineStepKm) {
                if (!plotRange(scatterPoint, geometry, alpha, r, branch, penDown, goOn, sink)) break;
                r = static_cast<float>(r - fineStepKm);
            }
        }
    } catch (const Stopped&) {
        // The caller asked to stop: what was handed out stays.
    }
}

}  // namespace scatter
