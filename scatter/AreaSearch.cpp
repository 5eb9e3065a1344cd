#include "scatter/AreaSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <optional>
#include <vector>

#include "geodesy/SphericalGeometry.h"
#include "scatter/Constants.h"
#include "scatter/DeviationBound.h"
#include "scatter/FieldGeometry.h"

namespace scatter {

namespace {

// Bearings of the reach points: due west (3 pi / 2) and due east (pi / 2), as singles.
constexpr float dueWest = 4.71238899230957f;
constexpr float dueEast = 1.5707963705062866f;
constexpr float dueNorth = 0.0f;

// |delta| thresholds, degrees: skip 10 rows beyond 12, 3 rows beyond 8; mark
// below 0.75.
constexpr float farDelta = 12.0f;
constexpr float nearDelta = 8.0f;
constexpr float markDelta = 0.75f;

float progressPercent(int passes, double columns) {
    // 100 c / n in single precision; a box narrower than one column has no
    // columns to count, and then shows 0.
    return columns > 0 ? static_cast<float>(static_cast<float>(100 * passes) / columns) : 0.0f;
}

}  // namespace

ScatterAreaBox scatterAreaBox(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                              float maxPathLength) {
    const geodesy::GeoPoint site0WestRad = geodesy::westRadianOf({station0.latitude, station0.longitude});
    const geodesy::GeoPoint site1WestRad = geodesy::westRadianOf({station1.latitude, station1.longitude});
    const geodesy::GeoPoint& east = station0.longitude > station1.longitude ? site0WestRad : site1WestRad;
    const geodesy::GeoPoint& west = station0.longitude > station1.longitude ? site1WestRad : site0WestRad;
    const geodesy::GeoPoint& north = station0.latitude > station1.latitude ? site0WestRad : site1WestRad;
    const geodesy::GeoPoint& south = station0.latitude > station1.latitude ? site1WestRad : site0WestRad;

    // The horizon angle recovered from the path length.
    const auto horizonAngleRad = static_cast<float>(maxPathLength / double(twiceEarthRadiusKm));
    ScatterAreaBox box;
    box.westEdgeLonWestRad =
        geodesy::destinationPoint(dueWest, horizonAngleRad, east.latitude, east.longitude).longitude;
    box.eastEdgeLonWestRad =
        geodesy::destinationPoint(dueEast, horizonAngleRad, west.latitude, west.longitude).longitude;
    // Due east, not due south, from the northern station: the reach point on
    // the parallel-crossing great circle lies south of its start.
    box.southEdgeLatRad = geodesy::destinationPoint(dueEast, horizonAngleRad, north.latitude, north.longitude).latitude;
    box.northEdgeLatRad =
        geodesy::destinationPoint(dueNorth, horizonAngleRad, south.latitude, south.longitude).latitude;
    return box;
}

namespace {

// 180 degrees minus the two field angles: how far the pair is from the
// reflection condition, with the angles taken to degrees by `degreesPerRadian`.
float deviationSum(float alpha0, float alpha1, double degreesPerRadian) {
    return static_cast<float>((rightAngleDegrees - double(alpha0) * degreesPerRadian) +
                              (rightAngleDegrees - double(alpha1) * degreesPerRadian));
}

// The scatterer (map form, degrees) at slant range `slantRangeKm` from the
// station: its bearing and elevation there.
LineOfSight sightAt(const scatter::StationRecord& station, geodesy::GeoPoint scatterer, float slantRangeKm,
                    float height) {
    LineOfSight sight;
    sight.slantRange = slantRangeKm;
    const geodesy::GeoPoint from = geodesy::radianOf({station.latitude, station.longitude});
    const geodesy::GeoPoint to = geodesy::radianOf(scatterer);
    sight.bearing = geodesy::bearingAndDistance(from.latitude, from.longitude, to.latitude, to.longitude).bearing;
    // The angle at the station between the Earth's centre and the scatterer,
    // by the law of cosines, less a right angle.
    const double heightKm = height;
    const double slantRange = slantRangeKm;
    const auto cosAngle = static_cast<float>(
        (slantRange * slantRange - double(twiceEarthRadiusKm) * heightKm - heightKm * heightKm) /
        (double(twiceEarthRadiusKm) * slantRange));
    sight.elevation = static_cast<float>(geodesy::arccos(cosAngle) - halfPi);
    return sight;
}

StationView viewFrom(const scatter::StationRecord& station, geodesy::GeoPoint scatterer, const ScatterPoint& point,
                     float height) {
    StationView view;
    view.angle = fieldAngle(geodesy::westRadianOf({station.latitude, station.longitude}), point, height);
    const LineOfSight sight = sightAt(station, scatterer, view.angle.slantRange, height);
    view.bearing = sight.bearing;
    view.elevation = sight.elevation;
    return view;
}

// The condition for a clicked scatterer: |delta| below half a degree.
constexpr float reflectionDelta = 0.5f;

}  // namespace

LineOfSight lineOfSight(const scatter::StationRecord& station, float latitude, float longitude, float height) {
    // The slant range does not depend on the field (it only turns the frame
    // the range is measured in): none is taken.
    const ScatterPoint point{geodesy::westRadianOf({latitude, longitude}), FieldDirection{}};
    const float slantRangeKm =
        fieldAngle(geodesy::westRadianOf({station.latitude, station.longitude}), point, height).slantRange;
    return sightAt(station, {latitude, longitude}, slantRangeKm, height);
}

namespace {

// The two stations in the frame of one meridian: what deviationAt takes of
// the point's longitude, kept by a scan for a column of points.
struct StationsInMeridian {
    StationInMeridian station0, station1;
};
StationsInMeridian stationsInMeridian(geodesy::GeoPoint site0, geodesy::GeoPoint site1, float groundLongitude) {
    return {stationInMeridian(site0, groundLongitude), stationInMeridian(site1, groundLongitude)};
}

// deviationAt from its parts: both stations' angles share the turn onto the
// point and the field's trigonometry.
Deviation deviationFromParts(const StationsInMeridian& stations, const GroundTurn& turn, const FieldDirection& field,
                             float height) {
    const FieldTrig trig = fieldTrig(field);
    Deviation d;
    d.angle0 = fieldAngle(stations.station0, turn, trig, height);
    d.angle1 = fieldAngle(stations.station1, turn, trig, height);
    d.delta = deviationSum(d.angle0.alpha, d.angle1.alpha, radToDegSingle);
    return d;
}

}  // namespace

Deviation deviationAt(const ScatterPoint& point, geodesy::GeoPoint site0, geodesy::GeoPoint site1, float height) {
    return deviationFromParts(stationsInMeridian(site0, site1, point.ground.longitude),
                              groundTurn(point.ground.latitude), point.field, height);
}

ScattererView viewScatterer(float latitude, float longitude, const scatter::StationRecord& station0,
                            const scatter::StationRecord& station1, const ScatterGeometry& geometry,
                            const FieldModel& field) {
    return viewScattererWithField(latitude, longitude, fieldDirectionAt(field, latitude, longitude, geometry.height),
                                  station0, station1, geometry, field.kind);
}

ScattererView viewScattererWithField(float latitude, float longitude, const FieldDirection& fieldThere,
                                     const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                                     const ScatterGeometry& geometry, FieldModelKind kind) {
    ScattererView v;
    v.point.ground = geodesy::westRadianOf({latitude, longitude});
    v.point.field = fieldThere;
    v.view0 = viewFrom(station0, {latitude, longitude}, v.point, geometry.height);
    v.view1 = viewFrom(station1, {latitude, longitude}, v.point, geometry.height);
    v.delta = deviationSum(v.view0.angle.alpha, v.view1.angle.alpha, radToDeg);
    // The exact model reaches to the true horizon, as its search does.
    const auto rangeLimitKm = kind == FieldModelKind::Exact ? geometry.horizonSlantRange
                                                            : static_cast<float>(geometry.maxPathLength / 2.0);
    v.reflects = std::fabs(v.delta) < reflectionDelta && v.view0.angle.slantRange < rangeLimitKm &&
                 v.view1.angle.slantRange < rangeLimitKm;
    return v;
}

namespace {

// The half steps of a view pixel's footprint (degrees): half the view's
// steps between pixel centres.
struct HalfStep {
    double latitude = 0, longitude = 0;
};
HalfStep halfStepOf(const map::MapFrame& frame) {
    const map::ViewPosition origin = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop);
    HalfStep half;
    half.longitude = (map::viewPixelToGeo(frame, frame.viewLeft + 1, frame.viewTop).longitude - origin.longitude) / 2;
    half.latitude = (map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + 1).latitude - origin.latitude) / 2;
    return half;
}

