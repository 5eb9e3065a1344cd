// The world atlas file, the frames made from it (command line, zoom, pan),
// the rasteriser across 180 degrees, and the periodic world window that
// draws positions on such a map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Screen.h"
#include "map/Atlas.h"
#include "map/Frames.h"
#include "map/MapFrame.h"
#include "map/Rasterise.h"

namespace {

constexpr int u = map::unitsPerDegree;

map::Atlas smallAtlas() {
    map::Atlas atlas;
    atlas.region = {-180, -90, 180, 90};
    // An island from 178 E to 178 W, cut at 180 degrees as the atlas is.
    atlas.land = {{{178 * u, -10 * u}, {180 * u, -10 * u}, {180 * u, 10 * u}, {178 * u, 10 * u}},
                  {{-180 * u, -10 * u}, {-178 * u, -10 * u}, {-178 * u, 10 * u}, {-180 * u, 10 * u}}};
    // A lake on the eastern half.
    atlas.lakes = {{{-179 * u, -8 * u}, {-178 * u - 5000, -8 * u}, {-178 * u - 5000, -7 * u}}};
    atlas.borders = {{{179 * u, -5 * u}, {179 * u, 5 * u}}};
    atlas.subdivisions = {{{-179 * u, -5 * u}, {-179 * u, 5 * u}, {-179 * u - 1, 6 * u + 7}}};
    return atlas;
}

// The size of the atlas's encoding without lakes, borders and state lines.
std::size_t landOnlyBytes(const map::Atlas& atlas) {
    map::Atlas land;
    land.region = atlas.region;
    land.land = atlas.land;
    return map::encodeAtlas(land).size();
}

TEST(Atlas, EncodesAndDecodesEveryPoint) {
    const map::Atlas atlas = smallAtlas();
    map::Atlas back;
    std::string error;
    ASSERT_TRUE(map::decodeAtlas(map::encodeAtlas(atlas), back, error)) << error;
    EXPECT_EQ(back, atlas);
    // Read with each line's box.
    EXPECT_EQ(back.boxes.land, map::boxesOf(atlas.land));
    EXPECT_EQ(back.boxes.lakes, (std::vector<map::Box>{{-179 * u, -8 * u, -178 * u - 5000, -7 * u}}));
    EXPECT_EQ(back.boxes.borders, (std::vector<map::Box>{{179 * u, -5 * u, 179 * u, 5 * u}}));
    EXPECT_EQ(back.boxes.subdivisions, (std::vector<map::Box>{{-179 * u - 1, -5 * u, -179 * u, 6 * u + 7}}));
}

// The first form of the file, without the lakes section, is still read.
TEST(Atlas, ReadsTheFormWithoutLakes) {
    map::Atlas atlas = smallAtlas();
    atlas.lakes.clear();
    std::vector<std::uint8_t> bytes = map::encodeAtlas(atlas);
    // "QVATLAS2", the region, the land; then the lakes section's count, 0.
    const std::size_t lakesCount = landOnlyBytes(atlas) - 3;  // lakes, borders and state lines: a 0 each
    ASSERT_EQ(bytes[lakesCount], 0);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(lakesCount));
    bytes[7] = '1';
    map::Atlas back;
    std::string error;
    ASSERT_TRUE(map::decodeAtlas(bytes, back, error)) << error;
    EXPECT_EQ(back, atlas);
    // And the old form does not take a lakes section.
    std::vector<std::uint8_t> withLakes = map::encodeAtlas(smallAtlas());
    withLakes[7] = '1';
    EXPECT_FALSE(map::decodeAtlas(withLakes, back, error));
}

