// The list of bundled maps (tools/mapgen/maps.txt): the region the committed
// geometry covers and each map's file name and edges.
//
//   # comment
//   region WEST SOUTH EAST NORTH
//   map NAME TOP BOTTOM LEFT RIGHT
#pragma once

#include <string>
#include <vector>

#include "mapgen/Geometry.h"
#include "mapgen/Render.h"

namespace mapgen {

struct MapEntry {
    std::string fileName;  // a plain file name such as "east.esp"
    MapRect rect;
};

struct Manifest {
    Region region;
    std::vector<MapEntry> maps;
};

// False with a message naming the line when a line is malformed, a map lies
// outside the region, or a file name is not a plain name.
bool parseManifest(const std::string& text, Manifest& manifest, std::string& error);

}  // namespace mapgen