// From `start` (already evaluated) along the four segments start + t * step
// (t from 0 to 1): where the signed sum changes sign between the start and
// a segment's end, the crossing by bisection, else the end. The reflecting
// point with the smallest |delta|, if any.
template <typename Evaluate>
std::optional<PixelScatterer> nearestReflecting(const PixelScatterer& start,
                                                const std::pair<double, double> (&steps)[4], Evaluate evaluate) {
    std::optional<PixelScatterer> best;
    auto consider = [&](const PixelScatterer& p) {
        if (p.view.reflects && (!best || std::fabs(p.view.delta) < std::fabs(best->view.delta))) best = p;
    };
    for (const auto& [stepLatitude, stepLongitude] : steps) {
        const double latitude = start.latitude + stepLatitude, longitude = start.longitude + stepLongitude;
        if (!(std::fabs(latitude) <= 90.0)) continue;
        PixelScatterer corner = evaluate(latitude, longitude);
        if ((corner.view.delta < 0) != (start.view.delta < 0)) {
            // The sum crosses zero between the start and this end.
            double t0 = 0, t1 = 1;
            for (int step = 0; step < 30; ++step) {
                const double t = (t0 + t1) / 2;
                const PixelScatterer mid =
                    evaluate(start.latitude + t * stepLatitude, start.longitude + t * stepLongitude);
                ((mid.view.delta < 0) == (start.view.delta < 0) ? t0 : t1) = t;
                if (mid.view.reflects && std::fabs(mid.view.delta) < 0.01f) {
                    corner = mid;
                    break;
                }
                corner = mid;
            }
        }
        consider(corner);
    }
    return best;
}

}  // namespace

PixelScatterer viewScattererInPixel(const map::MapFrame& frame, int x, int y, const scatter::StationRecord& station0,
                                    const scatter::StationRecord& station1, const ScatterGeometry& geometry,
                                    const FieldModel& field) {
    auto evaluate = [&](double latitude, double longitude) {
        PixelScatterer p;
        p.latitude = latitude;
        p.longitude = longitude;
        p.view = viewScatterer(static_cast<float>(latitude), static_cast<float>(longitude), station0, station1,
                               geometry, field);
        return p;
    };
    const map::ViewPosition c = map::viewPixelToGeo(frame, x, y);
    const PixelScatterer centre = evaluate(c.latitude, c.longitude);
    if (centre.view.reflects) return centre;
    const HalfStep half = halfStepOf(frame);
    // The footprint's corners, in the order north-west, north-east,
    // south-west, south-east (as the view's steps run).
    const std::pair<double, double> steps[4] = {{-half.latitude, -half.longitude},
                                                {-half.latitude, half.longitude},
                                                {half.latitude, -half.longitude},
                                                {half.latitude, half.longitude}};
    const std::optional<PixelScatterer> best = nearestReflecting(centre, steps, evaluate);
    return best ? *best : centre;
}

PixelScatterer scattererAtClick(const map::MapFrame& frame, int x, int y, float pointerLatitude,
                                float pointerLongitude, const std::vector<ScatterMark>& marks,
                                const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                                const ScatterGeometry& geometry, const FieldModel& field) {
    const bool exact = field.kind == FieldModelKind::Exact;
    // Exact model: a marked pixel answers for its mark's point, the one the
    // search classed it by (and the exports give).
    if (exact) {
        for (const ScatterMark& mark : marks) {
            if (mark.screenX != x || mark.screenY != y) continue;
            PixelScatterer marked;
            marked.latitude = mark.y;
            marked.longitude = mark.x;
            marked.view = viewScatterer(mark.y, mark.x, station0, station1, geometry, field);
            marked.view.reflects = true;
            return marked;
        }
    }
    // 1. The point the pointer names.
    PixelScatterer pointed;
    if (exact) {
        pointed = viewScattererInPixel(frame, x, y, station0, station1, geometry, field);
    } else {
        pointed.latitude = pointerLatitude;
        pointed.longitude = pointerLongitude;
        pointed.view = viewScatterer(pointerLatitude, pointerLongitude, station0, station1, geometry, field);
    }
    if (pointed.view.reflects) return pointed;

    std::vector<const ScatterMark*> inPixel;
    for (const ScatterMark& mark : marks)
        if (mark.screenX == x && mark.screenY == y) inPixel.push_back(&mark);
    if (inPixel.empty()) return pointed;

    if (exact) {
        // 3. The search judged the pixel's point within 0.75 degree.
        pointed.view.reflects = true;
        return pointed;
    }

    // 2. The marked points, and the footprint from each, with the field the
    // search took at the point.
    const map::ViewPosition c = map::viewPixelToGeo(frame, x, y);
    const HalfStep half = halfStepOf(frame);
    std::optional<PixelScatterer> best;
    const ScatterMark* closest = inPixel.front();
    for (const ScatterMark* mark : inPixel) {
        if (mark->deviation < closest->deviation) closest = mark;
        auto evaluate = [&](double latitude, double longitude) {
            PixelScatterer p;
            p.latitude = latitude;
            p.longitude = longitude;
            p.view = viewScattererWithField(static_cast<float>(latitude), static_cast<float>(longitude), mark->field,
                                            station0, station1, geometry, field.kind);
            return p;
        };
        const PixelScatterer at = evaluate(mark->y, mark->x);
        std::optional<PixelScatterer> found;
        if (at.view.reflects) {
            found = at;
        } else {
            const double northStepDeg = c.latitude - half.latitude - at.latitude;
            const double southStepDeg = c.latitude + half.latitude - at.latitude;
            const double westStepDeg = c.longitude - half.longitude - at.longitude;
            const double eastStepDeg = c.longitude + half.longitude - at.longitude;
            const std::pair<double, double> steps[4] = {{northStepDeg, westStepDeg},
                                                        {northStepDeg, eastStepDeg},
                                                        {southStepDeg, westStepDeg},
                                                        {southStepDeg, eastStepDeg}};
            found = nearestReflecting(at, steps, evaluate);
        }
        if (found && (!best || std::fabs(found->view.delta) < std::fabs(best->view.delta))) best = found;
    }
    if (best) return *best;

    // 3. The marked point closest to the condition, as the search judged it.
    PixelScatterer marked;
    marked.latitude = closest->y;
    marked.longitude = closest->x;
    marked.view = viewScattererWithField(closest->y, closest->x, closest->field, station0, station1, geometry,
                                         field.kind);
    marked.view.reflects = true;
    return marked;
}

