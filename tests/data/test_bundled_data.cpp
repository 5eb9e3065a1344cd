// The data files that ship in data/, read with the program's own readers:
// the maps through map::parseMapFile and the dip table through
// scatter::parseDipTable and scatter::dipAt.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "map/Atlas.h"
#include "map/MapFile.h"
#include "map/Rasterise.h"
#include "display/Screen.h"
#include "scatter/DipTable.h"

namespace {

const std::string dataDir = QUORVANE_DATA_DIR;

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(map::readWholeFile(path, bytes)) << path;
    return bytes;
}

// The map as the program finds it from its command tail.
map::MapLoadResult loadBundledMap(const std::string& commandTail) {
    const std::string path = map::findFileIgnoringCase(dataDir + "/" + map::mapFileName(commandTail));
    EXPECT_FALSE(path.empty()) << "no map for \"" << commandTail << "\"";
    if (path.empty()) return {};
    return map::parseMapFile(readBytes(path));
}

// The colour number of a map pixel (column 0..599, row 0..248 of the map
// rectangle), decoded from the planes of the image that holds the row.
int mapPixel(const map::MapPicture& picture, int column, int row) {
    const auto& image = row < 215 ? picture.upperImage.bytes : picture.lowerImage.bytes;
    const int imageRow = row < 215 ? row : row - 215;
    const std::size_t rowStart = 4 + static_cast<std::size_t>(imageRow) * 4 * 75;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::size_t at = rowStart + static_cast<std::size_t>(plane * 75 + column / 8);
        if (at < image.size() && (image[at] & (0x80 >> (column % 8)))) colour |= 1 << plane;
    }
    return colour;
}

// The view's mapping: left edge on map column 0, right on 599, top on row 0,
// bottom on 248, to the nearest pixel.
int columnOf(const map::MapFrame& f, double lon) {
    return static_cast<int>(std::lround((lon - f.leftLongitude) * 599 / (f.rightLongitude - f.leftLongitude)));
}
int rowOf(const map::MapFrame& f, double lat) {
    return static_cast<int>(std::lround((f.topLatitude - lat) * 248 / (f.topLatitude - f.bottomLatitude)));
}

struct MapCase {
    const char* commandTail;  // "" for the default map.esp
    float top, bottom, left, right;
    float lonPerPixel, latPerPixel;
};
const MapCase bundledMaps[] = {
    {"", 70, 10, -130, -60, 70.0f / 600, 0.2f},
    {"EAST", 55, 25, -100, -60, 40.0f / 600, 0.1f},
    {"WEST", 55, 25, -130, -90, 40.0f / 600, 0.1f},
    // Across the prime meridian; 42 / 249 = 0.169 rounds down to 0.1.
    {"EUROPE", 72, 30, -25, 45, 70.0f / 600, 0.1f},
    // South of the equator, ending at 180 degrees east; 45 / 249 = 0.181.
    {"AUSTRALIA", -5, -50, 105, 180, 75.0f / 600, 0.1f},
};

TEST(BundledMaps, LoadWithTheirFramesAndImageHeaders) {
    for (const auto& c : bundledMaps) {
        SCOPED_TRACE(c.commandTail);
        const auto map = loadBundledMap(c.commandTail);
        ASSERT_EQ(map.status, map::MapLoadStatus::Loaded);
        EXPECT_EQ(map.frame.topLatitude, c.top);
        EXPECT_EQ(map.frame.bottomLatitude, c.bottom);
        EXPECT_EQ(map.frame.leftLongitude, c.left);
        EXPECT_EQ(map.frame.rightLongitude, c.right);
        EXPECT_FLOAT_EQ(map.frame.lonPerPixel, c.lonPerPixel);
        EXPECT_FLOAT_EQ(map.frame.latPerPixel, c.latPerPixel);
        EXPECT_EQ(display::imageWidth(map.picture.upperImage.bytes), 600);
        EXPECT_EQ(display::imageHeight(map.picture.upperImage.bytes), 215);
        EXPECT_EQ(display::imageWidth(map.picture.lowerImage.bytes), 600);
        EXPECT_EQ(display::imageHeight(map.picture.lowerImage.bytes), 34);
    }
}

