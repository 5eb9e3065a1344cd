#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>

#include "mapgen/Render.h"

namespace {

using mapgen::MapRect;
using mapgen::PixelPoint;
using mapgen::Raster;

const MapRect northAmerica{70, 10, -130, -60};

TEST(Projection, PutsTheEdgesOnTheMapsOuterPixels) {
    struct Case {
        MapRect rect;
        double lon, lat;
        int column, row;
    };
    const Case cases[] = {
        {northAmerica, -130, 70, 0, 0},
        {northAmerica, -60, 10, 599, 248},
        {northAmerica, -95, 40, 300, 124},      // 299.5 rounds to even, 124 exactly
        {northAmerica, -100, 20, 257, 207},     // 256.71, 206.67
        {{55, 25, -100, -60}, -80, 40, 300, 124},
        {{55, 25, -100, -60}, -99.97, 54.95, 0, 0},  // within half a pixel of the corner
        {northAmerica, -140, 80, -86, -41},     // off the map: still linear
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon << ", " << c.lat);
        EXPECT_EQ(mapgen::pixelColumn(c.rect, c.lon), c.column);
        EXPECT_EQ(mapgen::pixelRow(c.rect, c.lat), c.row);
    }
}

TEST(Projection, RefusesRectanglesTheMapCannotShow) {
    struct Case {
        const char* what;
        MapRect rect;
    };
    const Case cases[] = {
        {"top above 90", {91, 10, -130, -60}},    {"bottom below -90", {70, -91, -130, -60}},
        {"top equal to bottom", {40, 40, -130, -60}}, {"top below bottom", {10, 70, -130, -60}},
        {"left equal to right", {70, 10, -60, -60}},  {"left right of right", {70, 10, -60, -130}},
        {"left beyond -180", {70, 10, -181, -60}},    {"right beyond 180", {70, 10, 170, 190}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(mapgen::checkMapRect(c.rect).empty());
    }
    EXPECT_TRUE(mapgen::checkMapRect(northAmerica).empty());
    EXPECT_TRUE(mapgen::checkMapRect({90, -90, -180, 180}).empty());
}

std::size_t count(const Raster& r, std::uint8_t colour) {
    return static_cast<std::size_t>(std::count(r.pixels.begin(), r.pixels.end(), colour));
}

std::vector<PixelPoint> box(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

TEST(Fill, SetsThePixelsWhoseCentresLieInside) {
    Raster r;
    mapgen::fillEvenOdd(r, {box(9.5, 9.5, 19.5, 19.5)}, 7);
    EXPECT_EQ(count(r, 7), 100u);
    EXPECT_EQ(r.at(10, 10), 7);
    EXPECT_EQ(r.at(19, 19), 7);
    EXPECT_EQ(r.at(9, 10), 0);
    EXPECT_EQ(r.at(20, 19), 0);
}

TEST(Fill, LeavesHolesOpenByTheEvenOddRule) {
    Raster r;
    mapgen::fillEvenOdd(r, {box(9.5, 9.5, 19.5, 19.5), box(12.5, 12.5, 16.5, 16.5)}, 7);
    EXPECT_EQ(count(r, 7), 100u - 16u);
    EXPECT_EQ(r.at(14, 14), 0);
    EXPECT_EQ(r.at(12, 14), 7);
}

TEST(Fill, ClipsPolygonsAtTheMapsEdges) {
    Raster r;
    mapgen::fillEvenOdd(r, {box(-50, -50, 5.5, 5.5)}, 7);
    EXPECT_EQ(count(r, 7), 36u);
    Raster whole;
    mapgen::fillEvenOdd(whole, {box(-1e9, -1e9, 1e9, 1e9)}, 7);
    EXPECT_EQ(count(whole, 7), whole.pixels.size());
    Raster none;
    mapgen::fillEvenOdd(none, {box(700, 10, 800, 20), box(10, 300, 20, 400), {}}, 7);
    EXPECT_EQ(count(none, 7), 0u);
}

TEST(Lines, SolidAndDottedLinesThroughPixelCentres) {
    Raster r;
    mapgen::drawPolyline(r, {{10, 5}, {19, 5}}, 8, mapgen::LineStyle::Solid);
    EXPECT_EQ(count(r, 8), 10u);
    Raster dotted;
    mapgen::drawPolyline(dotted, {{10, 5}, {19, 5}, {19, 14}}, 8, mapgen::LineStyle::Dotted);
    // 19 distinct pixels along the polyline, every other one set, the corner counted once.
    EXPECT_EQ(count(dotted, 8), 10u);
    EXPECT_EQ(dotted.at(10, 5), 8);
    EXPECT_EQ(dotted.at(11, 5), 0);
    Raster far;
    mapgen::drawPolyline(far, {{-1e7, -1e7}, {1e7, 1e7}}, 8, mapgen::LineStyle::Solid);
    EXPECT_EQ(far.at(0, 0), 8);
    EXPECT_EQ(far.at(248, 248), 8);
    EXPECT_EQ(count(far, 8), 249u);
}

TEST(Render, LandSeaLinesAndGridInTheirColours) {
    // A block of land from 100 W to 90 W, 30 N to 45 N, with a border at 95 W.
    mapgen::MapGeometry g;
    g.region = {-135, 5, -55, 75};
    g.land = {{{-1000000, 300000}, {-900000, 300000}, {-900000, 450000}, {-1000000, 450000}}};
    g.borders = {{{-950000, 300000}, {-950000, 450000}}};
    const Raster r = mapgen::renderMap(g, northAmerica);
    auto at = [&](double lon, double lat) {
        return r.at(mapgen::pixelColumn(northAmerica, lon), mapgen::pixelRow(northAmerica, lat));
    };
    EXPECT_EQ(at(-97, 35), mapgen::landColour);
    EXPECT_EQ(at(-110, 35), mapgen::seaColour);
    EXPECT_EQ(at(-95, 35), mapgen::borderColour);
    EXPECT_EQ(at(-90, 42), mapgen::coastColour);
    EXPECT_EQ(at(-100, 25), mapgen::gridColour);  // field line at 100 W
    EXPECT_EQ(at(-110, 30), mapgen::gridColour);  // field line at 30 N
    EXPECT_EQ(at(-65, 40), mapgen::gridColour);   // at sea too
    EXPECT_EQ(at(-110, 33), mapgen::seaColour);   // no square lines at this scale
    // Field lines only inside the map: none along its edges.
    EXPECT_EQ(r.at(300, 0), mapgen::seaColour);
    EXPECT_EQ(r.at(599, 100), mapgen::seaColour);
    // The palette that drawMap(and) relies on.
    EXPECT_EQ(mapgen::landColour, 7);
    EXPECT_EQ(mapgen::seaColour, 0);
    for (int c = 0; c <= 6; ++c) EXPECT_EQ(c & mapgen::landColour, c);
}

TEST(Render, LakesAreWaterWithShoresAndTheirIslandsStayLand) {
    // Land from 100 W to 80 W, 30 N to 50 N; a lake from 95 W to 85 W, 35 N to
    // 45 N with an island from 92 W to 88 W, 38 N to 42 N; a border across it.
    mapgen::MapGeometry g;
    g.region = {-135, 5, -55, 75};
    g.land = {{{-1000000, 300000}, {-800000, 300000}, {-800000, 500000}, {-1000000, 500000}}};
    g.lakes = {{{-950000, 350000}, {-850000, 350000}, {-850000, 450000}, {-950000, 450000}},
               {{-920000, 380000}, {-880000, 380000}, {-880000, 420000}, {-920000, 420000}}};
    g.borders = {{{-1000000, 365000}, {-800000, 365000}}};
    const Raster r = mapgen::renderMap(g, northAmerica);
    auto at = [&](double lon, double lat) {
        return r.at(mapgen::pixelColumn(northAmerica, lon), mapgen::pixelRow(northAmerica, lat));
    };
    EXPECT_EQ(at(-97, 41.5), mapgen::landColour);  // west of the lake
    EXPECT_EQ(at(-93.5, 41.5), mapgen::seaColour);  // the lake
    EXPECT_EQ(at(-86, 44), mapgen::seaColour);
    EXPECT_EQ(at(-90.5, 40.5), mapgen::landColour);  // its island
    EXPECT_EQ(at(-95, 41.5), mapgen::coastColour);  // the lake's west shore
    EXPECT_EQ(at(-88, 41), mapgen::coastColour);  // the island's east shore
    EXPECT_EQ(at(-93, 36.5), mapgen::borderColour);  // the border goes on over the water
    EXPECT_EQ(mapgen::seaColour & 5, 0) << "drawMap(and) drops drawings over lakes as at sea";
}

// The fill takes the rings that reach the map and flips a parity per row
// instead of sorting the crossings: the same pixels as fillEvenOdd over every
// ring, here for overlapping, crossing and partly off-map rings.
TEST(Render, TheFillIsFillEvenOdds) {
    mapgen::MapGeometry g;
    g.region = {-180, -90, 180, 90};
    std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int ring = 0; ring < 40; ++ring) {
        mapgen::Line line;
        const int cx = next(3000000) - 1500000, cy = next(1400000) - 700000, n = 3 + next(12);
        for (int k = 0; k < n; ++k) line.push_back({cx + next(400000) - 200000, cy + next(300000) - 150000});
        g.land.push_back(line);
    }
    g.region = {-180, -90, 180, 90};
    const MapRect rects[] = {{90, -90, -180, 180}, {30, -20, -60, 20}, {70, 10, -130, -60}};
    for (const MapRect& rect : rects) {
        const Raster drawn = mapgen::renderMap(g, rect);
        std::vector<std::vector<PixelPoint>> rings;
        const mapgen::Projection projection{rect};
        for (const mapgen::Line& line : g.land) {
            rings.emplace_back();
            for (const mapgen::Point& p : line) rings.back().push_back(projection(p));
        }
        Raster filled;
        mapgen::fillEvenOdd(filled, rings, mapgen::landColour);
        int compared = 0;
        for (std::size_t k = 0; k < drawn.pixels.size(); ++k) {
            const std::uint8_t colour = drawn.pixels[k];
            if (colour != mapgen::landColour && colour != mapgen::seaColour) continue;  // coasts, grid
            ASSERT_EQ(colour, filled.pixels[k]) << "pixel " << k;
            ++compared;
        }
        EXPECT_GT(compared, 100000);
    }
}

TEST(Render, SquaresAppearOnlyAtLargerScales) {
    mapgen::MapGeometry empty;
    empty.region = {-135, 5, -55, 75};
    const MapRect east{55, 25, -100, -60};
    const Raster marks = mapgen::renderMap(empty, east);
    // A mark at the corner 98 W, 51 N of square EO08/EN..., a plus of five pixels.
    const int c = mapgen::pixelColumn(east, -98), row = mapgen::pixelRow(east, 51);
    EXPECT_EQ(marks.at(c, row), mapgen::gridColour);
    EXPECT_EQ(marks.at(c + 1, row), mapgen::gridColour);
    EXPECT_EQ(marks.at(c + 2, row), mapgen::seaColour);
    const MapRect close{42, 38, -76, -70};  // squares 200 px wide, 62 px high: dotted lines
    const Raster lines = mapgen::renderMap(empty, close);
    const int column = mapgen::pixelColumn(close, -74);
    int set = 0;
    for (int r = 0; r < mapgen::mapHeight; ++r) set += lines.at(column, r) == mapgen::gridColour;
    EXPECT_NEAR(set, mapgen::mapHeight / 2, 3);
    // The main map has no square marks at all.
    const Raster none = mapgen::renderMap(empty, northAmerica);
    EXPECT_EQ(none.at(mapgen::pixelColumn(northAmerica, -98), mapgen::pixelRow(northAmerica, 51)), mapgen::seaColour);
}

TEST(Render, LabelsTheFields) {
    mapgen::MapGeometry empty;
    empty.region = {-135, 5, -55, 75};
    const Raster r = mapgen::renderMap(empty, northAmerica);
    // "EN" (100 W to 80 W, 40 N to 50 N) in the field's top-left corner:
    // the E's left column, three pixels right of and below the field lines.
    const int c = mapgen::pixelColumn(northAmerica, -100) + 3, row = mapgen::pixelRow(northAmerica, 50) + 3;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.at(c, row + k), mapgen::gridColour) << k;
    EXPECT_EQ(r.at(c + 1, row + 1), mapgen::seaColour);  // inside the E
}