namespace {

// The table scan's grid on the map's own pixels, degrees (x east longitude,
// y latitude): the box cut to the map and one step around it, scanned from
// its east side westward and from its south side northward.
struct TableScanGrid {
    float lonStepDeg = 0;                   // between columns
    float latStepDeg = 0;                   // between rows
    float firstLonDeg = 0, lastLonDeg = 0;  // east longitude, scanned from first down to last
    float firstLatDeg = 0, lastLatDeg = 0;  // scanned from first up to last
    double columns = 0;                     // the columns the progress counts
};

TableScanGrid tableScanGrid(const ScatterAreaBox& box, const map::MapFrame& frame) {
    // Scan limits on the map's own pixel grid, degrees (x east longitude).
    const float lonStepDeg = frame.lonPerPixel;
    // A map less than 24.9 degrees high has latPerPixel 0, which would leave
    // the scan standing still: such maps are scanned on their true row height.
    float latStepDeg = frame.latPerPixel;
    if (!(latStepDeg > 0))
        latStepDeg = static_cast<float>(std::fabs(frame.topLatitude - frame.bottomLatitude) /
                                        double(frame.viewBottom - frame.viewTop + 1));
    // Whole-number steps are kept in floating point: a malformed station can
    // make the edges NaN, and then no loop runs.
    const double eastEdgeSteps =
        std::floor((double(box.eastEdgeLonWestRad) * radToDegSingle - frame.rightLongitude) / lonStepDeg);
    const auto boxEastLonDeg = static_cast<float>(-eastEdgeSteps * lonStepDeg - frame.rightLongitude);
    const auto boxWestLonDeg = static_cast<float>(-(double(box.westEdgeLonWestRad) * radToDegSingle));
    const auto boxSouthLatDeg = static_cast<float>(
        std::floor((double(box.southEdgeLatRad) * radToDegSingle - frame.bottomLatitude) / latStepDeg) * latStepDeg +
        frame.bottomLatitude);
    const auto boxNorthLatDeg = static_cast<float>(double(box.northEdgeLatRad) * radToDegSingle);
    double columns = std::floor((double(box.westEdgeLonWestRad) * radToDegSingle + boxEastLonDeg) / lonStepDeg);

    // Only map points are tested: a mark beyond the map's edges would not
    // show, and a box many times the map's size (a map of one degree
    // stepped at its own tiny pixels) would take minutes. The box is cut to
    // the map and one step around it, on the same grid; a box inside the
    // map is scanned exactly as it stands.
    const double mapWestLonDeg = std::fmin(frame.leftLongitude, frame.rightLongitude) - double(lonStepDeg);
    const double mapEastLonDeg = std::fmax(frame.leftLongitude, frame.rightLongitude) + double(lonStepDeg);
    const double mapSouthLatDeg = std::fmin(frame.topLatitude, frame.bottomLatitude) - double(latStepDeg);
    const double mapNorthLatDeg = std::fmax(frame.topLatitude, frame.bottomLatitude) + double(latStepDeg);
    TableScanGrid grid;
    grid.lonStepDeg = lonStepDeg;
    grid.latStepDeg = latStepDeg;
    grid.firstLonDeg = double(boxEastLonDeg) > mapEastLonDeg
                           ? static_cast<float>(boxEastLonDeg -
                                                std::ceil((boxEastLonDeg - mapEastLonDeg) / lonStepDeg) * lonStepDeg)
                           : boxEastLonDeg;
    grid.lastLonDeg = double(boxWestLonDeg) < mapWestLonDeg ? static_cast<float>(mapWestLonDeg) : boxWestLonDeg;
    grid.firstLatDeg = double(boxSouthLatDeg) < mapSouthLatDeg
                           ? static_cast<float>(boxSouthLatDeg +
                                                std::ceil((mapSouthLatDeg - boxSouthLatDeg) / latStepDeg) * latStepDeg)
                           : boxSouthLatDeg;
    grid.lastLatDeg = double(boxNorthLatDeg) > mapNorthLatDeg ? static_cast<float>(mapNorthLatDeg) : boxNorthLatDeg;
    if (grid.firstLonDeg != boxEastLonDeg || grid.lastLonDeg != boxWestLonDeg)
        columns = std::floor((double(grid.firstLonDeg) - grid.lastLonDeg) / lonStepDeg);
    grid.columns = columns;
    return grid;
}

bool searchTable(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                 const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                 const AreaSearchEvents& events) {
    bool success = false;
    const geodesy::GeoPoint site0WestRad = geodesy::westRadianOf({station0.latitude, station0.longitude});
    const geodesy::GeoPoint site1WestRad = geodesy::westRadianOf({station1.latitude, station1.longitude});

    // The box both stations reach (west longitudes and latitudes in radians).
    const ScatterAreaBox box = scatterAreaBox(station0, station1, geometry.maxPathLength);
    if (box.westEdgeLonWestRad < box.eastEdgeLonWestRad || box.northEdgeLatRad < box.southEdgeLatRad)
        events.noSolution();
    const TableScanGrid grid = tableScanGrid(box, frame);
    const float lonStepDeg = grid.lonStepDeg;
    const float latStepDeg = grid.latStepDeg;

    int columnsDone = 0;
    bool near = true;  // the first column is never followed by a skip
    for (float lonDeg = grid.firstLonDeg; lonDeg >= grid.lastLonDeg; lonDeg = static_cast<float>(lonDeg - lonStepDeg)) {
        events.progress(progressPercent(columnsDone, grid.columns));
        for (float latDeg = grid.firstLatDeg; latDeg <= grid.lastLatDeg;
             latDeg = static_cast<float>(latDeg + latStepDeg)) {
            ScatterPoint candidate;
            candidate.field = fieldDirectionAt(field, latDeg, lonDeg, geometry.height);
            candidate.ground = {static_cast<float>(latDeg * degToRad), static_cast<float>(-lonDeg * degToRad)};
            const Deviation deviation = deviationAt(candidate, site0WestRad, site1WestRad, geometry.height);
            const float absDeltaDeg = std::fabs(deviation.delta);
            if (absDeltaDeg > nearDelta) {
                latDeg = static_cast<float>(double(latDeg) + double(latStepDeg) * (absDeltaDeg > farDelta ? 10 : 3));
            } else {
                near = true;
            }
            // The range limit is read afresh: F8 may change it mid-search.
            const float rangeLimitKm = static_cast<float>(geometry.maxPathLength / 2.0);
            if (absDeltaDeg < markDelta && deviation.angle0.slantRange < rangeLimitKm &&
                deviation.angle1.slantRange < rangeLimitKm) {
                success = true;
                events.mark(ScatterMark{lonDeg, latDeg, absDeltaDeg, -1, -1, candidate.field});
            }
            if (!events.goOn()) return success;
        }
        if (!near) lonDeg = static_cast<float>(double(lonDeg) - double(lonStepDeg) * 2);
        near = false;
        ++columnsDone;
    }
    // The scan ran to its end: the line says so (the skipped columns are not
    // counted, so the last column alone would read short of 100).
    if (columnsDone > 0) events.progress(100.0f);
    return success;
}

// The unit vector of a map-form position (degrees).
struct Unit {
    double x = 0, y = 0, z = 0;
};
Unit unitOf(double latitudeDeg, double longitudeDeg) {
    const double lat = latitudeDeg * exactDegToRad;
    const double lon = longitudeDeg * exactDegToRad;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

}  // namespace

StationReaches stationReaches(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                              const ScatterGeometry& geometry) {
    const Unit u0 = unitOf(station0.latitude, station0.longitude);
    const Unit u1 = unitOf(station1.latitude, station1.longitude);
    const double horizonAngleRad = geometry.maxPathLength / double(twiceEarthRadiusKm);
    const double cosApart = std::clamp(u0.x * u1.x + u0.y * u1.y + u0.z * u1.z, -1.0, 1.0);
    StationReaches reaches;
    reaches.apartKm = std::acos(cosApart) * double(earthRadiusKm);
    reaches.reachKm = horizonAngleRad * double(earthRadiusKm);
    reaches.overlap = cosApart >= std::cos(std::min(2 * horizonAngleRad, exactPi));
    return reaches;
}

namespace {

// The two stations as the exact searches take them: their sites (west
// radians), unit vectors and the cosine of the horizon angle. Reach: the
// ground within the horizon angle of a station; two reaches overlap when the
// stations are less than two horizon angles apart.
struct StationPair {
    geodesy::GeoPoint site0WestRad, site1WestRad;
    Unit u0, u1;
    double cosHorizonAngle = 1;
    bool reachesOverlap = false;
};

StationPair stationPairOf(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                          const ScatterGeometry& geometry) {
    StationPair pair;
    pair.site0WestRad = geodesy::westRadianOf({station0.latitude, station0.longitude});
    pair.site1WestRad = geodesy::westRadianOf({station1.latitude, station1.longitude});
    pair.u0 = unitOf(station0.latitude, station0.longitude);
    pair.u1 = unitOf(station1.latitude, station1.longitude);
    const double horizonAngleRad = geometry.maxPathLength / double(twiceEarthRadiusKm);
    pair.cosHorizonAngle = std::cos(horizonAngleRad);
    const double cosApart = pair.u0.x * pair.u1.x + pair.u0.y * pair.u1.y + pair.u0.z * pair.u1.z;
    pair.reachesOverlap = cosApart >= std::cos(std::min(2 * horizonAngleRad, exactPi));
    return pair;
}

// The largest change of the sum from pixel (c, r)'s centre to its four
// neighbours' (row-major sums of a columns x rows view, NaN where none).
float neighbourChange(const std::vector<float>& sums, int columns, int rows, int c, int r) {
    const auto at = [columns](int cc, int rr) {
        return static_cast<std::size_t>(rr) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(cc);
    };
    const float centreDeg = sums[at(c, r)];
    float changeDeg = 0;
    for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const int nc = c + dc, nr = r + dr;
        if (nc < 0 || nc >= columns || nr < 0 || nr >= rows) continue;
        const float neighbourDeg = sums[at(nc, nr)];
        if (!std::isnan(neighbourDeg)) changeDeg = std::max(changeDeg, std::fabs(neighbourDeg - centreDeg));
    }
    return changeDeg;
}

// The discs where the sum provably keeps its sign beyond the marking limit
// (keptSignRadius), each about a pixel centre evaluated, and which of them a
// pixel is passed over by. A pixel is passed over when one disc holds its
// box: every point within `box` of its centre (radians on the unit sphere),
// which takes in its footprint and those of its four neighbours, so that
// neither it nor a neighbour can be marked, and a neighbour's judgement
// (which reads the pixel's sum only to decide whether to look at its
// corners) cannot change. A scan asks in its order of pixels; the discs it
// tries are the last one that held or was made on the same row (from the
// columns before), on the rows beside it, and the last one of the column.
class ProvenDiscs {
public:
    // A pixel's box: its radius, with its cosine and sine (a negative radius
    // is never held: near a pole).
    struct Box {
        double radius = -1, cosRadius = 1, sinRadius = 0;
    };
    static Box boxOf(double radius) { return {radius, std::cos(radius), std::sin(radius)}; }

