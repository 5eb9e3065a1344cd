// The rasteriser lives in the program's map layer (map/Rasterise.h), so that
// the bundled maps and the maps the program makes from the atlas are drawn by
// the same code; mapgen names it as its own.
#pragma once

#include "map/Rasterise.h"
#include "mapgen/Geometry.h"

namespace mapgen {
using namespace map;
}  // namespace mapgen
