// The map geometry the renderer draws: land polygons, country borders and
// state lines, clipped to a region and quantized to 1/10000 degree. It is
// extracted from the TopoJSON atlases and can be stored as a compact text
// file, so that the bundled maps regenerate without the atlases at hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapgen/TopoJson.h"

namespace mapgen {

constexpr int unitsPerDegree = 10000;

struct Point {
    std::int32_t x = 0;  // longitude, 1/10000 degree, east positive
    std::int32_t y = 0;  // latitude, 1/10000 degree, north positive
    bool operator==(const Point&) const = default;
};
using Line = std::vector<Point>;

// A rectangle in whole degrees, longitude east positive.
struct Region {
    int west = 0, south = 0, east = 0, north = 0;
    bool operator==(const Region&) const = default;
};

struct MapGeometry {
    Region region;
    // Closed rings (the closing point is not repeated), to be filled even-odd.
    // Where clipping cut a polygon, its ring runs along the region's edge; an
    // edge lying on the region's edge is such a cut, not a coast.
    std::vector<Line> land;
    std::vector<Line> borders;       // country borders, open lines
    std::vector<Line> subdivisions;  // state lines, open lines
    bool operator==(const MapGeometry&) const = default;
};

// Empty when -180 <= west < east <= 180 and -90 <= south < north <= 90.
std::string checkRegion(const Region& region);

// Liang-Barsky: the part t0..t1 (within 0..1) of the segment from (x, y)
// along (dx, dy) that lies inside the rectangle; false when none does.
bool clipSegment(double x, double y, double dx, double dy, double minX, double minY, double maxX, double maxY,
                 double& t0, double& t1);

// Sutherland-Hodgman clipping of a ring to a rectangle (degrees). Cut edges
// lie exactly on the rectangle's edges.
Path clipRing(const Path& ring, double west, double south, double east, double north);
// The pieces of a polyline inside a rectangle (Liang-Barsky per segment).
std::vector<Path> clipPolyline(const Path& line, double west, double south, double east, double north);

// Land from the "land" object of `land`, borders from the "countries" object
// of `countries` and, when `states` is given, state lines from its "states"
// object; everything clipped to `region` and quantized.
bool extractGeometry(const Topology& land, const Topology& countries, const Topology* states, const Region& region,
                     MapGeometry& geometry, std::string& error);

// The text form: a header line, comments, "region W S E N", then the sections
// "land", "borders" and "subdivisions", each a count line followed by one line
// per polyline: the number of points, the first point, then the differences
// from each point to the next.
std::string formatGeometry(const MapGeometry& geometry);
bool parseGeometry(const std::string& text, MapGeometry& geometry, std::string& error);

}  // namespace mapgen
