#include "scatter/AreaSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <optional>
#include <vector>

#include "geodesy/SphericalGeometry.h"
#include "scatter/Constants.h"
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

namespace {

// 180 degrees minus the two field angles: how far the pair is from the
// reflection condition, with the angles taken to degrees by `degreesPerRadian`.
float deviationSum(float alpha0, float alpha1, double degreesPerRadian) {
    return static_cast<float>((rightAngleDegrees - double(alpha0) * degreesPerRadian) +
                              (rightAngleDegrees - double(alpha1) * degreesPerRadian));
}

StationView viewFrom(const scatter::StationRecord& station, geodesy::GeoPoint scatterer, const ScatterPoint& point,
                     float height) {
    StationView view;
    view.angle = fieldAngle(geodesy::westRadianOf({station.latitude, station.longitude}), point, height);
    const geodesy::GeoPoint from = geodesy::radianOf({station.latitude, station.longitude});
    const geodesy::GeoPoint to = geodesy::radianOf(scatterer);
    view.bearing = geodesy::bearingAndDistance(from.latitude, from.longitude, to.latitude, to.longitude).bearing;
    // The angle at the station between the Earth's centre and the scatterer,
    // by the law of cosines, less a right angle.
    const double h = height;
    const double r = view.angle.slantRange;
    const auto x = static_cast<float>((r * r - double(twiceEarthRadiusKm) * h - h * h) /
                                      (double(twiceEarthRadiusKm) * r));
    view.elevation = static_cast<float>(geodesy::arccos(x) - halfPi);
    return view;
}

// The condition for a clicked scatterer: |delta| below half a degree.
constexpr float reflectionDelta = 0.5f;

}  // namespace