    explicit ProvenDiscs(int rows) : rowDisc_(static_cast<std::size_t>(rows), none) {}

    void newColumn() { columnDisc_ = none; }

    // Whether a disc holds the box about unit vector u of a pixel on row r.
    bool holds(int r, const Unit& u, const Box& box) {
        if (box.radius < 0) return false;
        const std::size_t row = static_cast<std::size_t>(r);
        const int tries[4] = {rowDisc_[row], columnDisc_, r > 0 ? rowDisc_[row - 1] : none,
                              row + 1 < rowDisc_.size() ? rowDisc_[row + 1] : none};
        for (const int k : tries) {
            if (k == none || !inside(discs_[static_cast<std::size_t>(k)], u, box)) continue;
            rowDisc_[row] = columnDisc_ = k;
            return true;
        }
        return false;
    }

    // The disc proved about an evaluated pixel centre on row r (none when the
    // radius is 0).
    void add(int r, const Unit& u, double radius) {
        // The dot products of the test round within 1e-7 radian.
        radius -= 1e-7;
        if (!(radius > 0)) return;
        discs_.push_back({u, radius, std::cos(radius), std::sin(radius)});
        rowDisc_[static_cast<std::size_t>(r)] = columnDisc_ = static_cast<int>(discs_.size() - 1);
    }

private:
    static constexpr int none = -1;
    struct Disc {
        Unit centre;
        double radius = 0, cosRadius = 1, sinRadius = 0;
    };
    // The box lies in the disc when the angle between the centres is at most
    // the disc's radius less the box's: its cosine at least the cosine of
    // that difference.
    static bool inside(const Disc& d, const Unit& u, const Box& box) {
        if (box.radius > d.radius) return false;
        const double dot = d.centre.x * u.x + d.centre.y * u.y + d.centre.z * u.z;
        return dot >= d.cosRadius * box.cosRadius + d.sinRadius * box.sinRadius;
    }
    std::vector<Disc> discs_;
    std::vector<int> rowDisc_;
    int columnDisc_ = none;
};

// The pixels of the view within both stations' reaches (the ground within
// the horizon angle of each, whose cosine is `cosHorizonAngle`), column by
// column from east to west (as the table scan runs): each column that has
// any, with its rows in view order. The reach test is only a first cut:
// the slant-range test of the scan decides.
struct ReachedPixels {
    std::vector<int> scanColumns;              // view columns, east to west
    std::vector<std::vector<int>> columnRows;  // the rows reached in each
};

ReachedPixels pixelsInBothReaches(const map::MapFrame& frame, int columns, int rows, const Unit& u0, const Unit& u1,
                                  double cosHorizonAngle) {
    // Each pixel's unit vector from its row's latitude and its column's longitude.
    std::vector<double> rowCos(static_cast<std::size_t>(rows)), rowSin(static_cast<std::size_t>(rows));
    std::vector<double> rowLatitudeDeg(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        rowLatitudeDeg[static_cast<std::size_t>(r)] =
            map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + r).latitude;
        const double latRad = rowLatitudeDeg[static_cast<std::size_t>(r)] * exactDegToRad;
        rowCos[static_cast<std::size_t>(r)] = std::cos(latRad);
        rowSin[static_cast<std::size_t>(r)] = std::sin(latRad);
    }
    auto inReach = [&](double cosLat, double sinLat, double cosLon, double sinLon) {
        const Unit u{cosLat * cosLon, cosLat * sinLon, sinLat};
        return u.x * u0.x + u.y * u0.y + u.z * u0.z >= cosHorizonAngle &&
               u.x * u1.x + u.y * u1.y + u.z * u1.z >= cosHorizonAngle;
    };
    ReachedPixels reached;
    for (int c = columns - 1; c >= 0; --c) {
        std::vector<int> hits;
        const double lonRad =
            map::viewPixelToGeo(frame, frame.viewLeft + c, frame.viewTop).longitude * exactDegToRad;
        const double cosLon = std::cos(lonRad), sinLon = std::sin(lonRad);
        for (int r = 0; r < rows; ++r) {
            // Rows of a malformed frame beyond a pole lie nowhere on the globe.
            if (!(std::fabs(rowLatitudeDeg[static_cast<std::size_t>(r)]) <= 90.0)) continue;
            if (inReach(rowCos[static_cast<std::size_t>(r)], rowSin[static_cast<std::size_t>(r)], cosLon, sinLon)) {
                hits.push_back(r);
            }
        }
        if (!hits.empty()) {
            reached.scanColumns.push_back(c);
            reached.columnRows.push_back(std::move(hits));
        }
    }
    return reached;
}

// The field of a row's parallel is computed once for the row (and again
// when F8 changes the height); so is that of the parallels through the
// pixels' corners, half a row above and below.
struct ParallelCache {
    std::vector<std::optional<WmmParallel>> parallels;
    std::vector<float> heights;
    explicit ParallelCache(int n) : parallels(static_cast<std::size_t>(n)), heights(static_cast<std::size_t>(n)) {}
    const WmmParallel& at(int k, double latitude, const FieldModel& model, float height) {
        auto& parallel = parallels[static_cast<std::size_t>(k)];
        if (!parallel || heights[static_cast<std::size_t>(k)] != height) {
            parallel = exactParallel(model, latitude, height);
            heights[static_cast<std::size_t>(k)] = height;
        }
        return *parallel;
    }
};

// What the deviation takes of a column's longitude (the stations in its
// meridian) or of a row's latitude (the turn onto it), made once for the
// column or row when first needed: the same values made afresh each time.
template <typename Part>
struct KeptParts {
    std::vector<std::optional<Part>> parts;
    explicit KeptParts(int n) : parts(static_cast<std::size_t>(n)) {}
    template <typename Make>
    const Part& at(int k, Make make) {
        auto& part = parts[static_cast<std::size_t>(k)];
        if (!part) part = make();
        return *part;
    }
};

float groundLatitudeOf(double latitudeDeg) { return static_cast<float>(latitudeDeg * degToRad); }
float groundLongitudeOf(double longitudeDeg) { return static_cast<float>(-longitudeDeg * degToRad); }

// The corners of the view's pixels (map form, degrees): a pixel's footprint
// reaches half the view's step between pixel centres either way. Corner
// (j, k) is the corner before pixel (j, k) in both directions of the view.
struct PixelCorners {
    map::ViewPosition origin;  // the centre of the view's first pixel
    double lonStepDeg = 0;     // between pixel centres, across
    double latStepDeg = 0;     // between pixel centres, down
    double latitudeDeg(int k) const { return origin.latitude + (k - 0.5) * latStepDeg; }
    double longitudeDeg(int j) const { return origin.longitude + (j - 0.5) * lonStepDeg; }
};

PixelCorners pixelCornersOf(const map::MapFrame& frame, int columns, int rows) {
    PixelCorners corners;
    corners.origin = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop);
    corners.lonStepDeg = columns > 1
                             ? map::viewPixelToGeo(frame, frame.viewLeft + 1, frame.viewTop).longitude -
                                   corners.origin.longitude
                             : 0;
    corners.latStepDeg = rows > 1
                             ? map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + 1).latitude -
                                   corners.origin.latitude
                             : 0;
    return corners;
}

// A point of a pixel's footprint and its signed sum. (u, v) are the
// coordinates the footprint is searched in: latitude and longitude (map
// form, degrees) on a frame, screen coordinates on the azimuthal disc.
struct FootprintPoint {
    double u = 0, v = 0;
    float deltaDeg = 0;
};
// What a search knows of a point: its signed sum and whether it lies within
// both stations' range limits.
struct PointSum {
    float deltaDeg = 0;
    bool inRange = false;
};

