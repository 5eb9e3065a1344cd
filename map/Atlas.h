// The world atlas the program draws maps from: land polygons, lakes, country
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

// A line's bounding box, in the units of its points.
struct Box {
    std::int32_t west = 0, south = 0, east = 0, north = 0;
    bool operator==(const Box&) const = default;
};

struct Atlas {
    Region region;
    // Closed rings (the closing point is not repeated), to be filled even-odd.
    // Where clipping cut a polygon, its ring runs along the region's edge; an
    // edge lying on the region's edge is such a cut, not a coast.
    std::vector<Line> land;
    std::vector<Line> lakes;         // closed rings like the land's: water drawn over it, with their shores
    std::vector<Line> borders;       // country borders, open lines
    std::vector<Line> subdivisions;  // state lines, open lines

    // Each line's bounding box, section by section in the order of the lines,
    // made once by boxAtlas (decodeAtlas does it) so that a frame finds the
    // lines that reach it without going through their points. A section whose
    // boxes do not match its lines in number has them worked out for each frame.
    struct Boxes {
        std::vector<Box> land, lakes, borders, subdivisions;
    } boxes;

    // The same geometry (the boxes follow from it).
    bool operator==(const Atlas& other) const {
        return region == other.region && land == other.land && lakes == other.lakes && borders == other.borders &&
               subdivisions == other.subdivisions;
    }
};

// The boxes of a section's lines, and of every section of an atlas.
std::vector<Box> boxesOf(const std::vector<Line>& lines);
void boxAtlas(Atlas& atlas);

// Empty when -180 <= west < east <= 180 and -90 <= south < north <= 90.
std::string checkRegion(const Region& region);

// The most an atlas may hold, all sections together: about five times the
// points and twenty times the lines of data/world.atlas. A map is drawn from
// all that reaches its frame on every start, zoom and pan, so an atlas beyond
// these is refused rather than left to hold the program up for seconds.
constexpr std::size_t atlasMaxPoints = 500'000;
constexpr std::size_t atlasMaxLines = 50'000;

// The binary form: the 8 bytes "QVATLAS2", the region (W S E N), then the
// sections land, lakes, borders and subdivisions, each its number of lines and
// per line the number of points and each point's difference from the one
// before (the first from 0, 0), longitude then latitude. Every number is a
// LEB128 varint; the differences and the region are zigzag-coded. The first
// form, "QVATLAS1", has no lakes section and is still read.
std::vector<std::uint8_t> encodeAtlas(const Atlas& atlas);
// False with a one-line reason when the bytes are not such a file, are cut
// short, go on after the last section, put a point off the globe or hold more
// than atlasMaxPoints points or atlasMaxLines lines.
bool decodeAtlas(std::span<const std::uint8_t> bytes, Atlas& atlas, std::string& error);

// The file name in the data folders, and the most bytes the program reads of it.
inline constexpr const char* atlasFileName = "world.atlas";
constexpr std::size_t atlasMaxBytes = 16u << 20;

// Reads and decodes the atlas file at `path` (at most atlasMaxBytes: a larger
// file is refused as damaged). False with a one-line reason naming the file.
bool readAtlasFile(const std::string& path, Atlas& atlas, std::string& error);

}  // namespace map
