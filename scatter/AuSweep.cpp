#include "scatter/AuSweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "geodesy/Constants.h"
#include "geodesy/SphericalGeometry.h"
#include "scatter/Constants.h"

namespace scatter {

namespace {

// The meridians of the table sweep, west longitude in degrees (singles), and
// the offset of the two neighbour searches that give the isocline's local
// course. The exact sweep keeps the same 0.1 degree inside the frame's edges.
constexpr float firstMeridian = 55.1f;
constexpr float lastMeridian = 134.9f;
constexpr float courseOffset = 0.1f;

// Whether an isocline point (radian form) lies within the station's range.
// 6365 x sigma is compared as computed, in double (geodesy's radius, not the
// single of this layer): it is not a stored value, and rounding it to a single
// first can lift a point lying just inside the range limit onto the limit
// itself. The limit is read at every point.
bool inRange(const geodesy::GeoPoint& stationRadian, float latitude, float longitude, const ScatterGeometry& geometry) {
    const float distance =
        geodesy::bearingAndDistance(stationRadian.latitude, stationRadian.longitude, latitude, longitude).distance;
    return geodesy::earthRadiusKm * distance < geometry.maxPathLength / 2.0;
}

// The partner locus of a point: 180 degrees minus the station's field angle
// there, at the height read now.
float partnerAngle(const AuStation& station, const ScatterPoint& point, const ScatterGeometry& geometry) {
    const FieldAngle angle = fieldAngle(station.pointWestRad, point, geometry.height);
    return static_cast<float>(180.0 - double(angle.alpha) * radToDeg);
}

// Whether no point of the meridian at `longitude` (degrees, east positive)
// can lie within the station's range: the station's distance from the
// meridian's whole great circle, a distance no point of the meridian comes
// nearer than, is over the range with a few km to spare for the rounding of
// inRange. Such a meridian need not be searched: none of its points would
// be in range.
bool meridianOutOfRange(const AuStation& station, double longitude, const ScatterGeometry& geometry) {
    const double stationLatitude = double(station.mapForm.latitude) * exactDegToRad;
    const double apart = (longitude - double(station.mapForm.longitude)) * exactDegToRad;
    const double nearest = std::asin(std::min(1.0, std::cos(stationLatitude) * std::fabs(std::sin(apart))));
    constexpr double spareKm = 5.0;
    return geodesy::earthRadiusKm * nearest > geometry.maxPathLength / 2.0 + spareKm;
}

}  // namespace

AuSweepResult sweepIsocline(const AuStation& station, float dip, float step, const DipTable& table,
                            DipSearchCache* searches, const ScatterGeometry& geometry, const AuSweepEvents& events) {
    auto crossingOn = [&](float westLongitude, float previous) {
        return searches != nullptr ? latitudeOfDip(*searches, westLongitude, dip, previous)
                                   : latitudeOfDip(table, westLongitude, dip, previous);
    };
    AuSweepResult result;
    // The neighbour latitudes keep their last values when a search finds
    // nothing, as the course computed from them then does.
    float latitudeA = 0, latitudeB = 0;
    const geodesy::GeoPoint stationRadian = geodesy::radianOf(station.mapForm);
    for (float meridian = firstMeridian; meridian <= lastMeridian; meridian = static_cast<float>(meridian + step)) {
        // Meridians wholly out of range are not searched: no point of theirs
        // would be in range, and nothing else reads their crossing.
        const DipLatitude crossing = meridianOutOfRange(station, -static_cast<double>(meridian), geometry)
                                         ? DipLatitude{}
                                         : crossingOn(meridian, 0.0f);
        if (crossing.found) {
            const float latitude = crossing.latitude;
            const auto latitudeRadian = static_cast<float>(latitude * degToRad);
            const auto longitudeRadian = static_cast<float>(-meridian * degToRad);
            if (inRange(stationRadian, latitudeRadian, longitudeRadian, geometry)) {
                result.found = true;
                events.point(-meridian, latitude);
                const auto west = static_cast<float>(meridian + courseOffset);
                const auto east = static_cast<float>(meridian - courseOffset);
                latitudeA = crossingOn(west, latitudeA).latitude;
                latitudeB = crossingOn(east, latitudeB).latitude;
                // The course's longitudes are -L - 0.1 and -L + 0.1 taken to
                // radians in one step each, not the searches' rounded L +- 0.1:
                // the two differ in the last bit on about half the meridians.
                const double meridianEast = -static_cast<double>(meridian);
                const float course =
                    geodesy::bearingAndDistance(static_cast<float>(latitudeA * degToRad),
                                                static_cast<float>((meridianEast - courseOffset) * degToRad),
                                                static_cast<float>(latitudeB * degToRad),
                                                static_cast<float>((meridianEast + courseOffset) * degToRad))
                        .bearing;
                // The isocline's own dip and local course, not a fresh field direction.
                ScatterPoint point;
                point.ground = {latitudeRadian, static_cast<float>(meridian * degToRad)};
                point.field.dip = static_cast<float>(dip * degToRad);
                point.field.declination = static_cast<float>(course - halfPi);
                events.locus(point, partnerAngle(station, point, geometry));
            }
        }
        if (!events.goOn()) {
            result.stopped = true;
            return result;
        }
    }
    return result;
}

std::optional<float> auBoundaryDip(float kIndex) {
    constexpr std::array<float, 7> boundaryDips = {77.2f, 75.7f, 74.1f, 72.1f, 70.2f, 68.3f, 66.3f};
    for (int k = 3; k <= 9; ++k) {
        if (kIndex == static_cast<float>(k)) return boundaryDips[static_cast<std::size_t>(k - 3)];
    }
    return std::nullopt;
}

float firstExactAuIsocline(float stationDip) {
    const auto own = static_cast<float>(std::floor(stationDip) + 1);
    return own > auroralZoneLowestDip ? own : auroralZoneLowestDip;
}

ExactAuSweep startExactAuSweep(const FieldModel& model, const AuStation& station, const ScatterGeometry& geometry) {
    const double height = geometry.height;
    const double dip = exactDipDegrees(model, station.mapForm.latitude, station.mapForm.longitude, height);
    ExactAuSweep sweep;
    sweep.hemisphere = dip >= 0 ? 1 : -1;
    sweep.stationDip = static_cast<float>(std::fabs(dip));
    // Isocline points count only within the station's range: search the band
    // of latitudes the station reaches.
    const double reachDeg = geometry.maxPathLength / 2.0 / geodesy::earthRadiusKm * radToDeg;
    sweep.sampler = makeIsoclineSampler(model, height, station.mapForm.latitude - reachDeg,
                                        station.mapForm.latitude + reachDeg, sweep.hemisphere);
    return sweep;
}

AuSweepResult sweepIsoclineExact(const AuStation& station, ExactAuSweep& sweep, float dip, float step,
                                 const FieldModel& model, const map::MapFrame& frame, const ScatterGeometry& geometry,
                                 const AuSweepEvents& events) {
    const double east = std::fmax(frame.leftLongitude, frame.rightLongitude) - courseOffset;
    // A frame wider than the globe is followed once round it.
    const double west = std::fmax(std::fmin(frame.leftLongitude, frame.rightLongitude) + courseOffset, east - 360.0);
    const geodesy::GeoPoint stationRadian = geodesy::radianOf(station.mapForm);
    AuSweepResult result;
    // Meridians counted, not accumulated: a wide map must not drift.
    const double span = east - west;
    const long count = std::isfinite(span) && step > 0 && span >= 0 ? static_cast<long>(span / step) + 1 : 0;
    for (long k = 0; k < count; ++k) {
        const double longitude = east - k * double(step);
        // Meridians wholly out of range are not searched: the same points come out.
        const std::optional<double> crossing = meridianOutOfRange(station, longitude, geometry)
                                                   ? std::nullopt
                                                   : isoclineLatitude(sweep.sampler, longitude, dip);
        if (crossing) {
            const auto latitude = static_cast<float>(*crossing);
            const auto lon = static_cast<float>(longitude);
            if (inRange(stationRadian, static_cast<float>(latitude * degToRad), static_cast<float>(lon * degToRad),
                        geometry)) {
                result.found = true;
                events.point(lon, latitude);
                // The point's own field from the model.
                ScatterPoint point;
                point.ground = geodesy::westRadianOf({latitude, lon});
                point.field = fieldDirectionAt(model, latitude, lon, geometry.height);
                events.locus(point, partnerAngle(station, point, geometry));
            }
        }
        if (!events.goOn()) {
            result.stopped = true;
            return result;
        }
    }
    return result;
}

}  // namespace scatter