// Where the sum crosses zero on the segment from the pixel's centre `a`
// (within both range limits) to `b` (signs opposite), `sumAt(u, v)` giving
// the sum anywhere: false position with the Illinois step (the sum is
// smooth across a pixel, so a few tries reach a hundredth of a degree),
// each try between the last two of opposite signs; where that leaves the
// range, halving as far as 24 times. The point tried nearest zero within
// range (the centre when none is).
template <typename SumAt>
FootprintPoint crossingBetween(const FootprintPoint& a, const FootprintPoint& b, SumAt sumAt) {
    double tLow = 0, tHigh = 1;
    double fLow = a.deltaDeg, fHigh = b.deltaDeg;
    int sameSide = 0;  // which end the last tries replaced: -1 low, +1 high
    FootprintPoint found = a;
    for (int step = 0; step < 24; ++step) {
        double t = tLow + (tHigh - tLow) * (fLow / (fLow - fHigh));
        if (!(t > tLow && t < tHigh)) t = (tLow + tHigh) / 2;
        FootprintPoint mid{a.u + t * (b.u - a.u), a.v + t * (b.v - a.v), 0};
        const PointSum sum = sumAt(mid.u, mid.v);
        mid.deltaDeg = sum.deltaDeg;
        if (sum.inRange && std::fabs(mid.deltaDeg) < std::fabs(found.deltaDeg)) found = mid;
        if (mid.deltaDeg == 0 || (sum.inRange && std::fabs(mid.deltaDeg) < 0.01f)) break;
        if (!sum.inRange) break;  // the crossing lies near a horizon: halving it is surer
        if ((mid.deltaDeg < 0) == (fLow < 0)) {
            tLow = t;
            fLow = mid.deltaDeg;
            if (sameSide < 0) fHigh /= 2;
            sameSide = -1;
        } else {
            tHigh = t;
            fHigh = mid.deltaDeg;
            if (sameSide > 0) fLow /= 2;
            sameSide = 1;
        }
    }
    if (std::fabs(found.deltaDeg) < 0.01f) return found;
    // Not found within range so: halve the segment, keeping the best point
    // tried within range.
    FootprintPoint low = a, high = b;
    for (int step = 0; step < 24; ++step) {
        FootprintPoint mid{(low.u + high.u) / 2, (low.v + high.v) / 2, 0};
        const PointSum sum = sumAt(mid.u, mid.v);
        mid.deltaDeg = sum.deltaDeg;
        if (sum.inRange && std::fabs(mid.deltaDeg) < std::fabs(found.deltaDeg)) found = mid;
        if (mid.deltaDeg == 0 || (sum.inRange && std::fabs(mid.deltaDeg) < 0.01f)) break;
        ((mid.deltaDeg < 0) == (low.deltaDeg < 0) ? low : high) = mid;
    }
    return found;
}

// The exact searches' rule for one pixel: it is marked when the condition
// is met anywhere in its footprint: its centre within the limit, or the
// signed sum changing sign between its centre and corners. The corners
// (`cornerAt(i)` for i = 0 to 3: the footprint's corners before and after
// the pixel across, then down; its sum NaN where there is none) are looked
// at only where the sum could reach zero within half a pixel, judged from
// `changeDeg`, the largest change to the neighbouring centres. The mark is
// the best point of the footprint: where the sum changes sign, the point
// between the centre and such a corner where it crosses zero; else the
// centre or corner (within range) with the smallest |sum|. A crossing
// beyond the range marks nothing: the mark's point, and so its class, lie
// within it. The centre must lie within range.
struct PixelJudgement {
    bool marked = false;
    FootprintPoint best;
};
template <typename CornerAt, typename SumAt>
PixelJudgement judgeFootprint(const FootprintPoint& centre, float changeDeg, CornerAt cornerAt, SumAt sumAt) {
    const float centreDeg = centre.deltaDeg;
    PixelJudgement judgement;
    judgement.best = centre;
    bool crossed = false;
    if (std::fabs(centreDeg) < markDelta || std::fabs(centreDeg) <= 1.5f * changeDeg) {
        for (int i = 0; i < 4; ++i) {
            const auto [corner, cornerInRange] = cornerAt(i);
            const float cornerDeg = corner.deltaDeg;
            if (std::isnan(cornerDeg)) continue;
            if ((cornerDeg < 0) != (centreDeg < 0) && centreDeg != 0) {
                crossed = true;
                const FootprintPoint zero = crossingBetween(centre, corner, sumAt);
                if (std::fabs(zero.deltaDeg) < std::fabs(judgement.best.deltaDeg)) judgement.best = zero;
            } else if (std::fabs(cornerDeg) < std::fabs(judgement.best.deltaDeg) && cornerInRange) {
                judgement.best = corner;
            }
        }
    }
    judgement.marked =
        std::fabs(centreDeg) < markDelta || (crossed && std::fabs(judgement.best.deltaDeg) < markDelta);
    return judgement;
}

// A corner of a footprint as judgeFootprint takes it.
struct FootprintCorner {
    FootprintPoint point;
    bool inRange = false;
};

// The exact search over the view's pixels: the signed deviation sum at
// every pixel centre tested (NaN where none was), whether the centre is
// within both stations' horizons, and the sums at the corners evaluated so
// far (kept while the height stays). The height and the horizon are read
// afresh at every point: F8 may change them mid-search.
class ExactScan {
public:
    ExactScan(geodesy::GeoPoint site0WestRad, geodesy::GeoPoint site1WestRad, const ScatterGeometry& geometry,
              const map::MapFrame& frame, const FieldModel& field, const AreaSearchEvents& events, int columns,
              int rows, const PixelSkipping& skipping)
        : site0WestRad_(site0WestRad),
          site1WestRad_(site1WestRad),
          geometry_(geometry),
          frame_(frame),
          field_(field),
          events_(events),
          columns_(columns),
          rows_(rows),
          rowParallels_(rows),
          cornerParallels_(rows + 1),
          columnMeridians_(columns),
          cornerMeridians_(columns + 1),
          rowTurns_(rows),
          cornerTurns_(rows + 1),
          corners_(pixelCornersOf(frame, columns, rows)),
          columnLongitudeDeg_(columnLongitudes(frame, columns)),
          rowLatitudeDeg_(rowLatitudes(frame, rows)),
          centreDeltaDeg_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), nan),
          centreInRange_(centreDeltaDeg_.size(), 0),
          cornerDeltaDeg_(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(columns + 1), nan),
          cornerInRange_(cornerDeltaDeg_.size(), 0),
          cornerHeightKm_(geometry.height),
          skipping_(!skipping.everyPixel && !events.reached),
          evaluated_(skipping.evaluated),
          provedHeightKm_(geometry.height),
          provedHorizonKm_(geometry.horizonSlantRange),
          discs_(rows) {
        if (skipping_) prepareSkipping();
    }

    // Whether a pixel has been marked.
    bool success() const { return success_; }

    // Pixel (c, r) at its turn: its centre evaluated (the signed sum where
    // the view draws it, and whether it lies within both stations' true
    // horizons), unless a proven disc holds its box. The pixels are passed
    // over only while the height is the one the discs were proved at.
    void visitCentre(int c, int r) {
        noteHeight();
        if (skipping_) {
            const Unit u = unitOfPixel(c, r);
            if (discs_.holds(r, u, rowBoxes_[static_cast<std::size_t>(r)])) {
                passedOver_[at(c, r)] = 1;
                ++passedInColumn_[static_cast<std::size_t>(c)];
                ++passedOverCount_;
                return;
            }
            // Pixels so large against the discs the bound proves that hardly
            // any is passed over: the rest are evaluated without trying (the
            // pixels passed over so far stay so: what proved them holds).
            if (++visits_ == triedVisits && passedOverCount_ * 50 < visits_) skipping_ = false;
            const EvaluatedSum sum = evaluateCentre(c, r, geometry_.height, geometry_.horizonSlantRange);
            const ProvenDiscs::Box& box = rowBoxes_[static_cast<std::size_t>(r)];
            if (box.radius >= 0) discs_.add(r, u, keptSignRadius(bound_, sum, markDelta, box.radius));
            return;
        }
        evaluateCentre(c, r, geometry_.height, geometry_.horizonSlantRange);
    }

    // A new column begins: the discs of the column before are tried by row.
    void newColumn() { discs_.newColumn(); }

    // Each pixel of column c judged by judgeFootprint, in latitude and
    // longitude (a frame's pixels are straight in both); its mark, if any,
    // goes out with the best point's position, |sum| and the pixel.
    void markColumn(int c) {
        // After a change of height the pixels passed over before are
        // evaluated after all, at the height of their turn: the column's
        // judgement reads them and its neighbours' (and its corners are
        // taken at the new height, where no disc was proved).
        noteHeight();
        if (heightMoved_) {
            for (const int k : {c - 1, c, c + 1}) evaluatePassedOver(k);
        }
        for (int r = 0; r < rows_; ++r) {
            const std::size_t i = at(c, r);
            const float centreDeg = centreDeltaDeg_[i];
            if (std::isnan(centreDeg) || !centreInRange_[i]) continue;
            if (events_.reached) events_.reached(frame_.viewLeft + c, frame_.viewTop + r, centreDeg);
            const map::ViewPosition centre = centreOf(c, r);
            const std::pair<int, int> corners[4] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
            const PixelJudgement judgement = judgeFootprint(
                {centre.latitude, centre.longitude, centreDeg}, changeToNeighbours(c, r),
                [&](int k) {
                    const auto [cj, ck] = corners[k];
                    const float cornerDeg = cornerDeviation(cj, ck);
                    return FootprintCorner{{corners_.latitudeDeg(ck), corners_.longitudeDeg(cj), cornerDeg},
                                           !std::isnan(cornerDeg) && cornerInRange(cj, ck)};
                },
                [&](double latitudeDeg, double longitudeDeg) {
                    const Deviation d = deviationAnywhere(latitudeDeg, longitudeDeg);
                    const float horizonKm = geometry_.horizonSlantRange;
                    return PointSum{d.delta, d.angle0.slantRange < horizonKm && d.angle1.slantRange < horizonKm};
                });
            if (judgement.marked) {
                success_ = true;
                const FootprintPoint& best = judgement.best;
                events_.mark(ScatterMark{static_cast<float>(best.v), static_cast<float>(best.u),
                                         std::fabs(best.deltaDeg), frame_.viewLeft + c, frame_.viewTop + r});
            }
        }
    }

