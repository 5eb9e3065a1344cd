#include <gtest/gtest.h>

#include "TestSupport.h"

#include "mapgen/Geometry.h"
#include "mapgen/TopoJson.h"

namespace {

using mapgen::LonLat;
using mapgen::Path;

// Two unit squares side by side sharing arc 0, quantized and delta-encoded:
// quantized (qx, qy) is at (-100 + 0.5 qx, 10 + 0.25 qy) degrees.
const char* const twoSquares = R"({
  "type": "Topology",
  "transform": {"scale": [0.5, 0.25], "translate": [-100, 10]},
  "objects": {
    "regions": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0, 1]]},
      {"type": "Polygon", "arcs": [[2, -1]]},
      {"type": "Point", "coordinates": [0, 0]}
    ]},
    "land": {"type": "MultiPolygon", "arcs": [[[1, 0]], [[2, -1]]]}
  },
  "arcs": [
    [[10, 0], [0, 10]],
    [[10, 10], [-10, 0], [0, -10], [10, 0]],
    [[10, 0], [10, 0], [0, 10], [-10, 0]]
  ]
})";

mapgen::Topology parsed(const char* text) {
    mapgen::Topology t;
    std::string error;
    EXPECT_TRUE(mapgen::parseTopology(text, t, error)) << error;
    return t;
}

TEST(TopoJson, DecodesQuantizedDeltaEncodedArcs) {
    const auto t = parsed(twoSquares);
    ASSERT_EQ(t.arcs.size(), 3u);
    EXPECT_EQ(t.arcs[0], (Path{{-95, 10}, {-95, 12.5}}));
    EXPECT_EQ(t.arcs[2], (Path{{-95, 10}, {-90, 10}, {-90, 12.5}, {-95, 12.5}}));
}

TEST(TopoJson, AssemblesRingsWithReversedArcs) {
    const auto t = parsed(twoSquares);
    std::vector<Path> rings;
    std::string error;
    ASSERT_TRUE(mapgen::objectRings(t, "regions", rings, error)) << error;
    ASSERT_EQ(rings.size(), 2u);  // the point is skipped
    EXPECT_EQ(rings[0], (Path{{-95, 10}, {-95, 12.5}, {-100, 12.5}, {-100, 10}, {-95, 10}}));
    // Arc ~0 runs from (-95, 12.5) back down to (-95, 10).
    EXPECT_EQ(rings[1], (Path{{-95, 10}, {-90, 10}, {-90, 12.5}, {-95, 12.5}, {-95, 10}}));
}

TEST(TopoJson, InnerBordersAreTheArcsOfTwoGeometries) {
    const auto t = parsed(twoSquares);
    std::vector<Path> borders;
    std::string error;
    ASSERT_TRUE(mapgen::objectInnerBorders(t, "regions", borders, error)) << error;
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_EQ(borders[0], t.arcs[0]);
    // One geometry using an arc twice has no border of its own.
    ASSERT_TRUE(mapgen::objectInnerBorders(t, "land", borders, error)) << error;
    EXPECT_TRUE(borders.empty());
}

TEST(TopoJson, ReadsUnquantizedTopologies) {
    const auto t = parsed(R"({"type": "Topology", "objects": {},
        "arcs": [[[-100.5, 40.25], [-99.5, 41.75]]]})");
    ASSERT_EQ(t.arcs.size(), 1u);
    EXPECT_EQ(t.arcs[0], (Path{{-100.5, 40.25}, {-99.5, 41.75}}));
}

TEST(TopoJson, RefusesMalformedInput) {
    struct Case {
        const char* what;
        const char* text;
        const char* object;  // nullptr: parsing alone must fail
    };
    const Case cases[] = {
        {"not JSON", "{", nullptr},
        {"not a topology", R"({"type": "FeatureCollection", "features": []})", nullptr},
        {"no arcs", R"({"type": "Topology", "objects": {}})", nullptr},
        {"a broken position", R"({"type": "Topology", "objects": {}, "arcs": [[[1]]]})", nullptr},
        {"a fractional quantized position",
         R"({"type": "Topology", "transform": {"scale": [1, 1], "translate": [0, 0]}, "objects": {},
             "arcs": [[[0.5, 1]]]})",
         nullptr},
        {"an arc that does not exist",
         R"({"type": "Topology", "objects": {"x": {"type": "Polygon", "arcs": [[0, 5]]}},
             "arcs": [[[0, 0], [1, 1]]]})",
         "x"},
        {"a missing object", R"({"type": "Topology", "objects": {}, "arcs": []})", "land"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mapgen::Topology t;
        std::string error;
        const bool parsedOk = mapgen::parseTopology(c.text, t, error);
        if (!c.object) {
            EXPECT_FALSE(parsedOk);
        } else {
            ASSERT_TRUE(parsedOk) << error;
            std::vector<Path> rings;
            EXPECT_FALSE(mapgen::objectRings(t, c.object, rings, error));
            EXPECT_FALSE(mapgen::objectInnerBorders(t, c.object, rings, error));
        }
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
