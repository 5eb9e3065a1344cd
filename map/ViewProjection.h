// How the map view puts positions on its pixels, and back: the one rule that
// everything drawing or reading the map goes through. Two kinds:
//  - Frame: the map frame's equirectangular view (map/MapFrame.h), pixel for
//    pixel as the frame has always drawn it;
//  - Azimuthal: azimuthal-equidistant about a centre, a round disc whose rim
//    lies `radiusKm` from the centre. Straight lines from the centre are great
//    circles and distances from it are true.
// The azimuthal view is spherical (radius geodesy::earthRadiusKm, 6365 km):
// every bearing, distance, locus and scan of the program is worked on that
// sphere, so a station's distances on the view agree with what the analyses
// and the read-out print. The ellipsoid would move positions by up to 0.5 %
// of their distance (tens of km at 5,000 km) away from where the analyses put
// them. Its arithmetic is double throughout: the view is no part of the
// single-precision analyses, only where their results are shown.
#pragma once

#include <optional>
#include <string>

#include "map/MapFrame.h"

namespace map {

enum class ViewKind { Frame, Azimuthal };

// Radii of the azimuthal view, km: the rim from 500 km to the whole Earth
// (the antipode lies 19,996 km away on the program's sphere).
constexpr double azimuthalMinRadiusKm = 500.0;
constexpr double azimuthalMaxRadiusKm = 20000.0;
constexpr double azimuthalDefaultRadiusKm = 5000.0;
// Bearings from a pole are not defined: centres nearer a pole than this are refused.
constexpr double azimuthalPoleMarginDeg = 1.0;

struct ViewProjection {
    ViewKind kind = ViewKind::Frame;
    // The view rectangle on the screen; for the frame kind also its edges.
    MapFrame frame;
    // Azimuthal: the centre (map form, degrees) and the rim's distance (km).
    double centreLatitudeDeg = 0;
    double centreLongitudeDeg = 0;
    double radiusKm = 0;
};

// The frame's own view.
ViewProjection frameProjection(const MapFrame& frame);
// The azimuthal view about (latitudeDeg, longitudeDeg), map form, over the
// view rectangle of `view` (its edges are not used). Check the values first.
ViewProjection azimuthalProjection(const MapFrame& view, double latitudeDeg, double longitudeDeg, double radiusKm);
// Empty when the centre and radius make a view, else a sentence saying what is wrong.
std::string checkAzimuthal(double latitudeDeg, double radiusKm);

// The azimuthal disc on the screen: centre pixel, radii in pixels across and
// down (the screen's pixels are 1.37 times as high as wide, so the disc is
// 340 pixels wide and 249 high to look round), and km per pixel.
struct Disc {
    int centreX = 0, centreY = 0;
    double radiusX = 0, radiusY = 0;
    double kmPerColumn = 0, kmPerRow = 0;
};
Disc discOf(const ViewProjection& view);

// A continuous screen position: pixel (x, y) has its centre at (x, y).
struct ScreenPoint {
    double x = 0, y = 0;
};

// The position (map form, degrees, longitude -180..180 in the azimuthal view)
// the view shows at screen pixel (x, y). The frame: viewPixelToGeo (a pixel
// off the rectangle is moved onto its edge). Azimuthal: none outside the disc
// or beyond the antipode.
std::optional<ViewPosition> positionOfPixel(const ViewProjection& view, int x, int y);
// The same anywhere on the azimuthal disc (a pixel's corner is half a pixel
// either way of its centre); none off it.
std::optional<ViewPosition> positionAtScreenPoint(const ViewProjection& view, double x, double y);
// Where the view draws a position (map form, degrees), before rounding to a
// pixel: the frame's world window arithmetic (display/Screen.cpp), or the
// azimuthal disc. None where the position is not on the view (azimuthal:
// beyond the rim).
std::optional<ScreenPoint> screenPointOf(const ViewProjection& view, double latitudeDeg, double longitudeDeg);
// The pixel a position is drawn on: screenPointOf rounded to the nearest.
struct Pixel {
    int x = 0, y = 0;
    bool operator==(const Pixel&) const = default;
};
std::optional<Pixel> pixelOfPosition(const ViewProjection& view, double latitudeDeg, double longitudeDeg);

// The pointer read-out at (x, y): the frame's pixelToGeo, or the azimuthal
// position stored as singles with its grid square. None outside the disc.
std::optional<PixelPosition> readOutOf(const ViewProjection& view, int x, int y);

// Bearing (degrees east of north, 0..360) and distance (km) from the azimuthal
// view's centre to screen pixel (x, y), read off the disc.
struct BearingRange {
    double bearingDeg = 0;
    double distanceKm = 0;
};
BearingRange bearingRangeOfPixel(const ViewProjection& view, int x, int y);
// The same from the centre to a position (map form, degrees) on the sphere.
BearingRange bearingRangeTo(const ViewProjection& view, double latitudeDeg, double longitudeDeg);

// The azimuthal radius after a zoom in (halved) or out (doubled), held within
// azimuthalMinRadiusKm..azimuthalMaxRadiusKm.
double zoomedRadius(double radiusKm, bool in);

}  // namespace map
