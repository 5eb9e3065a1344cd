/*
 * Tests the map file encoder and decoder and the manifest reader. A map file is a sequence of
 * three-byte records: a tag byte, then a little-endian 16-bit value. The first record's tag is
 * '9'. Records 0 to 3 carry the frame's top, bottom, left and right, records 4 and 5 give the run
 * counts n1 and n2 of the two images, and the runs follow. Each image starts with its width and
 * height words and holds four 75-byte bit planes per 600-pixel row, stored as runs of equal words.
 * The manifest names a region and the file and frame of each map inside it.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "mapgen/MapFile.h"
#include "mapgen/Manifest.h"

namespace {

using mapgen::MapRect;
using mapgen::Raster;

// Reads a record's value bytes low byte first and casts them through int16, so frames west or
// south of zero come back negative.
int recordValue(const std::vector<std::uint8_t>& f, std::size_t record) {
    return static_cast<std::int16_t>(f[3 * record + 1] | (f[3 * record + 2] << 8));
}

// The colour changes every 7 columns and every 3 rows and cycles through all 16 values, so runs
// stay short and every plane has set bits.
Raster patterned() {
    Raster r;
    for (int row = 0; row < mapgen::mapHeight; ++row)
        for (int c = 0; c < mapgen::mapWidth; ++c) r.set(c, row, static_cast<std::uint8_t>((c / 7 + row / 3) % 16));
    return r;
}

TEST(MapFile, HeaderRecordsCarryTheFrameAndTheRunCounts) {
    const MapRect rect{70, 10, -130, -60};
    const auto f = mapgen::encodeMapFile(rect, patterned());
    ASSERT_GE(f.size(), 18u);
    EXPECT_EQ(f[0], '9');
    const int expected[4] = {70, 10, -130, -60};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(recordValue(f, k), expected[k]) << k;
    for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(f[3 * k], mapgen::headerTag) << k;
    const int n1 = recordValue(f, 4), n2 = recordValue(f, 5);
    // The file holds exactly the six header records and the n1 + n2 runs, with nothing after them.
    EXPECT_EQ(f.size(), 3u * (6u + static_cast<std::size_t>(n1) + static_cast<std::size_t>(n2)));
    // The first two words of each image: 600 wide, 215 and 34 high.
    EXPECT_EQ(recordValue(f, 6), 600);
    EXPECT_EQ(recordValue(f, 7), 215);
    EXPECT_EQ(recordValue(f, 6 + static_cast<std::size_t>(n1)), 600);
    EXPECT_EQ(recordValue(f, 7 + static_cast<std::size_t>(n1)), 34);
    // The runs fill exactly 32252 and 5102 words.
    std::size_t upper = 0, lower = 0;
    for (int k = 0; k < n1; ++k) upper += f[3 * (6 + static_cast<std::size_t>(k))];
    for (int k = 0; k < n2; ++k) lower += f[3 * (6 + static_cast<std::size_t>(n1 + k))];
    EXPECT_EQ(upper, 32252u);
    EXPECT_EQ(lower, 5102u);
}

TEST(MapFile, LongRunsSplitAtTheLargestCount) {
    Raster land;
    std::fill(land.pixels.begin(), land.pixels.end(), std::uint8_t{7});
    const auto f = mapgen::encodeMapFile({55, 25, -100, -60}, land);
    const int n1 = recordValue(f, 4);
    // Colour 7 sets planes 0 to 2: a row is 75 x 3 bytes of 0xFF, then 75 of 0.
    for (int k = 0; k < n1; ++k) {
        const std::size_t at = 3 * (6 + static_cast<std::size_t>(k));
        EXPECT_GE(f[at], 1);
        EXPECT_LE(f[at], 255);
    }
    Raster sea;
    const auto g = mapgen::encodeMapFile({55, 25, -100, -60}, sea);
    // Header words, then 32250 zero words in runs of 255 (126 runs, the last 120 long).
    EXPECT_EQ(recordValue(g, 4), 2 + 127);
    EXPECT_EQ(g[3 * 8], 255);
    EXPECT_EQ(g[3 * (8 + 126)], 32250 - 126 * 255);
}

TEST(MapFile, PlanesHoldTheColourBitsLeftmostPixelInTheTopBit) {
    Raster r;
    r.set(0, 0, 5);   // planes 0 and 2
    r.set(9, 0, 8);   // plane 3, byte 1, bit 6
    r.set(599, 1, 1); // plane 0 of row 1, last byte, bit 0
    // The arguments 0 and 2 give two rows starting at row 0: a 4-byte size, then planes 0 to 3 of
    // each row at 75 bytes apiece. Pixel 9 falls in byte 1 of its plane (pixels 8 to 15) at bit 7
    // - 1 = 6, and pixel 599 of row 1 falls in byte 4 + 300 + 74 at bit 0.
    const auto image = mapgen::planarImage(r, 0, 2);
    ASSERT_EQ(image.size(), 4u + 2 * 300);
    EXPECT_EQ(image[0] | (image[1] << 8), 600);
    EXPECT_EQ(image[2] | (image[3] << 8), 2);
    EXPECT_EQ(image[4 + 0], 0x80);        // plane 0
    EXPECT_EQ(image[4 + 75], 0x00);       // plane 1
    EXPECT_EQ(image[4 + 150], 0x80);      // plane 2
    EXPECT_EQ(image[4 + 225 + 1], 0x40);  // plane 3
    EXPECT_EQ(image[4 + 300 + 74], 0x01);
}

TEST(MapFile, DecodesWhatItEncodes) {
    const MapRect rect{55, 25, -100, -60};
    const Raster r = patterned();
    MapRect back;
    Raster decoded;
    std::string error;
    ASSERT_TRUE(mapgen::decodeMapFile(mapgen::encodeMapFile(rect, r), back, decoded, error)) << error;
    EXPECT_EQ(back, rect);
    EXPECT_EQ(decoded.pixels, r.pixels);
}

TEST(MapFile, FramesSouthWestAndAtTheAntimeridianKeepTheirSigns) {
    struct Case {
        const char* what;
        MapRect rect;
        std::uint8_t topLow, topHigh;  // the top latitude's bytes, little-endian two's complement
    };
    // Negative edges are stored in two's complement: -5 is 0xFFFB, written 0xFB 0xFF, and -10 is
    // 0xFFF6. Edges of 180 and -180 also come back unchanged.
    const Case cases[] = {
        {"across the prime meridian", {72, 30, -25, 45}, 72, 0x00},
        {"south of the equator, ending at 180 E", {-5, -50, 105, 180}, 0xFB, 0xFF},
        {"beginning at 180 W", {-10, -60, -180, -100}, 0xF6, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = mapgen::encodeMapFile(c.rect, patterned());
        EXPECT_EQ(f[1], c.topLow);
        EXPECT_EQ(f[2], c.topHigh);
        const int edges[4] = {c.rect.top, c.rect.bottom, c.rect.left, c.rect.right};
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(recordValue(f, k), edges[k]) << k;
        MapRect back;
        Raster decoded;
        std::string error;
        ASSERT_TRUE(mapgen::decodeMapFile(f, back, decoded, error)) << error;
        EXPECT_EQ(back, c.rect);
    }
}

TEST(MapFile, DecodingRefusesDamagedFiles) {
    const auto good = mapgen::encodeMapFile({70, 10, -130, -60}, patterned());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto wrongTag = good;
    wrongTag[0] = '8';
    auto cut = good;
    // Drops the last run record.
    cut.resize(cut.size() - 3);
    auto overflow = good;
    // Record 10 is a run in the upper image, and raising its count to 255 makes that image longer
    // than its size allows.
    overflow[3 * 10] = 255;  // one run longer than it was
    const Case cases[] = {{"wrong tag", wrongTag}, {"cut short", cut}, {"a run too many words", overflow},
                          {"empty", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapRect rect;
        Raster raster;
        std::string error;
        EXPECT_FALSE(mapgen::decodeMapFile(c.bytes, rect, raster, error));
        EXPECT_FALSE(error.empty());
    }
}

// Lines starting with '#' and blank lines are skipped. Each map line gives a file name, then top,
// bottom, left and right in whole degrees.
TEST(Manifest, ReadsTheRegionAndTheMaps) {
    mapgen::Manifest m;
    std::string error;
    ASSERT_TRUE(mapgen::parseManifest("# maps\nregion -135 5 -55 75\n\nmap map.esp 70 10 -130 -60\n"
                                      "map east.esp 55 25 -100 -60\n",
                                      m, error))
        << error;
    EXPECT_EQ(m.region, (mapgen::Region{-135, 5, -55, 75}));
    ASSERT_EQ(m.maps.size(), 2u);
    EXPECT_EQ(m.maps[1].fileName, "east.esp");
    EXPECT_EQ(m.maps[1].rect, (MapRect{55, 25, -100, -60}));
}

// A manifest is refused unless the region comes first and is well ordered. Each map also needs a
// plain file name, four whole-degree values, a top above its bottom and a frame inside the region,
// and a region with no maps is refused too.
TEST(Manifest, RefusesBadLines) {
    const std::string region = "region -135 5 -55 75\n";
    const std::string cases[] = {
        "map map.esp 70 10 -130 -60\n",                   // no region first
        region + "map map.esp 70 10 -140 -60\n",          // outside the region
        region + "map map.esp 70 10 -130 -60.5\n",        // not whole degrees
        region + "map ../map.esp 70 10 -130 -60\n",       // not a plain name
        region + "map map.esp 10 70 -130 -60\n",          // top below bottom
        region + "map map.esp 70 10 -130\n",              // a value missing
        region,                                           // no map
        "region -55 5 -135 75\nmap map.esp 70 10 -130 -60\n",  // west east of east
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        mapgen::Manifest m;
        std::string error;
        EXPECT_FALSE(mapgen::parseManifest(text, m, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
