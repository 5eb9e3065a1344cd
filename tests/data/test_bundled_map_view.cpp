// The maps abroad as the program shows them: started with a map name, the
// program finds the file, draws its picture into the map rectangle and reads
// positions west of Greenwich, south of the equator and up to 180 degrees east
// off the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/ScriptRun.h"
#include "map/MapFile.h"

namespace {

// Links to the bundled data in a temporary folder: the runs never work in the source tree.
const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

// The colour number of a map pixel (column 0..599, row 0..248), from the
// planes of the image that holds the row.
int mapPixel(const map::MapPicture& picture, int column, int row) {
    const auto& image = row < 215 ? picture.upperImage.bytes : picture.lowerImage.bytes;
    const int imageRow = row < 215 ? row : row - 215;
    const std::size_t rowStart = 4 + static_cast<std::size_t>(imageRow) * 4 * 75;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane)
        if (image[rowStart + static_cast<std::size_t>(plane * 75 + column / 8)] & (0x80 >> (column % 8)))
            colour |= 1 << plane;
    return colour;
}

map::MapLoadResult bundledMap(const std::string& fileName) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(map::readWholeFile((dataDir() / fileName).string(), bytes)) << fileName;
    return map::parseMapFile(bytes);
}

struct ViewCase {
    const char* commandLine;  // as typed after the program's name
    const char* fileName;
};
const ViewCase abroad[] = {{"europe", "europe.esp"}, {"australia", "australia.esp"}};

TEST(BundledMapView, StartsOnTheNamedMapAndDrawsItsPicture) {
    for (const auto& c : abroad) {
        SCOPED_TRACE(c.commandLine);
        const auto map = bundledMap(c.fileName);
        ASSERT_EQ(map.status, map::MapLoadStatus::Loaded);
        testsupport::RunOptions options;
        options.mapName = c.commandLine;
        options.mouse = false;
        const auto run = testsupport::runScript("", dataDir(), options);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.state.mapFrame.topLatitude, map.frame.topLatitude);
        EXPECT_EQ(run.state.mapFrame.rightLongitude, map.frame.rightLongitude);
        int differing = 0;
        for (int row = 0; row < 249; ++row)
            for (int column = 0; column < 600; ++column)
                differing += run.pixel(20 + column, 14 + row) != mapPixel(map.picture, column, row);
        EXPECT_EQ(differing, 0) << "the screen's map rectangle is the file's picture";
    }
}

TEST(BundledMapView, ThePointerReadsTheGridSquareOfThePlaceBeneathIt) {
    struct Case {
        const char* commandLine;
        const char* place;
        double lat, lon;     // degrees, north and east positive
        const char* square;  // the four-character square holding the place
    };
    const Case cases[] = {
        // Places in the middle of their squares: the read-out's arithmetic
        // (600 and 249 steps) and the view's (599 and 248) part by up to a
        // fifth of a degree at the far edges of the map.
        {"europe", "London, west of Greenwich", 51.5, -0.5, "IO91"},
        {"europe", "south of Paris, east of Greenwich", 48.5, 2.5, "JN18"},
        {"australia", "Sydney, south of the equator", -33.6, 150.9, "QF56"},
        {"australia", "Viti Levu, Fiji", -17.5, 177.5, "RH82"},
        {"australia", "the right edge, 180 E", -30.5, 180.0, "RF99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        testsupport::RunOptions options;
        options.mapName = c.commandLine;
        const auto frame = testsupport::runScript("", dataDir(), options).state.mapFrame;
        // The view's mapping: the left edge on screen column 20, the right on 619,
        // the top on row 14, the bottom on 262.
        const int x = 20 + static_cast<int>(std::lround((c.lon - frame.leftLongitude) * 599 /
                                                        (frame.rightLongitude - frame.leftLongitude)));
        const int y = 14 + static_cast<int>(std::lround((frame.topLatitude - c.lat) * 248 /
                                                        (frame.topLatitude - frame.bottomLatitude)));
        const auto run = testsupport::runScript("key F2\nmove " + std::to_string(x) + " " + std::to_string(y) + "\n",
                                                dataDir(), options);
        ASSERT_EQ(run.status, 0);
        EXPECT_NE(run.row(1).find(std::string(c.square)), std::string::npos) << run.row(1);
    }
}

}  // namespace
