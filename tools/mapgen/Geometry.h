// The map geometry the renderer draws: land polygons, lakes, country borders
// and state lines, clipped to a region and quantized to 1/10000 degree. It is
// extracted from the TopoJSON atlases and can be stored as a compact text
// file, so that the bundled maps regenerate without the atlases at hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/Atlas.h"
#include "map/Rasterise.h"
#include "mapgen/TopoJson.h"

namespace mapgen {

// The record of the geometry is the program's atlas (map/Atlas.h): a
// regional extract and the world atlas differ only in their region.
using map::Line;
using map::Point;
using map::Region;
using map::unitsPerDegree;
using MapGeometry = map::Atlas;
using map::checkRegion;
using map::clipSegment;

// Sutherland-Hodgman clipping of a ring to a rectangle (degrees). Cut edges
// lie exactly on the rectangle's edges.
Path clipRing(const Path& ring, double west, double south, double east, double north);
// The pieces of a polyline inside a rectangle (Liang-Barsky per segment).
std::vector<Path> clipPolyline(const Path& line, double west, double south, double east, double north);

// Land from the "land" object of `land`, when `lakes` is given its "lakes"
// object's rings, borders from the "countries" object of `countries` and, when
// `states` is given, state lines from its "states" object; everything clipped
// to `region` and quantized, the boxes made.
bool extractGeometry(const Topology& land, const Topology* lakes, const Topology& countries, const Topology* states,
                     const Region& region, MapGeometry& geometry, std::string& error);

// The text form: a header line, comments, "region W S E N", then the sections
// "land", "lakes", "borders" and "subdivisions", each a count line followed by one line
// per polyline: the number of points, the first point, then the differences
// from each point to the next.
std::string formatGeometry(const MapGeometry& geometry);
bool parseGeometry(const std::string& text, MapGeometry& geometry, std::string& error);

}  // namespace mapgen
