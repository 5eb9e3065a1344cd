// Preview pictures of a map raster as PNG, in the program's 16-colour palette.
#pragma once

#include <cstdint>
#include <vector>

#include "mapgen/Render.h"

namespace mapgen {

// Red, green, blue of colour numbers 0 to 15 (the standard 16-colour PC
// palette, colour 6 as 170, 170, 0 like the program's pictures).
extern const std::uint8_t paletteRgb[16][3];

// A paletted PNG of the raster, each pixel repeated scaleX times across and
// scaleY times down (2 x 3 shows it about as a 4:3 screen would).
std::vector<std::uint8_t> encodePng(const Raster& raster, int scaleX, int scaleY);

}  // namespace mapgen