private:
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    // The signed sum at pixel (c, r)'s centre at a height and horizon, kept
    // for the pixel's judgement, and what the bound takes of it.
    EvaluatedSum evaluateCentre(int c, int r, float heightKm, float horizonKm) {
        if (evaluated_ != nullptr) ++*evaluated_;
        const map::ViewPosition p = centreOf(c, r);
        const FieldDirectionAndTotal field =
            directionAndTotalAt(rowParallels_.at(r, p.latitude, field_, heightKm), p.longitude);
        const Deviation deviation =
            deviationFromParts(columnMeridians_.at(c, [&] { return meridianOf(p.longitude); }),
                               rowTurns_.at(r, [&] { return groundTurn(groundLatitudeOf(p.latitude)); }),
                               exactFieldDirection(field.direction), heightKm);
        centreDeltaDeg_[at(c, r)] = deviation.delta;
        centreInRange_[at(c, r)] = deviation.angle0.slantRange < horizonKm && deviation.angle1.slantRange < horizonKm;
        return {deviation.delta,           deviation.angle0.alpha,      deviation.angle1.alpha,
                deviation.angle0.slantRange, deviation.angle1.slantRange, field.totalNt};
    }

    // A change of the height (F8 mid-search) ends the passing over for the
    // rest of the search.
    void noteHeight() {
        if (geometry_.height != provedHeightKm_ || geometry_.horizonSlantRange != provedHorizonKm_) {
            heightMoved_ = true;
            skipping_ = false;
        }
    }

    // The pixels of column c passed over, evaluated at the height they were
    // passed over at (their turn's).
    void evaluatePassedOver(int c) {
        if (c < 0 || c >= columns_ || passedInColumn_.empty() || passedInColumn_[static_cast<std::size_t>(c)] == 0)
            return;
        for (int r = 0; r < rows_; ++r) {
            if (!passedOver_[at(c, r)]) continue;
            passedOver_[at(c, r)] = 0;
            evaluateCentre(c, r, provedHeightKm_, provedHorizonKm_);
        }
        passedInColumn_[static_cast<std::size_t>(c)] = 0;
    }

    // The pixels' unit vectors (separable: a row's latitude, a column's
    // longitude) and each row's box: the largest angle from a pixel's
    // centre to a point of the rectangle of corner lines one and a half
    // steps either way, which holds its footprint, its four neighbours'
    // centres and footprints, and the segments the crossings are searched on.
    void prepareSkipping() {
        const float heightKm = geometry_.height;
        bound_ = deviationBoundOf(exactParallel(field_, 0.0, heightKm), heightKm);
        if (!bound_.usable || columns_ < 1 || rows_ < 1) {
            skipping_ = false;
            return;
        }
        passedOver_.assign(centreDeltaDeg_.size(), 0);
        passedInColumn_.assign(static_cast<std::size_t>(columns_), 0);
        // How far the centres lie from the straight steps the corners are
        // laid on (rounding of viewPixelToGeo), degrees.
        double lonOff = 0, latOff = 0;
        for (int c = 0; c < columns_; ++c)
            lonOff = std::max(lonOff, std::fabs(columnLongitudeDeg_[static_cast<std::size_t>(c)] -
                                                (corners_.origin.longitude + c * corners_.lonStepDeg)));
        for (int r = 0; r < rows_; ++r)
            latOff = std::max(latOff, std::fabs(rowLatitudeDeg_[static_cast<std::size_t>(r)] -
                                                (corners_.origin.latitude + r * corners_.latStepDeg)));
        const double halfWidthDeg = 1.5 * std::fabs(corners_.lonStepDeg) + lonOff + 1e-12;
        columnCos_.resize(static_cast<std::size_t>(columns_));
        columnSin_.resize(static_cast<std::size_t>(columns_));
        for (int c = 0; c < columns_; ++c) {
            const double lon = columnLongitudeDeg_[static_cast<std::size_t>(c)] * exactDegToRad;
            columnCos_[static_cast<std::size_t>(c)] = std::cos(lon);
            columnSin_[static_cast<std::size_t>(c)] = std::sin(lon);
        }
        rowCos_.resize(static_cast<std::size_t>(rows_));
        rowSin_.resize(static_cast<std::size_t>(rows_));
        rowBoxes_.resize(static_cast<std::size_t>(rows_));
        for (int r = 0; r < rows_; ++r) {
            const double latDeg = rowLatitudeDeg_[static_cast<std::size_t>(r)];
            const double lat = latDeg * exactDegToRad;
            rowCos_[static_cast<std::size_t>(r)] = std::cos(lat);
            rowSin_[static_cast<std::size_t>(r)] = std::sin(lat);
            const double a = corners_.latitudeDeg(r - 1), b = corners_.latitudeDeg(r + 2);
            const double southDeg = std::min(a, b) - latOff - 1e-12, northDeg = std::max(a, b) + latOff + 1e-12;
            // Near a pole (or a step of a quarter turn) no box is proved.
            if (!(southDeg > -89.9 && northDeg < 89.9 && halfWidthDeg < 45.0)) continue;
            double radius = 0;
            for (const double cornerDeg : {southDeg, northDeg}) {
                const double corner = cornerDeg * exactDegToRad;
                const double cosAngle = std::sin(lat) * std::sin(corner) +
                                        std::cos(lat) * std::cos(corner) * std::cos(halfWidthDeg * exactDegToRad);
                radius = std::max(radius, std::acos(std::clamp(cosAngle, -1.0, 1.0)));
            }
            rowBoxes_[static_cast<std::size_t>(r)] = ProvenDiscs::boxOf(radius + 1e-9);
        }
    }

    Unit unitOfPixel(int c, int r) const {
        const double cosLat = rowCos_[static_cast<std::size_t>(r)];
        return {cosLat * columnCos_[static_cast<std::size_t>(c)], cosLat * columnSin_[static_cast<std::size_t>(c)],
                rowSin_[static_cast<std::size_t>(r)]};
    }

    std::size_t at(int c, int r) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
    }

    // Where the view draws pixel (c, r): viewPixelToGeo, whose longitude
    // depends on the column alone and latitude on the row alone.
    map::ViewPosition centreOf(int c, int r) const {
        return {rowLatitudeDeg_[static_cast<std::size_t>(r)], columnLongitudeDeg_[static_cast<std::size_t>(c)]};
    }
    static std::vector<double> columnLongitudes(const map::MapFrame& frame, int columns) {
        std::vector<double> out(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            out[static_cast<std::size_t>(c)] = map::viewPixelToGeo(frame, frame.viewLeft + c, frame.viewTop).longitude;
        return out;
    }
    static std::vector<double> rowLatitudes(const map::MapFrame& frame, int rows) {
        std::vector<double> out(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            out[static_cast<std::size_t>(r)] = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + r).latitude;
        return out;
    }

    // The stations in the meridian of a longitude (map form, degrees).
    StationsInMeridian meridianOf(double longitudeDeg) const {
        return stationsInMeridian(site0WestRad_, site1WestRad_, groundLongitudeOf(longitudeDeg));
    }

    // The deviation at a point with the field of its parallel at its
    // longitude (map form, degrees), the stations in its meridian and the
    // turn onto its latitude: deviationAt of the point.
    Deviation signedDeviation(const WmmParallel& parallel, double longitudeDeg, const StationsInMeridian& stations,
                              const GroundTurn& turn, float heightKm) const {
        return deviationFromParts(stations, turn, exactFieldDirection(parallel, longitudeDeg), heightKm);
    }

    // The deviation at any point, with the field of its own parallel (a
    // point between the rows' and corners' parallels).
    Deviation deviationAnywhere(double latitudeDeg, double longitudeDeg) const {
        const float heightKm = geometry_.height;
        return signedDeviation(exactParallel(field_, latitudeDeg, heightKm), longitudeDeg, meridianOf(longitudeDeg),
                               groundTurn(groundLatitudeOf(latitudeDeg)), heightKm);
    }

    // The largest change of the sum from pixel (c, r)'s centre to its
    // neighbours'.
    float changeToNeighbours(int c, int r) const { return neighbourChange(centreDeltaDeg_, columns_, rows_, c, r); }

    // Whether corner (j, k) lies within both stations' horizons (known once
    // its sum is).
    bool cornerInRange(int j, int k) const {
        return cornerInRange_[static_cast<std::size_t>(k) * static_cast<std::size_t>(columns_ + 1) +
                              static_cast<std::size_t>(j)] != 0;
    }

    // The signed sum at corner (j, k), evaluated once while the height stays;
    // NaN beyond a pole.
    float cornerDeviation(int j, int k) {
        const float heightKm = geometry_.height;
        if (heightKm != cornerHeightKm_) {
            std::fill(cornerDeltaDeg_.begin(), cornerDeltaDeg_.end(), nan);
            cornerHeightKm_ = heightKm;
        }
        float& value = cornerDeltaDeg_[static_cast<std::size_t>(k) * static_cast<std::size_t>(columns_ + 1) +
                                       static_cast<std::size_t>(j)];
        if (std::isnan(value)) {
            const double latitudeDeg = corners_.latitudeDeg(k);
            if (!(std::fabs(latitudeDeg) <= 90.0)) return nan;
            const double longitudeDeg = corners_.longitudeDeg(j);
            const Deviation deviation = signedDeviation(
                cornerParallels_.at(k, latitudeDeg, field_, heightKm), longitudeDeg,
                cornerMeridians_.at(j, [&] { return meridianOf(longitudeDeg); }),
                cornerTurns_.at(k, [&] { return groundTurn(groundLatitudeOf(latitudeDeg)); }), heightKm);
            value = deviation.delta;
            const float horizonKm = geometry_.horizonSlantRange;
            cornerInRange_[static_cast<std::size_t>(k) * static_cast<std::size_t>(columns_ + 1) +
                           static_cast<std::size_t>(j)] =
                deviation.angle0.slantRange < horizonKm && deviation.angle1.slantRange < horizonKm;
        }
        return value;
    }

    const geodesy::GeoPoint site0WestRad_, site1WestRad_;
    const ScatterGeometry& geometry_;
    const map::MapFrame& frame_;
    const FieldModel& field_;
    const AreaSearchEvents& events_;
    const int columns_, rows_;
    ParallelCache rowParallels_;
    ParallelCache cornerParallels_;
    KeptParts<StationsInMeridian> columnMeridians_, cornerMeridians_;
    KeptParts<GroundTurn> rowTurns_, cornerTurns_;
    const PixelCorners corners_;
    const std::vector<double> columnLongitudeDeg_, rowLatitudeDeg_;
    std::vector<float> centreDeltaDeg_;
    std::vector<char> centreInRange_;
    std::vector<float> cornerDeltaDeg_;
    std::vector<char> cornerInRange_;
    float cornerHeightKm_;
    bool success_ = false;
    // Passing over pixels: whether it goes on, the count of evaluations
    // asked for, the height and horizon the discs hold at, whether the
    // height has moved since, the bound, the discs, the pixels' unit vectors
    // and boxes, and the pixels passed over (by pixel and by column).
    bool skipping_;
    long* evaluated_;
    const float provedHeightKm_, provedHorizonKm_;
    bool heightMoved_ = false;
    static constexpr long triedVisits = 3000;
    long visits_ = 0, passedOverCount_ = 0;
    DeviationBound bound_;
    ProvenDiscs discs_;
    std::vector<double> rowCos_, rowSin_, columnCos_, columnSin_;
    std::vector<ProvenDiscs::Box> rowBoxes_;
    std::vector<char> passedOver_;
    std::vector<int> passedInColumn_;
};