TEST(Render, AnyRectangleDoesNotCrash) {
    mapgen::MapGeometry g;
    g.region = {-180, -90, 180, 90};
    g.land = {{{-1800000, -900000}, {1800000, -900000}, {1800000, 900000}}};
    g.borders = {{{-1800000, 0}, {1800000, 0}}};
    const MapRect rects[] = {{90, -90, -180, 180}, {1, 0, 0, 1}, {-89, -90, 179, 180}, {90, 89, -180, -179}};
    for (const auto& rect : rects) {
        SCOPED_TRACE(testing::Message() << rect.top << " " << rect.bottom << " " << rect.left << " " << rect.right);
        const Raster r = mapgen::renderMap(g, rect);
        // Only the map's own colours, whatever the rectangle.
        for (const std::uint8_t colour : r.pixels) {
            ASSERT_TRUE(colour == mapgen::seaColour || colour == mapgen::landColour || colour == mapgen::coastColour ||
                        colour == mapgen::gridColour)
                << int(colour);
        }
    }
    // The whole globe: the land triangle below the diagonal from (180 W, 90 S)
    // to (180 E, 90 N), the sea above it.
    const Raster globe = mapgen::renderMap(g, {90, -90, -180, 180});
    EXPECT_EQ(globe.at(mapgen::pixelColumn({90, -90, -180, 180}, 168.5), mapgen::pixelRow({90, -90, -180, 180}, -76.5)),
              mapgen::landColour);
    EXPECT_EQ(globe.at(mapgen::pixelColumn({90, -90, -180, 180}, -168.5), mapgen::pixelRow({90, -90, -180, 180}, 76.5)),
              mapgen::seaColour);
}

}  // namespace
