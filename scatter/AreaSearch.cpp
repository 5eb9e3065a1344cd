#include "scatter/AreaSearch.h"

#include <cmath>

#include "geodesy/SphericalGeometry.h"
#include "platform/Format.h"
#include "platform/Screen.h"
#include "scatter/Constants.h"
#include "scatter/FieldGeometry.h"

namespace scatter {

namespace {

// Bearings of the reach points: due west (3 pi / 2) and due east (pi / 2), as singles.
constexpr float dueWest = 4.71238899230957f;
constexpr float dueEast = 1.5707963705062866f;
constexpr float dueNorth = 0.0f;

// |delta| thresholds, degrees: skip 10 rows beyond 12, 3 rows beyond 8; mark
// below 0.75 (colour 1), below 0.25 (colour 4).
constexpr float farDelta = 12.0f;
constexpr float nearDelta = 8.0f;
constexpr float markDelta = 0.75f;
constexpr float closeDelta = 0.25f;
constexpr int closeColour = 4;
constexpr int markColour = 1;

void printProgress(platform::Screen& screen, int passes, double columns) {
    // 100 c / n in single precision; a box narrower than one column has no
    // columns to count, and then shows 0.
    const float percent = columns > 0 ? static_cast<float>(static_cast<float>(100 * passes) / columns) : 0.0f;
    platform::setTextPosition(screen, 23, 2);
    platform::printFormatted(screen, "###% completed", {double(percent)}, false);
}

}  // namespace

ScatterAreaBox scatterAreaBox(const analyses::StationRecord& station0, const analyses::StationRecord& station1,
                              float maxPathLength) {
    const geodesy::GeoPoint site0 = geodesy::westRadianOf({station0.latitude, station0.longitude});
    const geodesy::GeoPoint site1 = geodesy::westRadianOf({station1.latitude, station1.longitude});
    const geodesy::GeoPoint& east = station0.longitude > station1.longitude ? site0 : site1;
    const geodesy::GeoPoint& west = station0.longitude > station1.longitude ? site1 : site0;
    const geodesy::GeoPoint& north = station0.latitude > station1.latitude ? site0 : site1;
    const geodesy::GeoPoint& south = station0.latitude > station1.latitude ? site1 : site0;

    // The horizon angle recovered from the path length.
    const auto theta = static_cast<float>(maxPathLength / double(twiceEarthRadiusKm));
    ScatterAreaBox box;
    box.westEdge = geodesy::destinationPoint(dueWest, theta, east.latitude, east.longitude).longitude;
    box.eastEdge = geodesy::destinationPoint(dueEast, theta, west.latitude, west.longitude).longitude;
    // Due east, not due south, from the northern station: the reach point on
    // the parallel-crossing great circle lies south of its start.
    box.southEdge = geodesy::destinationPoint(dueEast, theta, north.latitude, north.longitude).latitude;
    box.northEdge = geodesy::destinationPoint(dueNorth, theta, south.latitude, south.longitude).latitude;
    return box;
}

bool searchScatterArea(shell::Program& program) {
    shell::ProgramState& state = program.state;
    platform::Screen& screen = program.screen();
    const map::MapFrame& frame = state.mapFrame;
    bool success = false;

    const analyses::StationRecord& station0 = state.stations[0];
    const analyses::StationRecord& station1 = state.stations[1];
    const geodesy::GeoPoint site0 = geodesy::westRadianOf({station0.latitude, station0.longitude});
    const geodesy::GeoPoint site1 = geodesy::westRadianOf({station1.latitude, station1.longitude});

    // The box both stations reach (west longitudes and latitudes in radians).
    const ScatterAreaBox box = scatterAreaBox(station0, station1, state.scatterGeometry.maxPathLength);
    const float westEdge = box.westEdge;
    const float eastEdge = box.eastEdge;
    const float southEdge = box.southEdge;
    const float northEdge = box.northEdge;
    if (westEdge < eastEdge || northEdge < southEdge) {
        platform::setTextPosition(screen, 22, 1);
        platform::printLine(screen, "No solution.");
    }

    // Scan limits on the map's own pixel grid, degrees (x east longitude).
    const float s = frame.lonPerPixel;
    // A map less than 24.9 degrees high has latPerPixel 0, which would leave
    // the scan standing still: such maps are scanned on their true row height.
    float t = frame.latPerPixel;
    if (!(t > 0)) t = static_cast<float>(std::fabs(frame.topLatitude - frame.bottomLatitude) /
                                         double(frame.viewBottom - frame.viewTop + 1));
    // Whole-number steps are kept in floating point: a malformed station can
    // make the edges NaN, and then no loop runs.
    const double k = std::floor((double(eastEdge) * radToDegSingle - frame.rightLongitude) / s);
    const auto x0 = static_cast<float>(-k * s - frame.rightLongitude);
    const auto xEnd = static_cast<float>(-(double(westEdge) * radToDegSingle));
    const auto y0 = static_cast<float>(
        std::floor((double(southEdge) * radToDegSingle - frame.bottomLatitude) / t) * t + frame.bottomLatitude);
    const auto yEnd = static_cast<float>(double(northEdge) * radToDegSingle);
    const double columns = std::floor((double(westEdge) * radToDegSingle + x0) / s);

    int passes = 0;
    bool near = true;  // the first column is never followed by a skip
    for (float x = x0; x >= xEnd; x = static_cast<float>(x - s)) {
        printProgress(screen, passes, columns);
        for (float y = y0; y <= yEnd; y = static_cast<float>(y + t)) {
            ScatterPoint candidate;
            candidate.field = fieldDirectionAt(y, x, state.dipTable, state.dipCell);
            candidate.ground = {static_cast<float>(y * degToRad), static_cast<float>(-x * degToRad)};
            const float height = state.scatterGeometry.height;
            const FieldAngle angle0 = fieldAngle(site0, candidate, height);
            const FieldAngle angle1 = fieldAngle(site1, candidate, height);
            const auto delta = static_cast<float>((rightAngleDegrees - double(angle0.alpha) * radToDegSingle) +
                                                  (rightAngleDegrees - double(angle1.alpha) * radToDegSingle));
            const float size = std::fabs(delta);
            if (size > nearDelta) {
                y = static_cast<float>(double(y) + double(t) * (size > farDelta ? 10 : 3));
            } else {
                near = true;
            }
            // The range limit is read afresh: F8 may change it mid-search.
            const float limit = static_cast<float>(state.scatterGeometry.maxPathLength / 2.0);
            if (size < markDelta && angle0.slantRange < limit && angle1.slantRange < limit) {
                success = true;
                platform::drawPixel(screen, x, y, size < closeDelta ? closeColour : markColour);
            }
            shell::stepBoundary(program);
            if (!state.analysisRunning) return success;
        }
        if (!near) x = static_cast<float>(double(x) - double(s) * 2);
        near = false;
        ++passes;
    }
    return success;
}

}  // namespace scatter
