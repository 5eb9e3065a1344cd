// The map file: 3-byte records (a tag or repeat-count byte, a 16-bit signed
// little-endian value). Record 1 carries the map tag "9" and the top
// latitude; records 2 to 6 the bottom latitude, left and right longitude and
// the run counts N1 and N2; then N1 runs for the upper image and N2 for the
// lower, each run a word written "count" times (0 to 255).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map/MapFrame.h"
#include "display/Screen.h"

namespace map {


constexpr std::size_t upperImageWords = 32253;  // a 600 x 215 image (32252 words used)
constexpr std::size_t lowerImageWords = 5103;   // a 600 x 34 image (5102 words used)

// The two map images in the planar Image layout (words stored low byte first).
struct MapPicture {
    display::Image upperImage;  // drawn with its top-left corner at (20, 14)
    display::Image lowerImage;  // drawn at (20, 229)
};

enum class MapLoadStatus {
    Loaded,
    InvalidMap,  // wrong tag, or a file that is cut short or would overflow the images
};

struct MapLoadResult {
    MapLoadStatus status = MapLoadStatus::InvalidMap;
    MapFrame frame;
    MapPicture picture;
};

// Decodes a whole map file. Never reads outside `bytes` nor writes outside
// the two images: a file that ends before its announced runs, or runs that
// would overflow an image, is refused as invalid. So is a frame whose edges
// coincide, which leaves no map to draw.
MapLoadResult parseMapFile(std::span<const std::uint8_t> bytes);


// The file name for a command tail: "map.esp", or the tail followed by ".esp".
std::string mapFileName(const std::string& commandTail);

// The map file for the command line's map argument: "map.esp" when it is
// blank, else the argument without its leading blanks, its last part (the
// map's own name) upper-cased and ".esp" added; folders before it stay as typed.
std::string mapFileNameFor(const std::string& argument);

// Finds `name` in its directory ignoring the case of letters (of its last
// part only). A regular file is preferred; failing one, an entry that exists
// but is no regular file (a folder, device, FIFO or link loop) is named, so
// that the reader can refuse it; a link to nowhere counts as missing.
struct FileMatch {
    std::string path;      // as it stands on disk; empty when nothing matches
    bool regular = false;  // a regular file (after links)
};
FileMatch matchFileIgnoringCase(const std::string& name);
// The path of matchFileIgnoringCase, empty when nothing matches.
std::string findFileIgnoringCase(const std::string& name);

// The most bytes a map file can use: six header records and two image
// parts of at most 32767 runs each. Whatever follows is never read.
constexpr std::size_t mapFileMaxBytes = 3 * (6 + 2 * 32767);

// Reads a whole regular file; false when it is missing, not a regular file
// or cannot be read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace map
