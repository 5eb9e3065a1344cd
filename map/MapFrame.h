// The map's geographic frame and where it lies on the screen. A plain
// record the computational core can use without the screen model.
#pragma once

#include <cstdint>
#include <string>

#include "geodesy/GeoPoint.h"

namespace map {

struct MapFrame {
    // The map rectangle on the screen, pixels.
    std::int16_t viewLeft = 20, viewTop = 14, viewRight = 619, viewBottom = 262;
    float topLatitude = 0;     // degrees, north positive
    float bottomLatitude = 0;  // degrees
    float leftLongitude = 0;   // degrees, east positive
    // Degrees; beyond 180 on a map across 180 degrees (a map file's right
    // edge west of its left one is read as that: right + 360).
    float rightLongitude = 0;
    float lonPerPixel = 0;     // |left - right| / 600
    float latPerPixel = 0;     // |top - bottom| / 249, rounded down to a tenth
};

// The lon/lat per pixel of a frame whose edges and view are set.
void computePixelSteps(MapFrame& frame);

// Two conversions from a screen pixel to a position, each with its own
// arithmetic:
//  - pixelToGeo, the pointer read-out and the typed-or-clicked stations:
//    steps of |edge - edge| / 600 across and / 249 down from the top-left
//    corner, in double, stored as singles; east of 180 degrees brought back
//    to -180..180, so that the read-out and the grid square are valid;
//  - viewPixelToGeo, the drawn marks and the clicked scatterers: exactly
//    where the view draws the pixel.

struct PixelPosition {
    geodesy::GeoPoint point;  // map form, degrees
    std::string gridSquare;   // 6 characters
};
// Screen pixel (x, y) inside the map view -> map form and the grid square there.
PixelPosition pixelToGeo(int x, int y, const MapFrame& frame);

// The geographic position (map form, degrees) at which the map view draws
// screen pixel (x, y): the inverse of the view's drawing, whose left and
// right edges land on the first and last columns (599 steps across, 248
// down). A pixel outside the map rectangle is moved onto its edge.
struct ViewPosition {
    double latitude = 0;
    double longitude = 0;
};
ViewPosition viewPixelToGeo(const MapFrame& frame, int x, int y);

}  // namespace map