bool searchExact(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                 const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                 const AreaSearchEvents& events, const PixelSkipping& skipping) {
    const StationPair pair = stationPairOf(station0, station1, geometry);
    if (!pair.reachesOverlap) {
        events.noSolution();
        return false;
    }

    const int columns = frame.viewRight - frame.viewLeft + 1;
    const int rows = frame.viewBottom - frame.viewTop + 1;
    const ReachedPixels reached = pixelsInBothReaches(frame, columns, rows, pair.u0, pair.u1, pair.cosHorizonAngle);
    ExactScan scan(pair.site0WestRad, pair.site1WestRad, geometry, frame, field, events, columns, rows, skipping);

    // Column by column; a column is marked once its western neighbour is
    // known too.
    const std::vector<int>& scanColumns = reached.scanColumns;
    const double n = double(scanColumns.size());
    for (std::size_t k = 0; k < scanColumns.size(); ++k) {
        events.progress(progressPercent(static_cast<int>(k), n));
        const int c = scanColumns[k];
        scan.newColumn();
        for (const int r : reached.columnRows[k]) {
            scan.visitCentre(c, r);
            if (!events.goOn()) return scan.success();
        }
        if (k > 0) scan.markColumn(scanColumns[k - 1]);
    }
    if (!scanColumns.empty()) scan.markColumn(scanColumns.back());
    // The scan ran to its end: the line says so.
    if (!scanColumns.empty()) events.progress(100.0f);
    return scan.success();
}