TEST(BundledMaps, KnownPlacesAreLandOrSea) {
    constexpr int sea = 0, land = 7;
    struct Place {
        const char* what;
        double lat, lon;
        int colour;
    };
    const Place places[] = {
        // Half degrees, clear of the grid lines and square marks.
        {"Atlantic east of Bermuda", 33.5, -62.5, sea},
        {"Atlantic off Cape Hatteras", 34.5, -71.5, sea},
        {"Kansas", 38.5, -98.5, land},
        {"Nebraska", 41.5, -99.5, land},
        {"Nevada", 39.5, -116.5, land},
        {"Pacific off California", 35.5, -124.5, sea},
        {"Hudson Bay", 59.5, -85.5, sea},
        {"Gulf of Mexico", 25.5, -89.5, sea},
        {"Quebec", 52.5, -72.5, land},
        {"Saskatchewan", 53.5, -105.5, land},
        // Lakes are water (Natural Earth's lakes over its land).
        {"Lake Michigan", 43.5, -87.0, sea},
        {"Lake Superior", 47.5, -87.5, sea},
        {"Michigan between the lakes", 43.5, -84.5, land},
        {"Great Slave Lake", 61.5, -114.5, sea},
        // Europe, on both sides of the prime meridian.
        {"London", 51.5, -0.5, land},
        {"Paris", 48.9, 2.3, land},
        {"North Sea", 55.5, 3.5, sea},
        {"Bay of Biscay", 45.5, -4.5, sea},
        {"Iceland", 64.5, -18.5, land},
        {"Black Sea", 43.5, 34.5, sea},
        {"Moscow", 55.5, 37.5, land},
        {"Lake Ladoga", 60.8, 31.5, sea},
        // Australia and the south-west Pacific, up to the antimeridian.
        {"Sydney", -33.8, 150.9, land},
        {"Tasman Sea", -37.5, 158.5, sea},
        {"Alice Springs", -23.7, 133.9, land},
        {"Gulf of Carpentaria", -14.5, 139.5, sea},
        {"South Island of New Zealand", -42.5, 172.5, land},
        {"Viti Levu, Fiji", -17.8, 178.0, land},
        {"South Pacific by the antimeridian", -30.5, 179.9, sea},
    };
    for (const auto& c : bundledMaps) {
        SCOPED_TRACE(c.commandTail);
        const auto map = loadBundledMap(c.commandTail);
        ASSERT_EQ(map.status, map::MapLoadStatus::Loaded);
        for (const auto& p : places) {
            const int column = columnOf(map.frame, p.lon), row = rowOf(map.frame, p.lat);
            if (column < 0 || column > 599 || row < 0 || row > 248) continue;  // not on this map
            SCOPED_TRACE(p.what);
            EXPECT_EQ(mapPixel(map.picture, column, row), p.colour);
        }
    }
}

// The world atlas's lakes, drawn by the program's rasteriser: Lake Victoria,
// Baikal and the Great Lakes are water with their islands and shores.
TEST(BundledAtlas, LakesAreWater) {
    map::Atlas atlas;
    std::string error;
    ASSERT_TRUE(map::readAtlasFile(dataDir + "/world.atlas", atlas, error)) << error;
    EXPECT_GT(atlas.lakes.size(), 200u);
    struct Place {
        const char* what;
        map::MapRect rect;
        double lat, lon;
        int colour;
    };
    const Place places[] = {
        {"Lake Victoria", {5, -5, 28, 40}, -1.3, 33.1, map::seaColour},
        {"Kampala", {5, -5, 28, 40}, 0.3, 32.6, map::landColour},
        {"Lake Baikal", {60, 45, 95, 125}, 53.5, 108.2, map::seaColour},
        {"Lake Huron (EN82 at 16 degrees)", {46, 38, -92, -76}, 44.5, -82.3, map::seaColour},
        {"Lake Erie", {46, 38, -92, -76}, 42.2, -81.5, map::seaColour},
        {"Lake Ontario", {46, 38, -92, -76}, 43.6, -77.9, map::seaColour},
        {"Ontario between Huron and Erie", {46, 38, -92, -76}, 43.5, -81.0, map::landColour},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        const map::Raster raster = map::renderMap(atlas, p.rect);
        EXPECT_EQ(raster.at(map::pixelColumn(p.rect, p.lon), map::pixelRow(p.rect, p.lat)), p.colour);
    }
    // From Michigan east into Lake Huron (44.5 N) the shore lies between, in
    // the coasts' colour.
    const map::MapRect rect{46, 38, -92, -76};
    const map::Raster huron = map::renderMap(atlas, rect);
    const int row = map::pixelRow(rect, 44.5);
    int shores = 0;
    for (int column = map::pixelColumn(rect, -84.5); column <= map::pixelColumn(rect, -82.3); ++column)
        shores += huron.at(column, row) == map::coastColour;
    EXPECT_GE(shores, 1);
}

