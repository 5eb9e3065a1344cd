#include "map/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "map/Frames.h"

// The view's arithmetic runs per drawn point and pixel of the azimuthal view
// only: compiled for size (the browser page's budget), which costs it little.
#ifdef __clang__
#pragma clang attribute push(__attribute__((minsize)), apply_to = function)
#endif

namespace map {

namespace {

// The view's own angles are exact: it is no part of the program's stored
// single-precision arithmetic (geodesy/Constants.h), only where it is shown.
constexpr double pi = std::numbers::pi;
constexpr double toRad = pi / 180.0;
constexpr double toDeg = 180.0 / pi;
// The height of a screen pixel over its width, inverted: a 640 x 350 screen
// shown 4:3 (display::drawCircle's vertical radius).
constexpr double rowsPerColumn = 350.0 / 640.0 * 4.0 / 3.0;
// The program's sphere.
constexpr double earthKm = geodesy::earthRadiusKm;
constexpr double antipodeKm = pi * earthKm;
// The rim's pixels lie exactly at the radius; worked back from their
// positions they come out a few bits either side of it, and stay on the view.
constexpr double rimToleranceKm = 1e-9;

}  // namespace

ViewProjection frameProjection(const MapFrame& frame) {
    ViewProjection view;
    view.kind = ViewKind::Frame;
    view.frame = frame;
    return view;
}

ViewProjection azimuthalProjection(const MapFrame& view, double latitudeDeg, double longitudeDeg, double radiusKm) {
    ViewProjection p;
    p.kind = ViewKind::Azimuthal;
    p.frame = view;
    p.centreLatitudeDeg = latitudeDeg;
    p.centreLongitudeDeg = wrapLongitude(longitudeDeg);
    p.radiusKm = radiusKm;
    return p;
}

std::string checkAzimuthal(double latitudeDeg, double radiusKm) {
    if (!(radiusKm >= azimuthalMinRadiusKm && radiusKm <= azimuthalMaxRadiusKm))
        return "the radius must be 500 to 20000 km";
    if (!(std::fabs(latitudeDeg) < 90.0 - azimuthalPoleMarginDeg))
        return "the centre must not be a pole (bearings from a pole are not defined)";
    return {};
}

Disc discOf(const ViewProjection& view) {
    const MapFrame& f = view.frame;
    Disc d;
    // The centre on a whole pixel, so that the centre pixel shows the centre.
    d.centreX = (f.viewLeft + f.viewRight) / 2;
    d.centreY = (f.viewTop + f.viewBottom) / 2;
    d.radiusY = std::min(d.centreY - f.viewTop, f.viewBottom - d.centreY);
    d.radiusX = std::min<double>(d.radiusY / rowsPerColumn, std::min(d.centreX - f.viewLeft, f.viewRight - d.centreX));
    d.kmPerColumn = view.radiusKm / d.radiusX;
    d.kmPerRow = view.radiusKm / d.radiusY;
    return d;
}

namespace {
BearingRange bearingRangeAt(const ViewProjection& view, double x, double y) {
    const Disc d = discOf(view);
    const double eastKm = (x - d.centreX) * d.kmPerColumn;
    const double northKm = (d.centreY - y) * d.kmPerRow;
    BearingRange r;
    r.distanceKm = std::hypot(eastKm, northKm);
    r.bearingDeg = r.distanceKm > 0 ? std::atan2(eastKm, northKm) * toDeg : 0.0;
    if (r.bearingDeg < 0) r.bearingDeg += 360.0;
    return r;
}
}  // namespace

BearingRange bearingRangeOfPixel(const ViewProjection& view, int x, int y) { return bearingRangeAt(view, x, y); }

std::optional<ViewPosition> positionOfPixel(const ViewProjection& view, int x, int y) {
    if (view.kind == ViewKind::Frame) return viewPixelToGeo(view.frame, x, y);
    return positionAtScreenPoint(view, x, y);
}

std::optional<ViewPosition> positionAtScreenPoint(const ViewProjection& view, double x, double y) {
    const BearingRange br = bearingRangeAt(view, x, y);
    if (br.distanceKm > view.radiusKm || br.distanceKm > antipodeKm) return std::nullopt;
    const double c = br.distanceKm / earthKm;
    const double theta = br.bearingDeg * toRad;
    const double lat0 = view.centreLatitudeDeg * toRad;
    const double sinLat = std::sin(lat0) * std::cos(c) + std::cos(lat0) * std::sin(c) * std::cos(theta);
    const double lat = std::asin(std::clamp(sinLat, -1.0, 1.0));
    const double dLon =
        std::atan2(std::sin(theta) * std::sin(c) * std::cos(lat0), std::cos(c) - std::sin(lat0) * sinLat);
    ViewPosition p;
    p.latitude = lat * toDeg;
    p.longitude = wrapLongitude(view.centreLongitudeDeg + dLon * toDeg);
    return p;
}

BearingRange bearingRangeTo(const ViewProjection& view, double latitudeDeg, double longitudeDeg) {
    const double lat0 = view.centreLatitudeDeg * toRad;
    const double lat = latitudeDeg * toRad;
    const double dLon = (longitudeDeg - view.centreLongitudeDeg) * toRad;
    // The angle from the centre through the vectors' cross and dot products:
    // exact to the last bits at the centre and at the antipode alike.
    const double ax = std::cos(lat0), az = std::sin(lat0);
    const double bx = std::cos(lat) * std::cos(dLon), by = std::cos(lat) * std::sin(dLon), bz = std::sin(lat);
    const double cx = -az * by, cy = az * bx - ax * bz, cz = ax * by;
    const double c = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + az * bz);
    BearingRange r;
    r.distanceKm = c * earthKm;
    const double north = ax * bz - az * bx;  // cos lat0 sin lat - sin lat0 cos lat cos dLon
    r.bearingDeg = (by != 0 || north != 0) ? std::atan2(by, north) * toDeg : 0.0;
    if (r.bearingDeg < 0) r.bearingDeg += 360.0;
    return r;
}

