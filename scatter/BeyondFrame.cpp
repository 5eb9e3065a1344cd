#include "scatter/BeyondFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "scatter/AreaSearch.h"

namespace scatter {

namespace {

// The same 0.75 degree as a mark of the search.
constexpr float markDeltaDeg = 0.75f;
constexpr double kmPerDegree = 111.195;  // the mean Earth's arc of a degree

struct Corner {
    float delta = 0;
    bool inRange = false;
};

double wrapped(double longitude) {
    while (longitude >= 180) longitude -= 360;
    while (longitude < -180) longitude += 360;
    return longitude;
}

// Which edge a position outside the frame lies beyond; nothing when inside.
std::optional<FrameEdge> edgeBeyond(const map::MapFrame& frame, double latitude, double longitude) {
    if (latitude > frame.topLatitude) return FrameEdge::North;
    if (latitude < frame.bottomLatitude) return FrameEdge::South;
    // East of the left edge by 0 to 360 degrees; the frame's right edge may lie beyond 180.
    double east = longitude - frame.leftLongitude;
    while (east < 0) east += 360;
    while (east >= 360) east -= 360;
    const double width = frame.rightLongitude - frame.leftLongitude;
    if (east <= width) return std::nullopt;
    return east - width < 360 - east ? FrameEdge::East : FrameEdge::West;
}

}  // namespace

const char* frameEdgeName(FrameEdge edge) {
    switch (edge) {
    case FrameEdge::North: return "north";
    case FrameEdge::South: return "south";
    case FrameEdge::West: return "west";
    case FrameEdge::East: break;
    }
    return "east";
}

BeyondFrame conditionBeyondFrame(const StationRecord& station0, const StationRecord& station1,
                                 const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                                 const std::function<bool()>& goOn) {
    BeyondFrame result;
    const StationReaches reaches = stationReaches(station0, station1, geometry);
    if (!reaches.overlap) return result;
    const float rangeLimitKm = field.kind == FieldModelKind::Exact ? geometry.horizonSlantRange
                                                                   : static_cast<float>(geometry.maxPathLength / 2.0);
    // The box of both reaches: each station's reach in latitude, and in
    // longitude about the first station as far as its reach goes at the
    // box's most poleward latitude.
    const double reachDeg = reaches.reachKm / kmPerDegree + beyondFrameStepDeg;
    const double south = std::max({-89.5, double(station0.latitude) - reachDeg, double(station1.latitude) - reachDeg});
    const double north = std::min({89.5, double(station0.latitude) + reachDeg, double(station1.latitude) + reachDeg});
    if (south >= north) return result;
    const double poleward = std::max(std::fabs(south), std::fabs(north));
    const double lonHalf = std::min(180.0, reachDeg / std::max(std::cos(poleward * M_PI / 180.0), 0.01));
    const int rows = static_cast<int>(std::ceil((north - south) / beyondFrameStepDeg));
    // The longitude step of the box's equatorward edge keeps every cell at
    // most a step wide on the ground.
    const double equatorward = std::min(std::fabs(south), std::fabs(north)) * (south * north > 0 ? 1 : 0);
    const double lonStep = beyondFrameStepDeg / std::max(std::cos(equatorward * M_PI / 180.0), 0.01);
    const int columns = static_cast<int>(std::ceil(2 * lonHalf / lonStep));
    const double west = double(station0.longitude) - lonHalf;

    std::array<int, 4> byEdge{};
    std::vector<Corner> below(static_cast<std::size_t>(columns) + 1), above(below.size());
    const auto evaluate = [&](double latitude, std::vector<Corner>& row) {
        for (int c = 0; c <= columns; ++c) {
            const double longitude = wrapped(west + c * lonStep);
            const ScattererView v = viewScatterer(static_cast<float>(latitude), static_cast<float>(longitude), station0,
                                                  station1, geometry, field);
            row[static_cast<std::size_t>(c)] = {v.delta, v.view0.angle.slantRange < rangeLimitKm &&
                                                             v.view1.angle.slantRange < rangeLimitKm &&
                                                             std::isfinite(v.delta)};
        }
    };
    evaluate(south, below);
    for (int r = 0; r < rows; ++r) {
        if (goOn && !goOn()) break;
        const double latitude = std::min(north, south + (r + 1) * beyondFrameStepDeg);
        evaluate(latitude, above);
        const double centreLatitude = south + (r + 0.5) * beyondFrameStepDeg;
        for (int c = 0; c < columns; ++c) {
            const std::size_t k = static_cast<std::size_t>(c);
            const std::array<const Corner*, 4> corners = {&below[k], &below[k + 1], &above[k], &above[k + 1]};
            bool met = false, positive = false, negative = false;
            for (const Corner* corner : corners) {
                if (!corner->inRange) continue;
                met = met || std::fabs(corner->delta) < markDeltaDeg;
                positive = positive || corner->delta > 0;
                negative = negative || corner->delta < 0;
            }
            if (!met && !(positive && negative)) continue;
            const std::optional<FrameEdge> edge =
                edgeBeyond(frame, centreLatitude, wrapped(west + (c + 0.5) * lonStep));
            if (!edge) continue;
            ++byEdge[static_cast<std::size_t>(*edge)];
            ++result.cells;
        }
        std::swap(below, above);
    }
    const auto most = std::max_element(byEdge.begin(), byEdge.end());
    result.edge = static_cast<FrameEdge>(most - byEdge.begin());
    return result;
}

}  // namespace scatter
