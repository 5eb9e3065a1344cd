// Writing the program's map file (and reading it back whole, for the tools): 3-byte records of a tag or repeat-count byte and a
// signed 16-bit little-endian value. Record 1 is the map tag "9" with the top
// latitude; then the bottom latitude, the left and right longitude, the run
// counts N1 and N2 (tag bytes 0); then N1 runs of the upper image's words and
// N2 runs of the lower image's, each word repeated "count" times (1 to 255).
// The images are in the planar layout: width and height as 16-bit little-endian
// words, then per row four bit-plane strips (plane 0 = bit 0 of the colour
// number first), ceil(width / 8) bytes each, the leftmost pixel in the most
// significant bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/MapFile.h"
#include "map/Rasterise.h"

namespace map {

constexpr std::uint8_t mapFileTag = '9';
constexpr std::uint8_t headerTag = 0;  // the loader does not read the tags of records 2 to 6
constexpr int maxRunLength = 255;

// The planar image of raster rows [firstRow, firstRow + rows).
std::vector<std::uint8_t> planarImage(const Raster& raster, int firstRow, int rows);

// Words of an image (low byte first), run-length encoded as records.
void appendRuns(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& image, int& runCount);

std::vector<std::uint8_t> encodeMapFile(const MapRect& rect, const Raster& raster);

// Reads a map file back (for previews and checks): false with a message when
// the tag is wrong, the file is cut short, a run would overflow an image or
// the images are not 600 x 215 and 600 x 34.
bool decodeMapFile(const std::vector<std::uint8_t>& file, MapRect& rect, Raster& raster, std::string& error);

// The two images of the map view (MapFile.h) from a raster: what the program
// shows when it makes a map from the atlas instead of reading one.
MapPicture pictureOfRaster(const Raster& raster);

}  // namespace map
