#include "scatter/LocusTracing.h"

#include "geodesy/Constants.h"
#include "platform/Screen.h"
#include "scatter/FieldGeometry.h"

namespace scatter {

namespace {

constexpr float coarseStepKm = 20.0f;
constexpr float fineStepKm = 1.0f;

struct Pen {
    bool down = false;
    float x = 0, y = 0;  // map form, degrees
};

// One solve and its drawing; false when the cone does not meet the ground there.
bool plotRange(shell::Program& program, float alpha, float r, int branch, int colour, Pen& pen) {
    shell::stepBoundary(program);
    const shell::ProgramState& state = program.state;
    const auto point =
        groundPointForFieldAngle(state.scatterPoint, alpha, r, branch, state.scatterGeometry.height);
    if (!point) return false;
    const auto x = static_cast<float>(-point->longitude * geodesy::radToDeg);
    const auto y = static_cast<float>(point->latitude * geodesy::radToDeg);
    if (!pen.down) {
        platform::drawPixel(program.screen(), x, y, colour);
        pen.down = true;
    } else {
        platform::drawLine(program.screen(), pen.x, pen.y, x, y, colour);
    }
    pen.x = x;
    pen.y = y;
    return true;
}

}  // namespace

void traceLocus(shell::Program& program, float angleDeg, int colour) {
    const auto alpha = static_cast<float>(angleDeg * geodesy::degToRad);
    for (const int branch : {+1, -1}) {
        Pen pen;
        float r = program.state.scatterGeometry.horizonSlantRange;
        while (r >= coarseStepKm) {
            if (!plotRange(program, alpha, r, branch, colour, pen)) break;
            r = static_cast<float>(r - coarseStepKm);
        }
        // Back to the last range that had a solution (or one step beyond the
        // horizon when the first failed); the fine pass continues the line.
        r = static_cast<float>(r + coarseStepKm);
        while (r >= fineStepKm) {
            if (!plotRange(program, alpha, r, branch, colour, pen)) break;
            r = static_cast<float>(r - fineStepKm);
        }
    }
}

}  // namespace scatter