std::optional<ScreenPoint> screenPointOf(const ViewProjection& view, double latitudeDeg, double longitudeDeg) {
    const MapFrame& f = view.frame;
    if (view.kind == ViewKind::Frame) {
        const double left = std::min(f.leftLongitude, f.rightLongitude);
        const double right = std::max(f.leftLongitude, f.rightLongitude);
        const double bottom = std::min(f.topLatitude, f.bottomLatitude);
        const double top = std::max(f.topLatitude, f.bottomLatitude);
        if (right == left || top == bottom) return std::nullopt;
        double lon = longitudeDeg;
        // A frame across 180 degrees shows every position at its copy on it.
        if (right > 180.0 || left < -180.0) lon -= 360.0 * std::nearbyint((lon - (left + right) / 2) / 360.0);
        return ScreenPoint{f.viewLeft + (lon - left) * (f.viewRight - f.viewLeft) / (right - left),
                           f.viewTop + (top - latitudeDeg) * (f.viewBottom - f.viewTop) / (top - bottom)};
    }
    const BearingRange br = bearingRangeTo(view, latitudeDeg, longitudeDeg);
    if (!(br.distanceKm <= view.radiusKm + rimToleranceKm)) return std::nullopt;
    const Disc d = discOf(view);
    const double theta = br.bearingDeg * toRad;
    return ScreenPoint{d.centreX + br.distanceKm * std::sin(theta) / d.kmPerColumn,
                       d.centreY - br.distanceKm * std::cos(theta) / d.kmPerRow};
}

std::optional<Pixel> pixelOfPosition(const ViewProjection& view, double latitudeDeg, double longitudeDeg) {
    const std::optional<ScreenPoint> at = screenPointOf(view, latitudeDeg, longitudeDeg);
    if (!at) return std::nullopt;
    return Pixel{static_cast<int>(std::nearbyint(at->x)), static_cast<int>(std::nearbyint(at->y))};
}

std::optional<PixelPosition> readOutOf(const ViewProjection& view, int x, int y) {
    if (view.kind == ViewKind::Frame) return pixelToGeo(x, y, view.frame);
    const std::optional<ViewPosition> at = positionOfPixel(view, x, y);
    if (!at) return std::nullopt;
    PixelPosition p;
    p.point.latitude = static_cast<float>(at->latitude);
    p.point.longitude = static_cast<float>(at->longitude);
    p.gridSquare = geodesy::geoToGridSquare(p.point.latitude, p.point.longitude);
    return p;
}

double zoomedRadius(double radiusKm, bool in) {
    return std::clamp(in ? radiusKm / 2 : radiusKm * 2, azimuthalMinRadiusKm, azimuthalMaxRadiusKm);
}

}  // namespace map

#ifdef __clang__
#pragma clang attribute pop
#endif
