// The rasteriser of the map pictures, shared by the program (maps made from
// the atlas at start, zoom and pan) and tools/mapgen (the bundled maps):
// 600 x 249 pixels in the program's 16 colour numbers, plate carree over a
// rectangle of whole degrees. The pixel mapping
// is the program's map view: the left longitude on pixel column 0 (screen
// column 20), the right on column 599 (screen 619), the top latitude on pixel
// row 0 (screen row 14), the bottom on row 248 (screen 262), linear in
// between, positions rounded to the nearest pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/Atlas.h"
#include "map/ViewProjection.h"

namespace map {

constexpr int mapWidth = 600;
constexpr int mapHeight = 249;
constexpr int upperImageHeight = 215;  // drawn at screen row 14
constexpr int lowerImageHeight = 34;   // drawn at screen row 229

// The palette. Land 7 and sea 0 make the program's drawMap(and) keep a
// drawing's colours over land (c AND 7 = c for the locus colours 0..6) and
// drop them at sea (c AND 0 = 0). See the help text of mapgen for the lines.
constexpr std::uint8_t seaColour = 0;
constexpr std::uint8_t landColour = 7;
constexpr std::uint8_t coastColour = 8;        // dark grey, solid
constexpr std::uint8_t borderColour = 8;       // dark grey, solid
constexpr std::uint8_t subdivisionColour = 8;  // dark grey, dotted
constexpr std::uint8_t gridColour = 9;         // light blue: field lines, square marks, field labels

// The map's frame: whole degrees, top > bottom, right > left. A frame across
// 180 degrees has its right edge beyond 180 (left + width): -180 <= left < 180,
// right - left <= 360.
struct MapRect {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const MapRect&) const = default;
};

// Empty when the rectangle lies within -180..180 and -90..90 with top >
// bottom and right > left (a bundled map's frame), else a sentence saying what
// is wrong.
std::string checkMapRect(const MapRect& rect);

struct Raster {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(mapWidth * mapHeight, seaColour);
    std::uint8_t at(int column, int row) const { return pixels[static_cast<std::size_t>(row * mapWidth + column)]; }
    void set(int column, int row, std::uint8_t colour) {
        if (column >= 0 && column < mapWidth && row >= 0 && row < mapHeight)
            pixels[static_cast<std::size_t>(row * mapWidth + column)] = colour;
    }
};

// Continuous pixel coordinates: pixel (c, r) has its centre at (c, r).
struct PixelPoint {
    double x = 0, y = 0;
};

struct Projection {
    MapRect rect;
    double x(double lonDeg) const {
        return (lonDeg - rect.left) * (mapWidth - 1) / double(rect.right - rect.left);
    }
    double y(double latDeg) const {
        return (rect.top - latDeg) * (mapHeight - 1) / double(rect.top - rect.bottom);
    }
    PixelPoint operator()(const Point& p) const {
        return {x(double(p.x) / unitsPerDegree), y(double(p.y) / unitsPerDegree)};
    }
};

// The pixel a position falls on (nearest, halves to even); may lie off the map.
int pixelColumn(const MapRect& rect, double lonDeg);
int pixelRow(const MapRect& rect, double latDeg);

// Sets every pixel whose centre lies inside the rings (even-odd rule).
void fillEvenOdd(Raster& raster, const std::vector<std::vector<PixelPoint>>& rings, std::uint8_t colour);

enum class LineStyle { Solid, Dotted };
// A polyline through pixel centres; the dotted style sets every other pixel
// along the line. Parts off the map are clipped.
void drawPolyline(Raster& raster, const std::vector<PixelPoint>& line, std::uint8_t colour, LineStyle style,
                  bool closed = false);

// Draws the field letters ("FN") in a 3 x 5 pixel font with the top-left
// corner of the first letter at (column, row). Letters A to R only.
void drawLabel(Raster& raster, int column, int row, const std::string& text, std::uint8_t colour);

// The whole map: land, lakes (sea colour), state lines, borders, coasts and
// lake shores, the grid. Only the lines and rings that reach the map are
// drawn (found by the atlas's boxes), filled with the arithmetic of
// fillEvenOdd: the picture is the same as fillEvenOdd and drawPolyline over
// everything would make. On a frame across 180 degrees the atlas is drawn a
// second time, 360 degrees further east.
Raster renderMap(const Atlas& atlas, const MapRect& rect);

// The azimuthal view's picture (map/ViewProjection.h): the atlas on the disc,
// nothing beyond its rim, range rings, bearing spokes every 30 degrees with
// their bearings outside the rim and distances (km) along the spoke at 0, in
// the grid colour; the digits in the letters' 3 x 5 font.
Raster renderAzimuthal(const Atlas& atlas, const ViewProjection& view);
// The range rings' spacing: 500 km up to a radius of 2,500 km, else 1,000 km.
double ringSpacingKm(double radiusKm);

// Liang-Barsky: the part t0..t1 (within 0..1) of the segment from (x, y)
// along (dx, dy) that lies inside the rectangle; false when none does.
bool clipSegment(double x, double y, double dx, double dy, double minX, double minY, double maxX, double maxY,
                 double& t0, double& t1);

// Spacing thresholds of the Maidenhead squares (2 x 1 degrees), in pixels.
constexpr double squareMarkMinWidth = 24;   // corner marks when squares are at least this wide
constexpr double squareMarkMinHeight = 6;   // ... and this high
constexpr double squareLineMinHeight = 16;  // dotted square lines when they are this high too
constexpr double labelMinWidth = 40;        // field labels when fields are this large on the map
constexpr double labelMinHeight = 20;

}  // namespace map