Deviation deviationAt(const ScatterPoint& point, geodesy::GeoPoint site0, geodesy::GeoPoint site1, float height) {
    Deviation d;
    d.angle0 = fieldAngle(site0, point, height);
    d.angle1 = fieldAngle(site1, point, height);
    d.delta = deviationSum(d.angle0.alpha, d.angle1.alpha, radToDegSingle);
    return d;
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
    const auto limit = kind == FieldModelKind::Exact ? geometry.horizonSlantRange
                                                           : static_cast<float>(geometry.maxPathLength / 2.0);
    v.reflects = std::fabs(v.delta) < reflectionDelta && v.view0.angle.slantRange < limit &&
                 v.view1.angle.slantRange < limit;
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
            const double north = c.latitude - half.latitude - at.latitude;
            const double south = c.latitude + half.latitude - at.latitude;
            const double west = c.longitude - half.longitude - at.longitude;
            const double east = c.longitude + half.longitude - at.longitude;
            const std::pair<double, double> steps[4] = {{north, west}, {north, east}, {south, west}, {south, east}};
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

bool searchTable(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                 const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                 const AreaSearchEvents& events) {
    bool success = false;
    const geodesy::GeoPoint site0 = geodesy::westRadianOf({station0.latitude, station0.longitude});
    const geodesy::GeoPoint site1 = geodesy::westRadianOf({station1.latitude, station1.longitude});

    // The box both stations reach (west longitudes and latitudes in radians).
    const ScatterAreaBox box = scatterAreaBox(station0, station1, geometry.maxPathLength);
    const float westEdge = box.westEdge;
    const float eastEdge = box.eastEdge;
    const float southEdge = box.southEdge;
    const float northEdge = box.northEdge;
    if (westEdge < eastEdge || northEdge < southEdge) events.noSolution();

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
    double columns = std::floor((double(westEdge) * radToDegSingle + x0) / s);

    // Only map points are tested: a mark beyond the map's edges would not
    // show, and a box many times the map's size (a map of one degree
    // stepped at its own tiny pixels) would take minutes. The box is cut to
    // the map and one step around it, on the same grid; a box inside the
    // map is scanned exactly as it stands.
    const double mapWest = std::fmin(frame.leftLongitude, frame.rightLongitude) - double(s);
    const double mapEast = std::fmax(frame.leftLongitude, frame.rightLongitude) + double(s);
    const double mapSouth = std::fmin(frame.topLatitude, frame.bottomLatitude) - double(t);
    const double mapNorth = std::fmax(frame.topLatitude, frame.bottomLatitude) + double(t);
    const float xFirst =
        double(x0) > mapEast ? static_cast<float>(x0 - std::ceil((x0 - mapEast) / s) * s) : x0;
    const float xLast = double(xEnd) < mapWest ? static_cast<float>(mapWest) : xEnd;
    const float yFirst =
        double(y0) < mapSouth ? static_cast<float>(y0 + std::ceil((mapSouth - y0) / t) * t) : y0;
    const float yLast = double(yEnd) > mapNorth ? static_cast<float>(mapNorth) : yEnd;
    if (xFirst != x0 || xLast != xEnd) columns = std::floor((double(xFirst) - xLast) / s);

    int passes = 0;
    bool near = true;  // the first column is never followed by a skip
    for (float x = xFirst; x >= xLast; x = static_cast<float>(x - s)) {
        events.progress(progressPercent(passes, columns));
        for (float y = yFirst; y <= yLast; y = static_cast<float>(y + t)) {
            ScatterPoint candidate;
            candidate.field = fieldDirectionAt(field, y, x, geometry.height);
            candidate.ground = {static_cast<float>(y * degToRad), static_cast<float>(-x * degToRad)};
            const Deviation d = deviationAt(candidate, site0, site1, geometry.height);
            const float size = std::fabs(d.delta);
            if (size > nearDelta) {
                y = static_cast<float>(double(y) + double(t) * (size > farDelta ? 10 : 3));
            } else {
                near = true;
            }
            // The range limit is read afresh: F8 may change it mid-search.
            const float limit = static_cast<float>(geometry.maxPathLength / 2.0);
            if (size < markDelta && d.angle0.slantRange < limit && d.angle1.slantRange < limit) {
                success = true;
                events.mark(ScatterMark{x, y, size, -1, -1, candidate.field});
            }
            if (!events.goOn()) return success;
        }
        if (!near) x = static_cast<float>(double(x) - double(s) * 2);
        near = false;
        ++passes;
    }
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
    const double theta = geometry.maxPathLength / double(twiceEarthRadiusKm);
    const double cosApart = std::clamp(u0.x * u1.x + u0.y * u1.y + u0.z * u1.z, -1.0, 1.0);
    StationReaches reaches;
    reaches.apartKm = std::acos(cosApart) * double(earthRadiusKm);
    reaches.reachKm = theta * double(earthRadiusKm);
    reaches.overlap = cosApart >= std::cos(std::min(2 * theta, exactPi));
    return reaches;
}

namespace {

bool searchExact(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                 const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                 const AreaSearchEvents& events) {
    bool success = false;
    const geodesy::GeoPoint site0 = geodesy::westRadianOf({station0.latitude, station0.longitude});
    const geodesy::GeoPoint site1 = geodesy::westRadianOf({station1.latitude, station1.longitude});
    const Unit u0 = unitOf(station0.latitude, station0.longitude);
    const Unit u1 = unitOf(station1.latitude, station1.longitude);

    // Reach: the ground within the horizon angle of a station. Two reaches
    // overlap when the stations are less than two horizon angles apart.
    const double theta = geometry.maxPathLength / double(twiceEarthRadiusKm);
    const double cosTheta = std::cos(theta);
    const double apart = u0.x * u1.x + u0.y * u1.y + u0.z * u1.z;
    if (!(apart >= std::cos(std::min(2 * theta, exactPi)))) {
        events.noSolution();
        return false;
    }

    // The pixels of the view within both reaches, column by column from east
    // to west (as the table scan runs). The reach test is only a first cut:
    // the slant-range test below decides.
    const int columns = frame.viewRight - frame.viewLeft + 1;
    const int rows = frame.viewBottom - frame.viewTop + 1;
    // Each pixel's unit vector from its row's latitude and its column's longitude.
    std::vector<double> rowCos(static_cast<std::size_t>(rows)), rowSin(static_cast<std::size_t>(rows));
    std::vector<double> rowLatitude(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        rowLatitude[static_cast<std::size_t>(r)] = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + r).latitude;
        const double lat = rowLatitude[static_cast<std::size_t>(r)] * exactDegToRad;
        rowCos[static_cast<std::size_t>(r)] = std::cos(lat);
        rowSin[static_cast<std::size_t>(r)] = std::sin(lat);
    }
    auto inReach = [&](double cosLat, double sinLat, double cosLon, double sinLon) {
        const Unit u{cosLat * cosLon, cosLat * sinLon, sinLat};
        return u.x * u0.x + u.y * u0.y + u.z * u0.z >= cosTheta && u.x * u1.x + u.y * u1.y + u.z * u1.z >= cosTheta;
    };
    std::vector<int> scanColumns;
    std::vector<std::vector<int>> columnRows;
    for (int c = columns - 1; c >= 0; --c) {
        std::vector<int> hits;
        const double lon = map::viewPixelToGeo(frame, frame.viewLeft + c, frame.viewTop).longitude * exactDegToRad;
        const double cosLon = std::cos(lon), sinLon = std::sin(lon);
        for (int r = 0; r < rows; ++r) {
            // Rows of a malformed frame beyond a pole lie nowhere on the globe.
            if (!(std::fabs(rowLatitude[static_cast<std::size_t>(r)]) <= 90.0)) continue;
            if (inReach(rowCos[static_cast<std::size_t>(r)], rowSin[static_cast<std::size_t>(r)], cosLon, sinLon)) {
                hits.push_back(r);
            }
        }
        if (!hits.empty()) {
            scanColumns.push_back(c);
            columnRows.push_back(std::move(hits));
        }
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
    ParallelCache rowParallels(rows);
    ParallelCache cornerParallels(rows + 1);

    // The view's steps between pixel centres (degrees); a pixel's footprint
    // reaches half a step either way.
    const map::ViewPosition origin = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop);
    const double lonStep =
        columns > 1 ? map::viewPixelToGeo(frame, frame.viewLeft + 1, frame.viewTop).longitude - origin.longitude : 0;
    const double latStep =
        rows > 1 ? map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + 1).latitude - origin.latitude : 0;
    auto cornerLatitude = [&](int k) { return origin.latitude + (k - 0.5) * latStep; };
    auto cornerLongitude = [&](int j) { return origin.longitude + (j - 0.5) * lonStep; };

    auto signedDeviation = [&](const WmmParallel& parallel, double latitude, double longitude, float height) {
        ScatterPoint candidate;
        candidate.field = exactFieldDirection(parallel, longitude);
        candidate.ground = {static_cast<float>(latitude * degToRad), static_cast<float>(-longitude * degToRad)};
        return deviationAt(candidate, site0, site1, height);
    };

    // The signed deviation sum at every pixel centre tested (NaN where none
    // was), whether the centre is within both stations' horizons, and the
    // sums at the corners evaluated so far (kept while the height stays).
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> centre(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), nan);
    std::vector<char> inRange(centre.size(), 0);
    auto at = [&](int c, int r) { return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c); };
    std::vector<float> corner(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(columns + 1), nan);
    float cornerHeight = geometry.height;
    auto cornerDeviation = [&](int j, int k) {
        const float height = geometry.height;
        if (height != cornerHeight) {
            std::fill(corner.begin(), corner.end(), nan);
            cornerHeight = height;
        }
        float& value = corner[static_cast<std::size_t>(k) * static_cast<std::size_t>(columns + 1) + static_cast<std::size_t>(j)];
        if (std::isnan(value)) {
            const double latitude = cornerLatitude(k);
            if (!(std::fabs(latitude) <= 90.0)) return nan;
            const double longitude = cornerLongitude(j);
            value = signedDeviation(cornerParallels.at(k, latitude, field, height), latitude, longitude, height).delta;
        }
        return value;
    };

    // A pixel is marked when the condition is met anywhere in its footprint:
    // its centre within the limit, or the signed sum changing sign between
    // its centre and corners. The corners are looked at only where the sum
    // could reach zero within half a pixel, judged from the change to the
    // neighbouring centres. The mark is classed by the smallest |sum| found.
    auto markColumn = [&](int c) {
        for (int r = 0; r < rows; ++r) {
            const std::size_t i = at(c, r);
            const float d = centre[i];
            if (std::isnan(d) || !inRange[i]) continue;
            float smallest = std::fabs(d);
            bool negative = d < 0, positive = d > 0;
            float change = 0;
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nc = c + dc, nr = r + dr;
                if (nc < 0 || nc >= columns || nr < 0 || nr >= rows) continue;
                const float n = centre[at(nc, nr)];
                if (!std::isnan(n)) change = std::max(change, std::fabs(n - d));
            }
            if (smallest < markDelta || smallest <= 1.5f * change) {
                for (const auto& [j, k] : {std::pair{c, r}, std::pair{c + 1, r}, std::pair{c, r + 1}, std::pair{c + 1, r + 1}}) {
                    const float e = cornerDeviation(j, k);
                    if (std::isnan(e)) continue;
                    smallest = std::min(smallest, std::fabs(e));
                    negative = negative || e < 0;
                    positive = positive || e > 0;
                }
            }
            if (std::fabs(d) < markDelta || (negative && positive)) {
                success = true;
                const map::ViewPosition p = map::viewPixelToGeo(frame, frame.viewLeft + c, frame.viewTop + r);
                events.mark(ScatterMark{static_cast<float>(p.longitude), static_cast<float>(p.latitude), smallest,
                                        frame.viewLeft + c, frame.viewTop + r});
            }
        }
    };

    // Column by column; a column is marked once its western neighbour is
    // known too.
    const double n = double(scanColumns.size());
    for (std::size_t k = 0; k < scanColumns.size(); ++k) {
        events.progress(progressPercent(static_cast<int>(k), n));
        const int c = scanColumns[k];
        for (const int r : columnRows[k]) {
            const map::ViewPosition p = map::viewPixelToGeo(frame, frame.viewLeft + c, frame.viewTop + r);
            const float height = geometry.height;
            const Deviation d = signedDeviation(rowParallels.at(r, p.latitude, field, height), p.latitude, p.longitude, height);
            // The true horizon, read afresh: F8 may change it mid-search.
            const float limit = geometry.horizonSlantRange;
            centre[at(c, r)] = d.delta;
            inRange[at(c, r)] = d.angle0.slantRange < limit && d.angle1.slantRange < limit;
            if (!events.goOn()) return success;
        }
        if (k > 0) markColumn(scanColumns[k - 1]);
    }
    if (!scanColumns.empty()) markColumn(scanColumns.back());
    // The scan ran to its end: the line says so.
    if (!scanColumns.empty()) events.progress(100.0f);
    return success;
}

}  // namespace

bool searchScatterArea(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                       const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                       const AreaSearchEvents& events) {
    if (field.kind == FieldModelKind::Exact) return searchExact(station0, station1, geometry, frame, field, events);
    return searchTable(station0, station1, geometry, frame, field, events);
}

}  // namespace scatter