TEST(BundledMaps, UseOnlyTheMapPalette) {
    // Sea 0, land 7, boundaries 8, grid 9: drawMap(and) keeps drawings over
    // land and drops them at sea only if the map holds no other colour.
    const std::set<int> palette = {0, 7, 8, 9};
    for (const auto& c : bundledMaps) {
        SCOPED_TRACE(c.commandTail);
        const auto map = loadBundledMap(c.commandTail);
        ASSERT_EQ(map.status, map::MapLoadStatus::Loaded);
        std::set<int> seen;
        for (int row = 0; row < 249; ++row)
            for (int column = 0; column < 600; ++column) seen.insert(mapPixel(map.picture, column, row));
        EXPECT_EQ(seen, palette);
    }
}

TEST(BundledMaps, NamesAreFoundIgnoringCase) {
    for (const char* tail : {"EAST", "WEST", "East", "EUROPE", "AUSTRALIA", "Australia"}) {
        SCOPED_TRACE(tail);
        const std::string found = map::findFileIgnoringCase(dataDir + "/" + map::mapFileName(tail));
        ASSERT_FALSE(found.empty());
        std::string lower = map::mapFileName(tail);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(found, dataDir + "/" + lower);
    }
}

// WMM2025 inclinations at 110 km, epoch 2026.0, from the independent
// implementation (npm magvar), as committed with the dip table's generator.
struct ModelDip {
    float latitude, westLongitude, dipDeg;
};
std::vector<ModelDip> independentDips() {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tools/dipgen/independent-inclinations.csv");
    EXPECT_TRUE(in) << "tools/dipgen/independent-inclinations.csv";
    std::vector<ModelDip> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line[0] == 'l') continue;
        std::istringstream fields(line);
        double lat = 0, lon = 0, alt = 0, epoch = 0, dip = 0;
        char comma = 0;
        fields >> lat >> comma >> lon >> comma >> alt >> comma >> epoch >> comma >> dip;
        if (alt == 110 && epoch == 2026.0 && lat >= 10 && lat <= 65 && -lon >= 55 && -lon <= 135)
            out.push_back({static_cast<float>(lat), static_cast<float>(-lon), static_cast<float>(dip)});
    }
    return out;
}

TEST(BundledDipTable, HoldsTheModelsDip) {
    const auto bytes = readBytes(dataDir + "/magdipv2.dat");
    EXPECT_EQ(bytes.size(), scatter::dipFileBytes);
    scatter::DipTable table;
    ASSERT_TRUE(scatter::parseDipTable(bytes, table));
    // 40 N, 100 W: element (45, 30), and dipAt there.
    constexpr float modelDip40N100W = 66.66f;  // magvar, 110 km, 2026.0
    EXPECT_NEAR(table.element(45, 30) / 300.0f, modelDip40N100W, 0.1f);
    EXPECT_NEAR(scatter::dipAt(table, 40, 100), modelDip40N100W, 0.1f);
    // Every grid point of the comparison table: the stored value is the model's
    // to within the independent table's rounding (0.005) and the file's (1/600).
    const auto dips = independentDips();
    ASSERT_GE(dips.size(), 100u);
    for (const auto& d : dips) {
        SCOPED_TRACE(testing::Message() << d.latitude << " N " << d.westLongitude << " W");
        const int j = static_cast<int>(d.westLongitude) - 55, i = static_cast<int>(d.latitude) - 10;
        EXPECT_NEAR(table.element(j, i) / 300.0f, d.dipDeg, 0.05f);
    }
}

TEST(BundledDipTable, InterpolatesBetweenTheModelsNodes) {
    scatter::DipTable table;
    ASSERT_TRUE(scatter::parseDipTable(readBytes(dataDir + "/magdipv2.dat"), table));
    // Between 40 and 45 N on 100 W the dip rises steadily; halfway through
    // a cell the interpolation lies between the cell's corners.
    float previous = scatter::dipAt(table, 40, 100);
    for (float lat = 40.25f; lat < 45; lat += 0.25f) {
        const float dip = scatter::dipAt(table, lat, 100.5f);
        EXPECT_GT(dip, previous - 0.3f) << lat;
        previous = dip;
    }
    EXPECT_NEAR(scatter::dipAt(table, 40.5f, 100.5f),
                (table.element(45, 30) + table.element(46, 30) + table.element(45, 31) + table.element(46, 31)) /
                    1200.0f,
                0.01f);
}

}  // namespace
