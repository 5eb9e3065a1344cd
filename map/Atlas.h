// The world atlas the program draws maps from: land polygons, country
// borders and state lines (Natural Earth 1:50m, public domain), positions in
// 1/10000 degree. data/world.atlas holds it in a compact binary form made by
// `mapgen atlas` (tools/README.md); tools/mapgen keeps the same record for the
// regional geometry it extracts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace map {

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

struct Atlas {
    Region region;
    // Closed rings (the closing point is not repeated), to be filled even-odd.
    // Where clipping cut a polygon, its ring runs along the region's edge; an
    // edge lying on the region's edge is such a cut, not a coast.
    std::vector<Line> land;
    std::vector<Line> borders;       // country borders, open lines
    std::vector<Line> subdivisions;  // state lines, open lines
    bool operator==(const Atlas&) const = default;
};

// Empty when -180 <= west < east <= 180 and -90 <= south < north <= 90.
std::string checkRegion(const Region& region);

// The binary form: the 8 bytes "QVATLAS1", the region (W S E N), then the
// sections land, borders and subdivisions, each its number of lines and per
// line the number of points and each point's difference from the one before
// (the first from 0, 0), longitude then latitude. Every number is a LEB128
// varint; the differences and the region are zigzag-coded.
std::vector<std::uint8_t> encodeAtlas(const Atlas& atlas);
// False with a one-line reason when the bytes are not such a file, are cut
// short, go on after the last section or put a point off the globe.
bool decodeAtlas(std::span<const std::uint8_t> bytes, Atlas& atlas, std::string& error);

// The file name in the data folders, and the most bytes the program reads of it.
inline constexpr const char* atlasFileName = "world.atlas";
constexpr std::size_t atlasMaxBytes = 16u << 20;

// Reads and decodes the atlas file at `path` (at most atlasMaxBytes: a larger
// file is refused as damaged). False with a one-line reason naming the file.
bool readAtlasFile(const std::string& path, Atlas& atlas, std::string& error);

}  // namespace map
