/*
 * Tests the mapgen geometry path from TopoJSON-style input to the stored geometry text. clipRing
 * and clipPolyline cut paths given in degrees against a rectangle. extractGeometry takes a land
 * topology, an optional lakes topology, a countries topology and a region, and fills a MapGeometry
 * whose points are whole units of 1/10000 degree. formatGeometry and parseGeometry write and read
 * that structure as versioned text. Regions are given as west, south, east, north.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "mapgen/Geometry.h"

namespace {

using mapgen::LonLat;
using mapgen::Path;
using mapgen::Point;

// Clipping the square -10..10 to the rectangle 0..20 keeps the quarter 0..10 on both axes: four
// corners, two of them new points on the cut. A rectangle wholly outside the square gives an empty
// ring.
TEST(Clipping, CutsARingAlongTheRectangle) {
    const Path square{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    const Path clipped = mapgen::clipRing(square, 0, 0, 20, 20);
    // The quarter inside, its cut edges exactly on x = 0 and y = 0.
    ASSERT_EQ(clipped.size(), 4u);
    for (const LonLat& p : clipped) {
        EXPECT_TRUE(p.lon == 0 || p.lon == 10) << p.lon;
        EXPECT_TRUE(p.lat == 0 || p.lat == 10) << p.lat;
    }
    EXPECT_TRUE(mapgen::clipRing(square, 20, 20, 30, 30).empty());
}

// The line enters at x = 0, leaves at x = 10 and comes back across y = 10, so it splits into two
// pieces. Each piece starts or ends where the line crosses an edge and keeps the inside vertices
// between those crossings.
TEST(Clipping, SplitsAPolylineLeavingAndReentering) {
    const Path line{{-5, 5}, {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 8}};
    const auto pieces = mapgen::clipPolyline(line, 0, 0, 10, 10);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], (Path{{0, 5}, {5, 5}, {10, 5}}));
    EXPECT_EQ(pieces[1], (Path{{5, 10}, {5, 8}}));
}

// Arc indices in the objects JSON refer to positions in the arcs vector, so [[0]] is a ring made
// from the first arc.
mapgen::Topology topologyWith(const std::string& objects, std::vector<Path> arcs) {
    mapgen::Topology t;
    t.arcs = std::move(arcs);
    t.objects = nlohmann::json::parse(objects);
    return t;
}

// The ring is handled across the antimeridian rather than as a plane polygon, so it yields no land
// over North America. In a region ending at 180 W, only its western part is kept, with every x
// between -180 and -170 degrees in units of 1/10000. A region ending at 180 E gets one ring of its
// own.
TEST(Extraction, AnIslandAcrossTheAntimeridianStaysNearIt) {
    // A ring from 170 E across 180 to 170 W. Planar, its edges would span the
    // whole globe and paint a band of land across North America.
    const auto land = topologyWith(R"({"land": {"type": "Polygon", "arcs": [[0]]}})",
                                   {{{170, 60}, {-170, 60}, {-170, 65}, {170, 65}, {170, 60}}});
    const auto countries = topologyWith(R"({"countries": {"type": "GeometryCollection", "geometries": []}})", {});
    mapgen::MapGeometry geometry;
    std::string error;
    ASSERT_TRUE(mapgen::extractGeometry(land, nullptr, countries, nullptr, {-135, 5, -55, 75}, geometry, error)) << error;
    EXPECT_TRUE(geometry.land.empty());
    // Near the antimeridian it is kept on both sides.
    ASSERT_TRUE(mapgen::extractGeometry(land, nullptr, countries, nullptr, {-180, 50, -160, 70}, geometry, error)) << error;
    ASSERT_EQ(geometry.land.size(), 1u);
    for (const Point& p : geometry.land[0]) {
        EXPECT_GE(p.x, -180 * 10000);
        EXPECT_LE(p.x, -170 * 10000);
    }
    ASSERT_TRUE(mapgen::extractGeometry(land, nullptr, countries, nullptr, {160, 50, 180, 70}, geometry, error)) << error;
    EXPECT_EQ(geometry.land.size(), 1u);
}

// The arc goes once round the parallel at 70 S and never passes through the pole. Extraction
// closes it over the pole, so in a region south of 60 S every point lies at or south of 70 S, and
// a region north of that parallel gets no land.
TEST(Extraction, ARingAroundThePoleIsClosedOverIt) {
    // A ring circling the south pole: filled towards -90, not across the map.
    const auto land = topologyWith(
        R"({"land": {"type": "Polygon", "arcs": [[0]]}})",
        {{{-180, -70}, {-90, -70}, {0, -70}, {90, -70}, {180, -70}}});
    const auto countries = topologyWith(R"({"countries": {"type": "GeometryCollection", "geometries": []}})", {});
    mapgen::MapGeometry geometry;
    std::string error;
    ASSERT_TRUE(mapgen::extractGeometry(land, nullptr, countries, nullptr, {-20, -80, 20, -60}, geometry, error)) << error;
    ASSERT_EQ(geometry.land.size(), 1u);
    for (const Point& p : geometry.land[0]) EXPECT_LE(p.y, -70 * 10000);
    ASSERT_TRUE(mapgen::extractGeometry(land, nullptr, countries, nullptr, {-20, -60, 20, 60}, geometry, error)) << error;
    EXPECT_TRUE(geometry.land.empty());
}

// The Polygon's two rings (the lake and its island) and the MultiPolygon's single ring each become
// a separate entry in lakes, in that order. The island comes out exactly, scaled by 10000 and
// without its repeated closing point. The third lake is cut at the region's east edge, 84 W, so
// its box is -86..-84 by 44..46 degrees.
TEST(Extraction, LakesAreRingsClippedLikeTheLand) {
    // A lake with an island, and a second lake reaching past the region's east edge.
    const auto land = topologyWith(R"({"land": {"type": "Polygon", "arcs": [[0]]}})",
                                   {{{-100, 40}, {-80, 40}, {-80, 50}, {-100, 50}, {-100, 40}}});
    const auto lakes = topologyWith(
        R"({"lakes": {"type": "GeometryCollection", "geometries": [
              {"type": "Polygon", "arcs": [[0], [1]]}, {"type": "MultiPolygon", "arcs": [[[2]]]}]}})",
        {{{-95, 42}, {-90, 42}, {-90, 46}, {-95, 46}, {-95, 42}},
         {{-93, 43}, {-92, 43}, {-92, 44}, {-93, 44}, {-93, 43}},
         {{-86, 44}, {-82, 44}, {-82, 46}, {-86, 46}, {-86, 44}}});
    const auto countries = topologyWith(R"({"countries": {"type": "GeometryCollection", "geometries": []}})", {});
    mapgen::MapGeometry geometry;
    std::string error;
    ASSERT_TRUE(mapgen::extractGeometry(land, &lakes, countries, nullptr, {-100, 40, -84, 50}, geometry, error))
        << error;
    ASSERT_EQ(geometry.lakes.size(), 3u);  // the lake, its island, the cut lake
    EXPECT_EQ(geometry.lakes[1], (mapgen::Line{{-930000, 430000}, {-920000, 430000}, {-920000, 440000},
                                              {-930000, 440000}}));
    for (const Point& p : geometry.lakes[2]) EXPECT_LE(p.x, -84 * 10000);
    EXPECT_EQ(geometry.boxes.lakes.size(), 3u);
    EXPECT_EQ(geometry.boxes.lakes[2], (map::Box{-860000, 440000, -840000, 460000}));
    // A topology without a lakes object is refused by name.
    EXPECT_FALSE(mapgen::extractGeometry(land, &countries, countries, nullptr, {-100, 40, -84, 50}, geometry, error));
    EXPECT_NE(error.find("lakes"), std::string::npos) << error;
}

TEST(Extraction, RefusesImpossibleRegions) {
    // In order: west lies east of east, south lies north of north, west is below -180, south is
    // below -90, and the region has zero width.
    const mapgen::Region bad[] = {{-60, 10, -130, 70}, {-130, 70, -60, 10}, {-190, 10, -60, 70}, {-130, -95, -60, 70},
                                  {-130, 10, -130, 70}};
    for (const auto& r : bad) {
        SCOPED_TRACE(testing::Message() << r.west << " " << r.south << " " << r.east << " " << r.north);
        EXPECT_FALSE(mapgen::checkRegion(r).empty());
    }
}

// Formatting then parsing must give back an equal structure and the same text again; the lone
// 400001 checks that single units survive the trip.
TEST(GeometryFile, RoundTripsExactly) {
    mapgen::MapGeometry g;
    g.region = {-135, 5, -55, 75};
    g.land = {{{-1000000, 400000}, {-990000, 400000}, {-990000, 410000}}, {{-1350000, 50000}, {-1340000, 60000}, {-1350000, 70000}}};
    g.lakes = {{{-950000, 420000}, {-940000, 420000}, {-940000, 430000}}};
    g.borders = {{{-1000000, 490000}, {-950000, 490000}}};
    g.subdivisions = {{{-1020000, 370000}, {-1020000, 400000}, {-1000000, 400001}}};
    const std::string text = mapgen::formatGeometry(g);
    mapgen::MapGeometry back;
    std::string error;
    ASSERT_TRUE(mapgen::parseGeometry(text, back, error)) << error;
    EXPECT_EQ(back, g);
    EXPECT_EQ(mapgen::formatGeometry(back), text);
}

TEST(GeometryFile, RefusesDamagedFiles) {
    // Only version 2 of the header is read. Sections must come in the order region, land, lakes,
    // borders, subdivisions, each with a count of lines. A line gives its point count and then
    // that many x, y pairs, so "3 0 0 10 10" is one point short. 1000000 is 100 degrees, past the
    // pole, and text after the last section is refused too.
    const std::string header = "quorvane-map-geometry 2\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"another header", "quorvane-map-geometry 3\nregion 0 0 1 1\nland 0\nlakes 0\nborders 0\nsubdivisions 0\n"},
        {"the form without lakes", "quorvane-map-geometry 1\nregion 0 0 1 1\nland 0\nborders 0\nsubdivisions 0\n"},
        {"no region", header + "land 0\nlakes 0\nborders 0\nsubdivisions 0\n"},
        {"an impossible region", header + "region 10 0 5 1\nland 0\nlakes 0\nborders 0\nsubdivisions 0\n"},
        {"a line cut short", header + "region 0 0 1 1\nland 1\n3 0 0 10 10\nlakes 0\nborders 0\nsubdivisions 0\n"},
        {"a section missing", header + "region 0 0 1 1\nland 0\nlakes 0\nborders 0\n"},
        {"the lakes missing", header + "region 0 0 1 1\nland 0\nborders 0\nsubdivisions 0\n"},
        {"a point off the globe",
         header + "region 0 0 1 1\nland 0\nlakes 0\nborders 1\n2 0 0 0 1000000\nsubdivisions 0\n"},
        {"trailing text", header + "region 0 0 1 1\nland 0\nlakes 0\nborders 0\nsubdivisions 0\nmore\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mapgen::MapGeometry g;
        std::string error;
        EXPECT_FALSE(mapgen::parseGeometry(c.text, g, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