// The search on the azimuthal view: every pixel of the disc whose position
// lies within both stations' reaches, evaluated where the view shows it with
// the model's field there, judged as the exact frame search judges
// (judgeFootprint), in screen coordinates: the footprint's corners half a
// pixel either way on the disc, a crossing searched for on the straight
// screen segment from the centre to a corner; the mark goes out at its best
// point. Column by column from the view's right edge; a column's marks go
// out once the column after it is evaluated. The range limit is the exact
// model's true horizon, the table's maxPathLength / 2. In the exact model it
// passes over pixels as the frame search does (PixelSkipping): a pixel's box
// is every point within one and a half pixels across and down on the
// screen, which the view puts within that many km of the pixel's position
// on the sphere (azimuthal-equidistant: distances from the centre are true,
// those across them stretched, so no two points lie farther apart on the
// sphere than on the screen).
// (minsize: the browser page's size; its time goes to the field model.)
[[clang::minsize]] bool searchDisc(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                const ScatterGeometry& geometry, const map::ViewProjection& view, const FieldModel& field,
                const AreaSearchEvents& events, const PixelSkipping& skipping) {
    const StationPair pair = stationPairOf(station0, station1, geometry);
    if (!pair.reachesOverlap) {
        events.noSolution();
        return false;
    }
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const bool exact = field.kind == FieldModelKind::Exact;
    const map::MapFrame& f = view.frame;
    const int columns = f.viewRight - f.viewLeft + 1, rows = f.viewBottom - f.viewTop + 1;
    auto at = [columns](int c, int r) { return static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c); };
    // The pixels reached, by column from the right, and their unit vectors.
    std::vector<map::ViewPosition> where(static_cast<std::size_t>(columns) * rows);
    std::vector<Unit> units(where.size());
    std::vector<int> scanColumns;
    std::vector<std::vector<int>> columnRows;
    for (int c = columns - 1; c >= 0; --c) {
        std::vector<int> hits;
        for (int r = 0; r < rows; ++r) {
            const std::optional<map::ViewPosition> p = map::positionOfPixel(view, f.viewLeft + c, f.viewTop + r);
            if (!p) continue;
            const Unit u = unitOf(p->latitude, p->longitude);
            if (u.x * pair.u0.x + u.y * pair.u0.y + u.z * pair.u0.z >= pair.cosHorizonAngle &&
                u.x * pair.u1.x + u.y * pair.u1.y + u.z * pair.u1.z >= pair.cosHorizonAngle) {
                where[at(c, r)] = *p;
                units[at(c, r)] = u;
                hits.push_back(r);
            }
        }
        if (!hits.empty()) {
            scanColumns.push_back(c);
            columnRows.push_back(std::move(hits));
        }
    }
    // The deviation at a position at a height, with the field's strength
    // there (exact model).
    struct DeviationAndField {
        Deviation deviation;
        double fieldNt = 0;
    };
    const auto deviationAtHeight = [&](double latitudeDeg, double longitudeDeg, float heightKm) {
        ScatterPoint candidate;
        double fieldNt = 0;
        if (exact) {
            const FieldDirectionAndTotal there =
                directionAndTotalAt(exactParallel(field, latitudeDeg, heightKm), longitudeDeg);
            candidate.field = exactFieldDirection(there.direction);
            fieldNt = there.totalNt;
        } else {
            candidate.field =
                fieldDirectionAt(field, static_cast<float>(latitudeDeg), static_cast<float>(longitudeDeg), heightKm);
        }
        candidate.ground = {static_cast<float>(latitudeDeg * degToRad), static_cast<float>(-longitudeDeg * degToRad)};
        return DeviationAndField{deviationAt(candidate, pair.site0WestRad, pair.site1WestRad, heightKm), fieldNt};
    };
    // The range limit at the present height: F8 may change it mid-search.
    const auto rangeLimitKm = [&] {
        return exact ? geometry.horizonSlantRange : static_cast<float>(geometry.maxPathLength / 2.0);
    };
    const auto sumThere = [&](double latitudeDeg, double longitudeDeg) {
        const Deviation deviation = deviationAtHeight(latitudeDeg, longitudeDeg, geometry.height).deviation;
        const float limitKm = rangeLimitKm();
        return PointSum{deviation.delta,
                        deviation.angle0.slantRange < limitKm && deviation.angle1.slantRange < limitKm};
    };
    // The sum anywhere on the disc, by screen coordinates; none beyond its rim.
    const auto sumAtScreenPoint = [&](double x, double y) {
        const std::optional<map::ViewPosition> p = map::positionAtScreenPoint(view, x, y);
        return p ? sumThere(p->latitude, p->longitude) : PointSum{nan, false};
    };
    std::vector<float> centreDeg(where.size(), nan);
    std::vector<char> inRange(where.size(), 0);
    // A pixel's centre at a height and range limit, kept for its judgement.
    const auto evaluateCentre = [&](int c, int r, float heightKm, float limitKm) {
        if (skipping.evaluated != nullptr) ++*skipping.evaluated;
        const map::ViewPosition& p = where[at(c, r)];
        const DeviationAndField there = deviationAtHeight(p.latitude, p.longitude, heightKm);
        const Deviation& deviation = there.deviation;
        centreDeg[at(c, r)] = deviation.delta;
        inRange[at(c, r)] = deviation.angle0.slantRange < limitKm && deviation.angle1.slantRange < limitKm;
        return EvaluatedSum{deviation.delta,
                            deviation.angle0.alpha,
                            deviation.angle1.alpha,
                            deviation.angle0.slantRange,
                            deviation.angle1.slantRange,
                            there.fieldNt};
    };
    // Passing over pixels (exact model): the bound at the height the search
    // starts at, the box every pixel shares, the discs, the pixels passed
    // over; a change of height ends it, and the pixels passed over that a
    // column's judgement reads are then evaluated at their turn's height.
    const float provedHeightKm = geometry.height, provedLimitKm = rangeLimitKm();
    bool passingOver = exact && !skipping.everyPixel;
    bool heightMoved = false;
    DeviationBound bound;
    ProvenDiscs discs(rows);
    ProvenDiscs::Box box;
    std::vector<char> passedOver;
    std::vector<int> passedInColumn;
    if (passingOver) {
        bound = deviationBoundOf(exactParallel(field, 0.0, provedHeightKm), provedHeightKm);
        const map::Disc disc = map::discOf(view);
        box = ProvenDiscs::boxOf(1.5 * std::hypot(disc.kmPerColumn, disc.kmPerRow) / double(earthRadiusKm) + 1e-9);
        passingOver = bound.usable && box.radius < 0.1;
        passedOver.assign(where.size(), 0);
        passedInColumn.assign(static_cast<std::size_t>(columns), 0);
    }
    const auto noteHeight = [&] {
        if (geometry.height != provedHeightKm || rangeLimitKm() != provedLimitKm) {
            heightMoved = true;
            passingOver = false;
        }
    };
    const auto evaluatePassedOver = [&](int c) {
        if (c < 0 || c >= columns || passedInColumn.empty() || passedInColumn[static_cast<std::size_t>(c)] == 0) return;
        for (int r = 0; r < rows; ++r) {
            if (!passedOver[at(c, r)]) continue;
            passedOver[at(c, r)] = 0;
            evaluateCentre(c, r, provedHeightKm, provedLimitKm);
        }
        passedInColumn[static_cast<std::size_t>(c)] = 0;
    };
    // The footprints' corners half a pixel either way on the disc, corner
    // (j, k) before pixel (j, k) across and down: each evaluated once while
    // the height stays (NaN beyond the rim).
    const auto cornerAt = [columns](int j, int k) {
        return static_cast<std::size_t>(k) * static_cast<std::size_t>(columns + 1) + static_cast<std::size_t>(j);
    };
    std::vector<std::optional<PointSum>> cornerSums(static_cast<std::size_t>(columns + 1) * (rows + 1));
    float cornerHeightKm = geometry.height;
    bool success = false;
    const auto markColumn = [&](int c, const std::vector<int>& rowsOfColumn) {
        noteHeight();
        if (heightMoved) {
            for (const int k : {c - 1, c, c + 1}) evaluatePassedOver(k);
        }
        if (geometry.height != cornerHeightKm) {
            std::fill(cornerSums.begin(), cornerSums.end(), std::nullopt);
            cornerHeightKm = geometry.height;
        }
        for (const int r : rowsOfColumn) {
            const float centre = centreDeg[at(c, r)];
            if (std::isnan(centre) || !inRange[at(c, r)]) continue;
            const double x = f.viewLeft + c, y = f.viewTop + r;
            const std::pair<int, int> corners[4] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
            const PixelJudgement judgement = judgeFootprint(
                {x, y, centre}, neighbourChange(centreDeg, columns, rows, c, r),
                [&](int i) {
                    const auto [j, k] = corners[i];
                    const double cornerX = f.viewLeft + j - 0.5, cornerY = f.viewTop + k - 0.5;
                    std::optional<PointSum>& sum = cornerSums[cornerAt(j, k)];
                    if (!sum) sum = sumAtScreenPoint(cornerX, cornerY);
                    return FootprintCorner{{cornerX, cornerY, sum->deltaDeg}, sum->inRange};
                },
                sumAtScreenPoint);
            if (judgement.marked) {
                success = true;
                // The best point lies on the disc: the centre, a corner on it
                // or a point between the centre and such a corner.
                const FootprintPoint& best = judgement.best;
                const map::ViewPosition p =
                    map::positionAtScreenPoint(view, best.u, best.v).value_or(where[at(c, r)]);
                events.mark(ScatterMark{static_cast<float>(p.longitude), static_cast<float>(p.latitude),
                                        std::fabs(best.deltaDeg), f.viewLeft + c, f.viewTop + r});
            }
        }
    };
    const double n = double(scanColumns.size());
    for (std::size_t k = 0; k < scanColumns.size(); ++k) {
        events.progress(progressPercent(static_cast<int>(k), n));
        const int c = scanColumns[k];
        discs.newColumn();
        for (const int r : columnRows[k]) {
            // The height and limits read afresh: F8 may change them mid-search.
            noteHeight();
            if (passingOver && discs.holds(r, units[at(c, r)], box)) {
                passedOver[at(c, r)] = 1;
                ++passedInColumn[static_cast<std::size_t>(c)];
            } else {
                const EvaluatedSum sum = evaluateCentre(c, r, geometry.height, rangeLimitKm());
                if (passingOver) discs.add(r, units[at(c, r)], keptSignRadius(bound, sum, markDelta, box.radius));
            }
            if (!events.goOn()) return success;
        }
        if (k > 0) markColumn(scanColumns[k - 1], columnRows[k - 1]);
    }
    if (!scanColumns.empty()) {
        markColumn(scanColumns.back(), columnRows.back());
        events.progress(100.0f);
    }
    return success;
}

}  // namespace

bool searchScatterArea(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                       const ScatterGeometry& geometry, const map::ViewProjection& view, const FieldModel& field,
                       const AreaSearchEvents& events, const PixelSkipping& skipping) {
    if (view.kind == map::ViewKind::Frame)
        return searchScatterArea(station0, station1, geometry, view.frame, field, events, skipping);
    return searchDisc(station0, station1, geometry, view, field, events, skipping);
}

bool searchScatterArea(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                       const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                       const AreaSearchEvents& events, const PixelSkipping& skipping) {
    if (field.kind == FieldModelKind::Exact)
        return searchExact(station0, station1, geometry, frame, field, events, skipping);
    return searchTable(station0, station1, geometry, frame, field, events);
}

PixelScatterer scattererAtClick(const map::ViewProjection& view, int x, int y, float pointerLatitude,
                                float pointerLongitude, const std::vector<ScatterMark>& marks,
                                const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                                const ScatterGeometry& geometry, const FieldModel& field) {
    if (view.kind == map::ViewKind::Frame)
        return scattererAtClick(view.frame, x, y, pointerLatitude, pointerLongitude, marks, station0, station1,
                                geometry, field);
    const auto mark = std::find_if(marks.begin(), marks.end(),
                                   [x, y](const ScatterMark& m) { return m.screenX == x && m.screenY == y; });
    PixelScatterer at;
    at.latitude = mark != marks.end() ? mark->y : pointerLatitude;
    at.longitude = mark != marks.end() ? mark->x : pointerLongitude;
    at.view = viewScatterer(static_cast<float>(at.latitude), static_cast<float>(at.longitude), station0, station1,
                            geometry, field);
    // A marked pixel reflects as the search judged it.
    if (mark != marks.end()) at.view.reflects = true;
    return at;
}

}  // namespace scatter