// An atlas holding more points or lines than any real one is refused with one
// line before its lines are made (a crafted one of millions of points took
// seconds for every frame, and millions of one-point lines hundreds of MB).
TEST(Atlas, RefusesMorePointsOrLinesThanAnAtlasMayHold) {
    map::Atlas most;
    most.region = {-180, -90, 180, 90};
    most.borders.assign(map::atlasMaxLines, map::Line{{0, 0}});
    most.borders[0].assign(map::atlasMaxPoints - map::atlasMaxLines + 1, map::Point{1, 1});
    map::Atlas back;
    std::string error;
    ASSERT_TRUE(map::decodeAtlas(map::encodeAtlas(most), back, error)) << error;

    map::Atlas points = most;
    points.borders[0].push_back({2, 2});
    map::Atlas lines = most;
    lines.subdivisions = {{{0, 0}}};
    map::Atlas linesInLakes = most;  // every section counts
    linesInLakes.borders.pop_back();
    linesInLakes.lakes = {{{0, 0}}, {{0, 0}}};
    struct Case {
        const char* what;
        const map::Atlas& atlas;
        const char* reason;
    };
    const Case cases[] = {
        {"one point more", points, "more points than the 500000 an atlas may hold"},
        {"one line more", lines, "more lines than the 50000 an atlas may hold"},
        {"one line more among the lakes", linesInLakes, "more lines than the 50000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(map::decodeAtlas(map::encodeAtlas(c.atlas), back, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// The boxes are the lines' own: a map drawn with the stored boxes is the map
// drawn with boxes worked out from the points.
TEST(Atlas, StoredBoxesDrawTheSameMap) {
    map::Atlas bare = smallAtlas();
    map::Atlas boxed = bare;
    map::boxAtlas(boxed);
    ASSERT_EQ(boxed.boxes.lakes.size(), 1u);
    ASSERT_TRUE(bare.boxes.land.empty());
    for (const map::MapRect& rect : {map::MapRect{20, -20, 170, 190}, map::MapRect{10, 5, -180, -170},
                                     map::MapRect{90, -90, -180, 180}}) {
        EXPECT_EQ(map::renderMap(bare, rect).pixels, map::renderMap(boxed, rect).pixels);
    }
}

TEST(Atlas, RefusesDamagedBytes) {
    const std::vector<std::uint8_t> good = map::encodeAtlas(smallAtlas());
    // Cut anywhere: refused, never read past the end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        map::Atlas atlas;
        std::string error;
        EXPECT_FALSE(map::decodeAtlas(std::span(good.data(), n), atlas, error));
        EXPECT_FALSE(error.empty());
    }
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<std::uint8_t> magic = good;
    magic[0] = 'X';
    // A land section claiming more lines than there are bytes.
    // The magic and the region of smallAtlas: 8 + 4 x 2 bytes.
    const std::size_t header = 16;
    std::vector<std::uint8_t> huge(good.begin(), good.begin() + header);
    for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) huge.push_back(b);
    // One point 200 degrees east.
    map::Atlas offGlobe = smallAtlas();
    offGlobe.borders[0][1].x = 200 * u;
    // A step of 2^62 units, which would overflow the sum of steps.
    std::vector<std::uint8_t> giant(good.begin(), good.begin() + header);
    for (std::uint8_t b : {0x01, 0x02}) giant.push_back(b);  // one land line of two points
    for (int k = 0; k < 8; ++k) giant.push_back(0xFF);
    giant.push_back(0x7F);  // zigzag 2^63 - 1: about -2^62
    giant.push_back(0x00);
    // Cut after the lakes section's count and its line's point count.
    const std::size_t lakesAt = landOnlyBytes(smallAtlas()) - 3;
    const std::vector<std::uint8_t> lakesCut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(lakesAt + 2));
    const Case cases[] = {
        {"a step past any globe", giant, "off the globe"},
        {"lakes cut short", lakesCut, "lakes section is cut short"},
        {"trailing byte", trailing, "after its last section"},
        {"wrong magic", magic, "not an atlas"},
        {"huge count", huge, "land section is cut short"},
        {"point off the globe", map::encodeAtlas(offGlobe), "off the globe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map::Atlas atlas;
        std::string error;
        EXPECT_FALSE(map::decodeAtlas(c.bytes, atlas, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Frames, ParseFrameTakesMapFormAndRefusesBadInput) {
    struct Case {
        const char* text;
        map::MapRect expected;  // when `error` is empty
        const char* error;      // a part of the message
    };
    const Case cases[] = {
        {"50,25,122,152", {50, 25, 122, 152}, ""},
        {"-10,-50,150,-160", {-10, -50, 150, 200}, ""},  // across 180: W > E
        {"90,-90,-180,180", {90, -90, -180, 180}, ""},
        {"45.5,30.2,-10.5,20", {46, 30, -11, 20}, ""},   // outward to whole degrees
        {"10,0,179.5,-179.5", {10, 0, 179, 181}, ""},
        {"10,0,180,-170", {10, 0, -180, -170}, ""},      // 180 E is 180 W
        {"10,0,-179.5,-179.6", {10, 0, -180, 180}, ""},  // just short of the globe: the globe
        {"10,0,180,-180", {}, "same"},
        {"50,25,122", {}, "four numbers"},
        {"50,25,122,152,3", {}, "four numbers"},
        {"50,x,122,152", {}, "not a number"},
        {"50, 25,122,152", {}, "not a number"},
        {"25,50,122,152", {}, "north edge"},
        {"91,50,122,152", {}, "-90..90"},
        {"50,-91,122,152", {}, "-90..90"},
        {"50,25,-181,152", {}, "-180..180"},
        {"50,25,10,10", {}, "same"},
        {"nan,25,10,20", {}, "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        map::MapRect rect{1, 2, 3, 4};
        const std::string error = map::parseFrame(c.text, rect);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(rect, c.expected);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(rect, (map::MapRect{1, 2, 3, 4})) << "left as it was";
        }
    }
}

// A refused value is said in one line: a line break or another control
// byte typed into the value is shown escaped, never sent as it is.
TEST(Frames, ARefusalShowsTheValueInOneLine) {
    map::MapRect rect{1, 2, 3, 4};
    double span = 40;
    const std::string refusals[] = {
        map::parseFrame("60,3\n0,20,40", rect),
        map::parseFrame("60\n30,20,40", rect),
        map::parseSpan("4\n0", span),
        map::frameAroundGrid("FN\n31", 40, rect),
    };
    for (const std::string& refusal : refusals) {
        SCOPED_TRACE(refusal);
        EXPECT_FALSE(refusal.empty());
        EXPECT_EQ(refusal.find_first_of("\n\r"), std::string::npos);
        EXPECT_NE(refusal.find("\\x0"), std::string::npos) << "the line break shown escaped";
    }
}

TEST(Frames, AroundAGridSquare) {
    struct Case {
        const char* grid;
        double span;
        map::MapRect expected;
        bool ok;
    };
    const Case cases[] = {
        {"PM95", 40, {46, 26, 119, 159}, true},   // 139 E, 35.5 N
        {"pm95", 10, {38, 33, 134, 144}, true},
        {"FN31pr", 2, {42, 41, -74, -72}, true},  // 72.7 W, 41.7 N
        {"RR", 40, {90, 70, 150, 190}, true},     // at the pole the frame stops at 90
        {"AA00", 360, {90, -90, -180, 180}, true},  // the whole world
        {"ZZ99", 40, {}, false},
        {"FN3", 40, {}, false},
        {"FN31ZZ", 40, {}, false},
        {"FN31", 1, {}, false},
        {"FN31", 361, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid << " " << c.span);
        map::MapRect rect;
        const std::string error = map::frameAroundGrid(c.grid, c.span, rect);
        EXPECT_EQ(error.empty(), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(rect, c.expected);
        }
    }
}

TEST(Frames, ZoomAndPanStayOnTheGlobe) {
    struct Case {
        const char* what;
        map::MapRect start;
        char action;  // + - n s e w
        map::MapRect expected;
        bool moved;
    };
    const Case cases[] = {
        {"in about the middle", {50, 25, 122, 152}, '+', {44, 31, 130, 145}, true},
        {"out about the middle", {44, 31, 130, 145}, '-', {51, 25, 123, 153}, true},
        {"out to the world", {90, -90, -180, 140}, '-', {90, -90, -180, 180}, true},
        {"out at the world", {90, -90, -180, 180}, '-', {90, -90, -180, 180}, false},
        {"in at one square", {42, 41, -72, -70}, '+', {42, 41, -72, -70}, false},
        {"north to the pole", {88, 60, 0, 40}, 'n', {90, 62, 0, 40}, true},
        {"north at the pole", {90, 60, 0, 40}, 'n', {90, 60, 0, 40}, false},
        {"south at the pole", {-60, -90, 0, 40}, 's', {-60, -90, 0, 40}, false},
        {"east across 180", {10, -30, 150, 178}, 'e', {10, -30, 157, 185}, true},
        {"east beyond 180", {10, -30, 175, 215}, 'e', {10, -30, -175, -135}, true},
        {"west across 180", {10, -30, -175, -135}, 'w', {10, -30, 175, 215}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map::MapRect rect = c.start;
        const double lat = (c.start.top + c.start.bottom) / 2.0, lon = (c.start.left + c.start.right) / 2.0;
        bool moved = false;
        switch (c.action) {
            case '+': moved = map::zoomFrame(rect, lat, lon, true); break;
            case '-': moved = map::zoomFrame(rect, lat, lon, false); break;
            case 'n': moved = map::panFrame(rect, 0, -1); break;
            case 's': moved = map::panFrame(rect, 0, 1); break;
            case 'e': moved = map::panFrame(rect, 1, 0); break;
            case 'w': moved = map::panFrame(rect, -1, 0); break;
        }
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(rect, c.expected);
        EXPECT_GE(rect.left, -180);
        EXPECT_LT(rect.left, 180);
        EXPECT_LE(rect.top, 90);
        EXPECT_GE(rect.bottom, -90);
    }
}

TEST(Frames, ReadOutEastOf180GoesOnFromMinus180) {
    const map::MapFrame frame = map::frameOfRect({10, -30, 160, 220});
    // Column 300: 160 + 300 / 600 * 60 = 190 E on the map, 170 W.
    const map::PixelPosition p = map::pixelToGeo(20 + 300, 100, frame);
    EXPECT_FLOAT_EQ(p.point.longitude, -170.0f);
    EXPECT_EQ(p.gridSquare.substr(0, 2), "AI");  // 3.8 S
    EXPECT_EQ(map::pixelToGeo(20, 100, frame).point.longitude, 160.0f);
    EXPECT_DOUBLE_EQ(map::wrapLongitude(180), 180);
    EXPECT_DOUBLE_EQ(map::wrapLongitude(181), -179);
    EXPECT_DOUBLE_EQ(map::wrapLongitude(-181), 179);
}

// An island cut at 180 degrees is one block of land across the seam: no
// coast and no gap where the two halves meet (180 itself is a field line).
TEST(Rasteriser, LandAcross180HasNoSeam) {
    const map::Atlas atlas = smallAtlas();
    const map::MapRect rect{20, -20, 170, 190};  // 600 columns for 20 degrees
    const map::Raster raster = map::renderMap(atlas, rect);
    const int row = map::pixelRow(rect, 7.5);
    const int from = map::pixelColumn(rect, 178) + 1, to = map::pixelColumn(rect, 182) - 1;
    const int seam = map::pixelColumn(rect, 180);
    for (int column = from; column <= to; ++column) {
        if (column == seam) continue;
        SCOPED_TRACE(column);
        EXPECT_EQ(raster.at(column, row), map::landColour);
    }
    // The coast at 178 E and 178 W (182 on the map) is drawn; the border at 179 E too.
    EXPECT_EQ(raster.at(map::pixelColumn(rect, 178), row), map::coastColour);
    EXPECT_EQ(raster.at(map::pixelColumn(rect, 182), row), map::coastColour);
    EXPECT_EQ(raster.at(map::pixelColumn(rect, 179), map::pixelRow(rect, 2.5)), map::borderColour);
    // Sea on both sides.
    EXPECT_EQ(raster.at(map::pixelColumn(rect, 176), row), map::seaColour);
    EXPECT_EQ(raster.at(map::pixelColumn(rect, 184), row), map::seaColour);
}

// Field letters begin again at A east of 180 degrees.
TEST(Rasteriser, FieldLabelsWrapAt180) {
    map::Atlas empty;
    empty.region = {-180, -90, 180, 90};
    const map::MapRect rect{10, -30, 140, 220};
    const map::Raster raster = map::renderMap(empty, rect);
    // "AH" begins 3 pixels inside the field 180..200 E, 10 S..0 (top-left corner at 0 N).
    const int column = map::pixelColumn(rect, 180) + 3, row = map::pixelRow(rect, 0) + 3;
    // The glyph of A: its top row is the middle pixel only.
    EXPECT_EQ(raster.at(column, row), map::seaColour);
    EXPECT_EQ(raster.at(column + 1, row), map::gridColour);
    EXPECT_EQ(raster.at(column + 2, row), map::seaColour);
}

// On a periodic window a position is drawn at its copy on the map, and a
// line across the seam stays short instead of crossing the whole map.
TEST(PeriodicWindow, PointsAndLinesAcross180) {
    display::Screen screen;
    display::setGraphicsMode(screen);
    display::setViewport(screen, 20, 14, 619, 262);
    display::setWorldWindow(screen, 170, 20, 190, -20);
    display::setWorldPeriod(screen, 360);
    display::drawPixel(screen, -175, 0, 12);  // 185 on the map
    int lit = 0, litColumn = -1;
    for (int x = 0; x < display::screenWidthPx; ++x)
        for (int y = 0; y < display::screenHeightPx; ++y)
            if (screen.pixel(x, y) == 12) ++lit, litColumn = x;
    EXPECT_EQ(lit, 1);
    EXPECT_NEAR(litColumn, 20 + 15 * 599 / 20.0, 1.5);
    display::drawLine(screen, 179, 5, -179, 5, 14);
    int lineColumns = 0;
    for (int x = 0; x < display::screenWidthPx; ++x)
        for (int y = 0; y < display::screenHeightPx; ++y) lineColumns += screen.pixel(x, y) == 14;
    EXPECT_GT(lineColumns, 50);
    EXPECT_LT(lineColumns, 70);  // 2 degrees: 60 columns
    // Without a period nothing of a position 360 degrees away is drawn.
    display::Screen plain;
    display::setGraphicsMode(plain);
    display::setViewport(plain, 20, 14, 619, 262);
    display::setWorldWindow(plain, 170, 20, 190, -20);
    display::drawPixel(plain, -175, 0, 12);
    int plainLit = 0;
    for (std::uint8_t p : plain.pixels) plainLit += p == 12;
    EXPECT_EQ(plainLit, 0);
}

}  // namespace
