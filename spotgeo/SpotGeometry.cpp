/*
 * Places a spot from its two locator squares, by its propagation kind. Aurora spots get an AU
 * reflection region, found by walking isoclines from the K-derived boundary dip poleward and
 * refining where the reflection-condition deviation changes sign. FAI spots get the marks of the
 * scatter area search, Es spots the great-circle midpoint with an MUF estimate, and the rest a
 * line between the stations. placeSpot is the entry point. The rest of the file picks one
 * representative point per placing (regionCentre, reflectionCentre) and counts how many regions
 * reach each cell of a density grid. That grid can be kept up to date incrementally with
 * addDensityCells and removeDensityCells.
 */
#include "spotgeo/SpotGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geodesy/SphericalGeometry.h"
#include "scatter/AuSweep.h"
#include "scatter/Constants.h"
#include "scatter/Isocline.h"
#include "spots/Classify.h"

namespace spotgeo {

namespace {

using scatter::exactDegToRad;
using scatter::exactRadToDeg;

// A longitude taken into -180 .. 180 (degrees).
double wrapLongitude(double longitude) {
    // fmod keeps the sign of its argument, hence the fix-up: 190 gives 10 − 180 = −170, and −190
    // gives −10 + 360 − 180 = 170.
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    return wrapped - 180.0;
}

// The latitude and longitude (degrees) of the direction (x, y, z) from the
// earth's centre.
std::pair<double, double> directionOf(double x, double y, double z) {
    // The vector need not have unit length; only its direction matters.
    return {std::atan2(z, std::hypot(x, y)) * exactRadToDeg, std::atan2(y, x) * exactRadToDeg};
}

// The angular distance of two map-form points, radians (double, haversine).
double angularDistance(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * exactDegToRad, p2 = lat2 * exactDegToRad;
    const double dp = p2 - p1, dl = (lon2 - lon1) * exactDegToRad;
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // The clamp keeps rounding just above 1 from making asin return NaN.
    return 2 * std::asin(std::min(1.0, std::sqrt(a)));
}

// How far east and west of a station (degrees of longitude) the points within
// `reach` (radians of arc) lie: all the way round when the reach crosses a pole.
double longitudeHalfWidth(double latitudeDeg, double reach) {
    const double c = std::cos(latitudeDeg * exactDegToRad);
    // If the reach passes a pole, or is as wide as the station's parallel, every longitude is
    // reached; otherwise the half-width comes from the spherical right triangle, asin(sin reach /
    // cos latitude).
    if (std::fabs(latitudeDeg) + reach * exactRadToDeg >= 90.0 || c <= std::sin(reach)) return 180.0;
    return std::asin(std::sin(reach) / c) * exactRadToDeg;
}

// Whether a point is within a station's range: F3's test, 6365 x the angular
// distance below half the longest path (the point seen above the horizon).
bool inRange(const geodesy::GeoPoint& stationRadian, float latitudeDeg, float longitudeDeg,
             const scatter::ScatterGeometry& geometry) {
    // The station is given in radian form and the point in degrees; the distance comes back as arc
    // radians, so it is scaled by the earth radius below.
    const float distance = geodesy::bearingAndDistance(stationRadian.latitude, stationRadian.longitude,
                                                       static_cast<float>(latitudeDeg * geodesy::degToRad),
                                                       static_cast<float>(longitudeDeg * geodesy::degToRad))
                               .distance;
    return geodesy::earthRadiusKm * distance < geometry.maxPathLength / 2.0;
}

// The signed deviation from the reflection condition at an isocline point:
// 180 degrees minus the two stations' field angles.
struct Sample {
    bool valid = false;  // the isocline crosses this meridian within both ranges
    double offset = 0;   // degrees of longitude east of the spotter
    float latitude = 0, longitude = 0;
    // Degrees; 0 where the two field angles add to exactly 180, so a sum of 175 degrees gives +5.
    // The sign tells which side of the condition the point lies on.
    double deviation = 0;
};

// Each station is converted once into the three forms the geodesy and field-angle calls expect.
// The model and geometry are borrowed, so they must outlive the region search.
struct RegionContext {
    geodesy::GeoPoint spotter, dx;              // map form
    geodesy::GeoPoint spotterRadian, dxRadian;  // radian form
    geodesy::GeoPoint spotterWest, dxWest;      // west-radian form
    const scatter::FieldModel* model = nullptr;
    const scatter::ScatterGeometry* geometry = nullptr;
};

// Returns an invalid sample when the isocline misses this meridian, when the point is outside
// either station's range, or when the deviation is not finite. The sampler's meridian cache may
// grow with each call.
Sample sampleAt(const RegionContext& at, scatter::IsoclineSampler& sampler, double offset, float dip) {
    Sample sample;
    sample.offset = offset;
    // The offset is taken from the spotter and wrapped afterwards, so a span across 180 degrees
    // stays one continuous run of offsets.
    const double longitude = wrapLongitude(double(at.spotter.longitude) + offset);
    const std::optional<double> latitude = scatter::isoclineLatitude(sampler, longitude, dip);
    if (!latitude) return sample;
    sample.latitude = static_cast<float>(*latitude);
    sample.longitude = static_cast<float>(longitude);
    if (!inRange(at.spotterRadian, sample.latitude, sample.longitude, *at.geometry) ||
        !inRange(at.dxRadian, sample.latitude, sample.longitude, *at.geometry))
        return sample;
    scatter::ScatterPoint point;
    point.ground = geodesy::westRadianOf({sample.latitude, sample.longitude});
    point.field = scatter::fieldDirectionAt(*at.model, sample.latitude, sample.longitude, at.geometry->height);
    const float a = scatter::fieldAngle(at.spotterWest, point, at.geometry->height).alpha;
    const float b = scatter::fieldAngle(at.dxWest, point, at.geometry->height).alpha;
    sample.deviation = 180.0 - (double(a) + double(b)) * exactRadToDeg;
    sample.valid = std::isfinite(sample.deviation);
    return sample;
}

// A sign change of the deviation this large on both sides is a jump (the
// field angle's branch), not a crossing.
constexpr double largestCrossingDeviation = 20.0;
// Halvings of the meridian step: 0.1 / 2^12 degree, about 3 m.
constexpr int crossingHalvings = 12;

bool withinHeading(const RegionContext& at, std::optional<float> headingDeg, float latitude, float longitude) {
    if (!headingDeg) return true;
    const float bearing =
        geodesy::bearingAndDistance(at.spotterRadian.latitude, at.spotterRadian.longitude,
                                    static_cast<float>(latitude * geodesy::degToRad),
                                    static_cast<float>(longitude * geodesy::degToRad))
            .bearing;
    // Wrapped into −180 to 180: bearing 350 with heading 10 gives −20, and bearing 10 with heading
    // 350 gives −340 + 360 = 20.
    double off = std::fmod(double(bearing) * exactRadToDeg - double(*headingDeg), 360.0);
    if (off < -180) off += 360;
    if (off > 180) off -= 360;
    return std::fabs(off) <= headingHalfWidthDeg;
}

}  // namespace

// Both squares must give a position; otherwise there are no ends and the spot cannot be placed.
std::optional<SpotEnds> spotEnds(const spots::Spot& spot) {
    const std::optional<spots::SquarePoint> from = spots::squarePoint(spot.spotterSquare);
    const std::optional<spots::SquarePoint> to = spots::squarePoint(spot.dxSquare);
    if (!from || !to) return std::nullopt;
    return SpotEnds{{from->latitudeDeg, from->longitudeDeg}, {to->latitudeDeg, to->longitudeDeg}};
}

float boundaryDipForK(std::optional<int> kIndex) {
    // A missing K is taken as the lowest boundary K, and any K is clamped into the boundary range.
    // The optional from auBoundaryDip is dereferenced unchecked, so it must have a value for every
    // K in that range.
    const int k = std::clamp(kIndex.value_or(lowestBoundaryK), lowestBoundaryK, highestBoundaryK);
    return *scatter::auBoundaryDip(static_cast<float>(k));
}

AuRegion auReflectionRegion(geodesy::GeoPoint spotter, geodesy::GeoPoint dx, std::optional<float> headingDeg,
                            float boundaryDip, const scatter::FieldModel& model,
                            const scatter::ScatterGeometry& geometry) {
    AuRegion region;
    region.boundaryDip = boundaryDip;
    // Each station can reach points up to half the longest path away, so two stations share points
    // only if they are less than two reaches apart.
    const double reach = geometry.maxPathLength / 2.0 / geodesy::earthRadiusKm;  // radians of arc
    const double apart = angularDistance(spotter.latitude, spotter.longitude, dx.latitude, dx.longitude);
    // A non-positive or NaN reach, or stations too far apart, returns an empty region with reach
    // left false.
    if (!(reach > 0) || !std::isfinite(apart) || apart >= 2 * reach) return region;
    region.reach = true;

    const double reachDeg = reach * exactRadToDeg;
    // The latitude band both stations can reach: a spotter at 60, a DX station at 55 and a reach
    // of 15 degrees give 45 to 70. The band is empty when south exceeds north.
    const double south = std::max(spotter.latitude, dx.latitude) - reachDeg;
    const double north = std::min(spotter.latitude, dx.latitude) + reachDeg;
    if (south > north) return region;
    const double spotterDip = scatter::exactDipDegrees(model, spotter.latitude, spotter.longitude, geometry.height);
    // The sign of the spotter's dip picks the hemisphere whose isoclines are sampled.
    const int hemisphere = spotterDip >= 0 ? 1 : -1;
    scatter::IsoclineSampler grid = scatter::makeIsoclineSampler(model, geometry.height, south, north, hemisphere);
    // The crossings are refined on meridians of their own: the grid's cache
    // keeps only the sampled meridians, looked up in turn.
    scatter::IsoclineSampler fine = grid;

    // The meridians both stations reach, as offsets east of the spotter
    // (so that a pair across 180 degrees is one span).
    const double spotterHalf = longitudeHalfWidth(spotter.latitude, reach);
    // Both half-widths are measured from each station's own meridian, and the DX station's is then
    // moved by its offset from the spotter.
    const double dxHalf = longitudeHalfWidth(dx.latitude, reach);
    const double dxOffset = wrapLongitude(double(dx.longitude) - double(spotter.longitude));
    double west = std::max(-spotterHalf, dxOffset - dxHalf);
    double east = std::min(spotterHalf, dxOffset + dxHalf);
    // When both stations reach all the way round, the whole circle is used rather than an
    // intersection that could lose a wrapped part.
    if (spotterHalf >= 180.0 && dxHalf >= 180.0) west = -180.0, east = 180.0;
    if (west > east) return region;
    // Both ends of the span are sampled, so a span of 10 degrees at a step of 0.1 gives 101
    // meridians.
    const long count = static_cast<long>((east - west) / auMeridianStepDeg) + 1;

    RegionContext at;
    at.spotter = spotter, at.dx = dx;
    at.spotterRadian = geodesy::radianOf(spotter), at.dxRadian = geodesy::radianOf(dx);
    at.spotterWest = geodesy::westRadianOf(spotter), at.dxWest = geodesy::westRadianOf(dx);
    at.model = &model, at.geometry = &geometry;

    // A crossing of the condition between two samples of opposite signs:
    // halved along the isocline (same dip, meridians between) or across
    // the isoclines (same meridian, dips between). The condition's line runs
    // across the meridians in one place and along the isoclines in another,
    // so both are looked at.
    auto refine = [&](Sample low, float lowDip, Sample high, float highDip) {
        // Rejects a bracket where either side is 20 degrees or more from the condition, treating
        // it as a branch jump of the field angle.
        if (std::fabs(low.deviation) >= largestCrossingDeviation || std::fabs(high.deviation) >= largestCrossingDeviation)
            return;
        // The better end starts as the result, so a crossing whose halving fails early still
        // yields its closer sample.
        Sample best = std::fabs(low.deviation) < std::fabs(high.deviation) ? low : high;
        float bestDip = std::fabs(low.deviation) < std::fabs(high.deviation) ? lowDip : highDip;
        for (int h = 0; h < crossingHalvings; ++h) {
            // Both dip and offset are halved each time. An along-isocline bracket has equal dips
            // and an across-isocline bracket equal offsets, so only one of the two actually moves.
            const auto dip = static_cast<float>((double(lowDip) + double(highDip)) / 2);
            const Sample middle = sampleAt(at, fine, (low.offset + high.offset) / 2, dip);
            // Halving stops at the first invalid middle, keeping the best found so far.
            if (!middle.valid) break;
            if (std::fabs(middle.deviation) < std::fabs(best.deviation)) best = middle, bestDip = dip;
            // Keeps the half whose ends still have opposite signs, so the bracket always holds the
            // crossing.
            if ((middle.deviation < 0) == (low.deviation < 0)) {
                low = middle, lowDip = dip;
            } else {
                high = middle, highDip = dip;
            }
        }
        // The fine sampler's cache is emptied after every crossing, so each refinement starts its
        // lookups afresh and the cache does not keep growing.
        fine.meridians.clear();
        fine.next = 0;
        // A crossing counts only if its best deviation is within the tolerance and, when the spot
        // has a heading, it lies within the heading's sector from the spotter.
        if (std::fabs(best.deviation) <= auAspectToleranceDeg && withinHeading(at, headingDeg, best.latitude, best.longitude))
            region.points.push_back({best.latitude, best.longitude, bestDip, static_cast<float>(best.deviation)});
    };
    auto opposite = [](const Sample& a, const Sample& b) {
        // An invalid sample never brackets a crossing, even if its deviation field holds a value.
        return a.valid && b.valid && (a.deviation < 0) != (b.deviation < 0);
    };

    // Isoclines counted, not accumulated.
    const int isoclines = static_cast<int>(std::floor((auZonePolewardDip - boundaryDip) / auIsoclineStepDeg)) + 1;
    // below holds the previous isocline's samples, one per meridian, for the across-isocline test.
    // The isocline count above includes both the boundary and poleward dips, so with dips 65 to 80
    // and a step of 5 there are 4.
    std::vector<Sample> below(static_cast<std::size_t>(count)), row(static_cast<std::size_t>(count));
    float belowDip = boundaryDip;
    for (int n = 0; n < isoclines; ++n) {
        // Each dip is derived from n, so float error does not build up over the isoclines.
        const auto dip = static_cast<float>(double(boundaryDip) + n * double(auIsoclineStepDeg));
        for (long k = 0; k < count; ++k) {
            const auto at_k = static_cast<std::size_t>(k);
            // Meridian k = 0 is the east edge, and the walk goes west one step at a time.
            row[at_k] = sampleAt(at, grid, east - k * auMeridianStepDeg, dip);
            // Compares with the western neighbour on the same isocline, then, on the next line,
            // with the same meridian one isocline lower.
            if (k > 0 && opposite(row[at_k - 1], row[at_k])) refine(row[at_k - 1], dip, row[at_k], dip);
            if (n > 0 && opposite(below[at_k], row[at_k])) refine(below[at_k], belowDip, row[at_k], dip);
        }
        // After the swap, below holds this isocline's samples, and row is overwritten in full on
        // the next pass.
        std::swap(below, row);
        belowDip = dip;
    }
    return region;
}

// The centre is the region point nearest the mean direction of all points, so it lies on the
// region even when the region curves. The bearing is taken from `from`.
std::optional<RegionAim> regionCentre(const AuRegion& region, geodesy::GeoPoint from) {
    if (region.points.empty()) return std::nullopt;
    double x = 0, y = 0, z = 0;
    for (const RegionPoint& p : region.points) {
        const double lat = p.latitude * exactDegToRad, lon = p.longitude * exactDegToRad;
        x += std::cos(lat) * std::cos(lon), y += std::cos(lat) * std::sin(lon), z += std::sin(lat);
    }
    const auto [meanLat, meanLon] = directionOf(x, y, z);
    const RegionPoint* nearest = &region.points.front();
    // Ten radians is more than any angular distance, which is at most pi, so the first point
    // always replaces this start value.
    double best = 10;
    for (const RegionPoint& p : region.points) {
        const double d = angularDistance(meanLat, meanLon, p.latitude, p.longitude);
        if (d < best) best = d, nearest = &p;
    }
    RegionAim aim;
    aim.centre = {nearest->latitude, nearest->longitude};
    const geodesy::GeoPoint fromRadian = geodesy::radianOf(from), toRadian = geodesy::radianOf(aim.centre);
    const float bearing =
        geodesy::bearingAndDistance(fromRadian.latitude, fromRadian.longitude, toRadian.latitude, toRadian.longitude)
            .bearing;
    // Normalises the bearing into 0 to 360 degrees.
    aim.bearingDeg = static_cast<float>(std::fmod(double(bearing) * exactRadToDeg + 360.0, 360.0));
    return aim;
}

// Collects the cells whose centres lie within the density radius of any region point. Each point's
// search box in rows and columns is narrowed by an exact distance test, and the result is sorted
// with no repeats.
std::vector<std::int32_t> densityCellsOf(const AuRegion& region) {
    const double radius = densityRadiusKm / geodesy::earthRadiusKm;  // radians of arc
    std::vector<std::int32_t> reached;
    for (const RegionPoint& p : region.points) {
        const double latSpan = radius * exactRadToDeg;
        // The cosine is held at 0.01 or more so the longitude span stays finite near the poles,
        // and the span is capped at 180.
        const double cosLat = std::max(0.01, std::cos(p.latitude * exactDegToRad));
        const double lonSpan = std::min(180.0, latSpan / cosLat);
        const int row0 = std::max(0, static_cast<int>(std::floor((p.latitude - latSpan + 90) / densityCellDeg)));
        const int row1 = std::min(densityRows - 1, static_cast<int>(std::floor((p.latitude + latSpan + 90) / densityCellDeg)));
        // Columns may fall outside the grid and are wrapped below (c = −1 becomes the last
        // column); rows are clamped instead, since latitude does not wrap.
        const int col0 = static_cast<int>(std::floor((p.longitude - lonSpan + 180) / densityCellDeg));
        const int col1 = static_cast<int>(std::floor((p.longitude + lonSpan + 180) / densityCellDeg));
        for (int r = row0; r <= row1; ++r) {
            const double cellLat = -90 + (r + 0.5) * densityCellDeg;
            for (int c = col0; c <= col1; ++c) {
                const int column = ((c % densityColumns) + densityColumns) % densityColumns;
                const double cellLon = -180 + (column + 0.5) * densityCellDeg;
                if (angularDistance(cellLat, cellLon, p.latitude, p.longitude) <= radius)
                    reached.push_back(r * densityColumns + column);
            }
        }
    }
    // Neighbouring points reach mostly the same cells: each counted once.
    std::sort(reached.begin(), reached.end());
    // The sorted, duplicate-free list is what addDensityCells and removeDensityCells rely on to
    // count each cell once per region.
    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    return reached;
}

void addDensityCells(DensityGrid& grid, const std::vector<std::int32_t>& cells) {
    // The grid is sized on its first use, so a default-constructed grid can be passed in.
    if (grid.counts.empty()) grid.counts.assign(static_cast<std::size_t>(densityRows) * densityColumns, 0);
    for (const std::int32_t cell : cells)
        if (++grid.counts[static_cast<std::size_t>(cell)] == 2) ++grid.overlapCells;
    ++grid.regions;
}

void removeDensityCells(DensityGrid& grid, const std::vector<std::int32_t>& cells) {
    for (const std::int32_t cell : cells)
        if (grid.counts[static_cast<std::size_t>(cell)]-- == 2) --grid.overlapCells;
    --grid.regions;
}

AuDensity densityOf(const DensityGrid& grid) {
    AuDensity density;
    for (std::size_t cell = 0; cell < grid.counts.size(); ++cell) {
        const int count = grid.counts[cell];
        if (count == 0) continue;
        // The cell index is split back into row and column, and its centre is given in degrees.
        const auto r = static_cast<long>(cell) / densityColumns, c = static_cast<long>(cell) % densityColumns;
        density.cells.push_back({static_cast<float>(-90 + (double(r) + 0.5) * densityCellDeg),
                                 static_cast<float>(-180 + (double(c) + 0.5) * densityCellDeg), count});
        density.peak = std::max(density.peak, count);
    }
    return density;
}

AuDensity auDensity(const std::vector<const AuRegion*>& regions) {
    DensityGrid grid;
    for (const AuRegion* region : regions)
        if (region != nullptr) addDensityCells(grid, densityCellsOf(*region));
    return densityOf(grid);
}

std::optional<std::array<scatter::StationRecord, 2>> faiStations(const spots::Spot& spot) {
    const std::optional<SpotEnds> ends = spotEnds(spot);
    if (!ends) return std::nullopt;
    auto record = [](geodesy::GeoPoint at, std::string square) {
        // As F2 keeps a typed square: a 4-character one completed with "MM".
        if (square.size() == 4) square += "MM";
        // Squares are padded with spaces, or cut, to six characters.
        square.resize(6, ' ');
        return scatter::StationRecord{at.latitude, at.longitude, square};
    };
    return std::array<scatter::StationRecord, 2>{record(ends->spotter, spot.spotterSquare),
                                                 record(ends->dx, spot.dxSquare)};
}

std::vector<scatter::ScatterMark> faiMarks(const spots::Spot& spot, const scatter::ScatterGeometry& geometry,
                                           const map::MapFrame& frame, const scatter::FieldModel& model,
                                           const std::function<bool()>& goOn) {
    std::vector<scatter::ScatterMark> marks;
    const auto stations = faiStations(spot);
    if (!stations) return marks;
    scatter::AreaSearchEvents events;
    // A missing solution and progress are ignored, and marks are collected in the order the search
    // reports them.
    events.noSolution = [] {};
    events.progress = [](float) {};
    events.mark = [&marks](const scatter::ScatterMark& mark) { marks.push_back(mark); };
    // Without a goOn callback, the search always runs to its end.
    events.goOn = goOn ? goOn : [] { return true; };
    scatter::searchScatterArea((*stations)[0], (*stations)[1], geometry, frame, model, events);
    return marks;
}

std::optional<double> esMufMhz(double frequencyKhz, double distanceKm) {
    if (!(frequencyKhz > 0) || !std::isfinite(distanceKm) || distanceKm < 0) return std::nullopt;
    // Returns nothing for a frequency that is not positive, or a distance that is negative or not
    // finite.
    const double r = scatter::earthRadiusKm, top = r + esLayerHeightKm;
    // One hop reaches as far as both its ends see the layer's point on their
    // horizon: a half-angle of arccos(R / (R + h)) at the Earth's centre.
    const double longestHop = 2 * std::acos(r / top) * r;
    // At least one hop, and as few as cover the distance at the longest hop: 3000 km with a
    // longest hop of 2000 km gives two hops of 1500 km.
    const double hops = std::max(1.0, std::ceil(distanceKm / longestHop));
    const double half = distanceKm / hops / 2 / r;  // radians at the centre, station to the hop's midpoint
    const double slant = std::sqrt(r * r + top * top - 2 * r * top * std::cos(half));
    // Here the frequency is returned in MHz unchanged.
    if (!(slant > 0)) return frequencyKhz / 1000.0;  // straight up: i = 0
    // By the law of sines in the triangle of Earth's centre, station and layer point, this is the
    // sine of the ray's incidence angle at the layer. The clamp keeps rounding from giving a
    // square root of a negative number.
    const double sinIncidence = std::min(1.0, r * std::sin(half) / slant);
    const double cosIncidence = std::sqrt(1 - sinIncidence * sinIncidence);
    // The frequency in MHz is scaled by the cosine of that angle.
    return frequencyKhz / 1000.0 * cosIncidence;
}

std::size_t esMufStep(double mufMhz) {
    std::size_t step = 0;
    while (step < esMufStepsMhz.size() && mufMhz >= esMufStepsMhz[step]) ++step;
    // The number of thresholds the MUF reaches from the start: 0 below the first, the full count
    // when at or above every one, stopping at the first threshold above it.
    return step;
}

// The sum of the two unit vectors points to the great-circle midpoint; for antipodal points it is
// the zero vector, and atan2 then gives 0, 0.
geodesy::GeoPoint midpoint(geodesy::GeoPoint a, geodesy::GeoPoint b) {
    const double la = a.latitude * exactDegToRad, lb = b.latitude * exactDegToRad;
    const double oa = a.longitude * exactDegToRad, ob = b.longitude * exactDegToRad;
    const double x = std::cos(la) * std::cos(oa) + std::cos(lb) * std::cos(ob);
    const double y = std::cos(la) * std::sin(oa) + std::cos(lb) * std::sin(ob);
    const double z = std::sin(la) + std::sin(lb);
    const auto [latitude, longitude] = directionOf(x, y, z);
    return {static_cast<float>(latitude), static_cast<float>(longitude)};
}

geodesy::GeoPoint between(geodesy::GeoPoint a, geodesy::GeoPoint b, double t) {
    const double la = a.latitude * exactDegToRad, lb = b.latitude * exactDegToRad;
    const double oa = a.longitude * exactDegToRad, ob = b.longitude * exactDegToRad;
    const double d = angularDistance(a.latitude, a.longitude, b.latitude, b.longitude);
    // Coincident points return a, which also avoids dividing by sin(0).
    if (d < 1e-12) return a;
    // Spherical interpolation weights along the great circle: t 0 gives a and t 1 gives b.
    const double wa = std::sin((1 - t) * d) / std::sin(d), wb = std::sin(t * d) / std::sin(d);
    const double x = wa * std::cos(la) * std::cos(oa) + wb * std::cos(lb) * std::cos(ob);
    const double y = wa * std::cos(la) * std::sin(oa) + wb * std::cos(lb) * std::sin(ob);
    const double z = wa * std::sin(la) + wb * std::sin(lb);
    const auto [latitude, longitude] = directionOf(x, y, z);
    return {static_cast<float>(latitude), static_cast<float>(longitude)};
}

PlacedSpot placeSpot(const spots::Spot& spot, const PlaceOptions& options) {
    PlacedSpot placed;
    placed.ends = spotEnds(spot);
    // Without both squares, the placing stays at its default and nothing else is set.
    if (!placed.ends) return placed;
    switch (spot.propagation) {
    case spots::Propagation::Aurora:
        placed.placing = Placing::AuRegion;
        placed.region = auReflectionRegion(placed.ends->spotter, placed.ends->dx, spot.headingDeg,
                                           boundaryDipForK(options.kIndex), options.auModel, options.geometry);
        // The density cells are worked out once here, so the same list can later be added to and
        // removed from a density grid.
        placed.densityCells = densityCellsOf(placed.region);
        break;
    case spots::Propagation::Fai:
        // FAI spots get area-search marks only when asked for, and a line otherwise.
        placed.placing = options.faiMarks ? Placing::FaiMarks : Placing::Line;
        if (options.faiMarks) placed.marks = faiMarks(spot, options.geometry, options.frame, options.faiModel);
        break;
    case spots::Propagation::Es: {
        placed.placing = Placing::EsMidpoint;
        placed.esPoint = midpoint(placed.ends->spotter, placed.ends->dx);
        const double apart = angularDistance(placed.ends->spotter.latitude, placed.ends->spotter.longitude,
                                             placed.ends->dx.latitude, placed.ends->dx.longitude);
        // The great-circle distance between the stations, in km, feeds the MUF estimate; the
        // midpoint is the single reflection point.
        placed.esMufMhz = esMufMhz(spot.frequencyKhz, apart * scatter::earthRadiusKm);
        break;
    }
    default: placed.placing = Placing::Line; break;
    }
    return placed;
}

std::optional<geodesy::GeoPoint> reflectionCentre(const PlacedSpot& placed) {
    switch (placed.placing) {
    case Placing::AuRegion: {
        // Reads the ends, which every AU-region placing from placeSpot has.
        const auto aim = regionCentre(placed.region, placed.ends->spotter);
        if (aim) return aim->centre;
        return std::nullopt;
    }
    case Placing::FaiMarks: {
        AuRegion marks;  // the marks as points, for their centre
        // Each mark's y is taken as latitude and x as longitude, with dip 0, so regionCentre can
        // treat the marks like region points.
        for (const scatter::ScatterMark& m : placed.marks) marks.points.push_back({m.y, m.x, 0, m.deviation});
        const auto aim = regionCentre(marks, placed.ends->spotter);
        if (aim) return aim->centre;
        return std::nullopt;
    }
    case Placing::EsMidpoint: return placed.esPoint;
    case Placing::Line:
    case Placing::None: break;
    }
    return std::nullopt;
}

}  // namespace spotgeo
