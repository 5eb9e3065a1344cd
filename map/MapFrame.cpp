#include "map/MapFrame.h"

#include <algorithm>
#include <cmath>

#include "geodesy/GridSquare.h"

namespace map {

void computePixelSteps(MapFrame& frame) {
    const int columns = frame.viewRight - frame.viewLeft + 1;
    const int rows = frame.viewBottom - frame.viewTop + 1;
    frame.lonPerPixel = static_cast<float>(std::fabs(frame.leftLongitude - frame.rightLongitude) / columns);
    const auto latPerRow = static_cast<float>(std::fabs(frame.topLatitude - frame.bottomLatitude) / rows);
    // Rounded down to a tenth of a degree: maps less than 24.9 degrees high get 0.
    frame.latPerPixel = static_cast<float>(std::floor(static_cast<float>(latPerRow * 10.0f)) / 10.0);
}

PixelPosition pixelToGeo(int x, int y, const map::MapFrame& frame) {
    const double west = frame.leftLongitude;
    const double east = frame.rightLongitude;
    const double north = frame.topLatitude;
    const double south = frame.bottomLatitude;

    // Integer pixel differences; the divisors count pixels, so the left column
    // and the top row give the edges exactly.
    const int column = x - frame.viewLeft;
    const int row = y - frame.viewTop;
    const int columns = frame.viewRight - frame.viewLeft + 1;
    const int rows = frame.viewBottom - frame.viewTop + 1;

    PixelPosition position;
    position.point.longitude = static_cast<float>(west + column * std::fabs(west - east) / columns);
    position.point.latitude = static_cast<float>(north - row * std::fabs(north - south) / rows);
    // East of 180 degrees (a map across it) the read-out goes on from -180.
    if (position.point.longitude > 180.0f)
        position.point.longitude = static_cast<float>(double(position.point.longitude) - 360.0);
    position.gridSquare = geodesy::geoToGridSquare(position.point.latitude, position.point.longitude);
    return position;
}

ViewPosition viewPixelToGeo(const MapFrame& frame, int x, int y) {
    // The view's world window takes the lesser edges as left and bottom.
    const double west = std::min(frame.leftLongitude, frame.rightLongitude);
    const double east = std::max(frame.leftLongitude, frame.rightLongitude);
    const double south = std::min(frame.topLatitude, frame.bottomLatitude);
    const double north = std::max(frame.topLatitude, frame.bottomLatitude);
    const int columns = frame.viewRight - frame.viewLeft;
    const int rows = frame.viewBottom - frame.viewTop;
    const int cx = x < frame.viewLeft ? 0 : (x > frame.viewRight ? columns : x - frame.viewLeft);
    const int cy = y < frame.viewTop ? 0 : (y > frame.viewBottom ? rows : y - frame.viewTop);
    ViewPosition p;
    p.longitude = columns > 0 ? west + cx * (east - west) / columns : west;
    p.latitude = rows > 0 ? north - cy * (north - south) / rows : north;
    return p;
}

}  // namespace map
