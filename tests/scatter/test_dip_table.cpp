// The dip table's readers: bilinear lookup, the search along a meridian for
// the latitude of a given dip, and the refinement of one cell into 6 x 6
// nodes, with the table's edges and queries outside it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "scatter/DipTable.h"
#include "tests/scatter/DipFixtures.h"

namespace {

using scatter::DipCell;
using scatter::DipTable;
using scatter::dipAt;
using scatter::latitudeOfDip;
using scatter::refineDipCell;
using scatter::testing::latitudeOnlyTable;
using scatter::testing::makeDipTable;

// Dip 30 + (latitude - 10) on even columns and 2 degrees more on odd ones: a
// table that is not bilinear, so every corner of a cell matters, and whose
// values are exact in single precision.
std::unique_ptr<DipTable> checkerTable() {
    return makeDipTable([](double west, double lat) {
        const int j = static_cast<int>(west) - 55;
        return 30.0 + (lat - 10.0) + 2.0 * (j % 2);
    });
}

TEST(InsideDipTable, Extent) {
    struct Case {
        float latitude;
        float westLongitude;
        bool inside;
    };
    const Case cases[] = {
        {10.0f, 55.0f, true},    {64.99f, 134.99f, true}, {65.0f, 100.0f, false}, {40.0f, 135.0f, false},
        {9.99f, 100.0f, false},  {40.0f, 54.99f, false},  {NAN, 100.0f, false},   {40.0f, NAN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.westLongitude);
        EXPECT_EQ(scatter::insideDipTable(c.latitude, c.westLongitude), c.inside);
    }
}

TEST(DipAt, WholeDegreesEdgesAndCells) {
    const auto table = checkerTable();
    struct Case {
        const char* name;
        float latitude;
        float westLongitude;
        float dip;
    };
    const Case cases[] = {
        // Whole degrees: the element divided by 300.
        {"first element", 10.0f, 55.0f, 30.0f},
        {"odd column", 40.0f, 100.0f, 62.0f},
        {"last whole cell", 64.0f, 134.0f, 86.0f},
        // Whole-degree latitude: along the row only.
        {"on a row", 40.0f, 100.25f, 61.5f},
        // Whole-degree longitude: along the column only.
        {"on a column", 40.5f, 100.0f, 62.5f},
        // Inside a cell: latitude first on both sides, then longitude.
        {"inside a cell", 40.5f, 100.25f, 62.0f},
        {"inside another cell", 40.75f, 101.5f, 61.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dipAt(*table, c.latitude, c.westLongitude), c.dip);
    }
}

TEST(DipAt, QueriesOutsideTheTableAreClampedOntoItsEdge) {
    // Row 55 (65 N) and column 80 (135 W) have nothing beyond them: a point on
    // them, or moved onto them, reads the edge itself.
    const auto table = checkerTable();
    struct Case {
        const char* name;
        float latitude;
        float westLongitude;
        float dip;
    };
    const Case cases[] = {
        {"north edge", 65.0f, 100.0f, 87.0f},
        {"north of the table", 70.0f, 100.0f, 87.0f},
        {"west edge", 64.5f, 135.0f, 84.5f},
        {"west of the table", 64.5f, 140.0f, 84.5f},
        {"north-west corner", 65.0f, 135.0f, 85.0f},
        {"far north-west", 90.0f, 1e30f, 85.0f},
        {"south-east of the table", 5.0f, 50.0f, 30.0f},
        {"south of the table", -90.0f, 100.0f, 32.0f},
        {"not a number", NAN, NAN, 30.0f},
        {"infinite", INFINITY, -INFINITY, 85.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dipAt(*table, c.latitude, c.westLongitude), c.dip);
    }
}

TEST(LatitudeOfDip, OneFineStepPastTheBest) {
    // Dip 20 + latitude on every meridian.
    const auto table = latitudeOnlyTable();
    struct Case {
        const char* name;
        float westLongitude;
        float dip;
        float latitude;
    };
    const Case cases[] = {
        // Crossing at 40.373: the closest fine step is 40.37 (error 0.003),
        // the result the step after it.
        {"between fine steps", 100.0f, 60.373f, 40.38f},
        {"other side of a fine step", 100.0f, 60.367f, 40.38f},
        // Exactly on a whole degree: error 0 at 40.00, so 40.01, never 40.
        {"on the whole degree", 100.0f, 60.0f, 40.01f},
        {"first row", 70.0f, 30.5f, 10.51f},
        {"last coarse degree", 134.0f, 83.5f, 63.51f},
        // A crossing south of the table: the coarse step backs off to 9 N,
        // the fine step reads the first row (clamped) and stops at once.
        {"south of the table", 100.0f, 25.0f, 9.01f},
    };
    constexpr float fineStepRounding = 1e-4f;  // accumulated single steps of 0.01
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const scatter::DipLatitude r = latitudeOfDip(*table, c.westLongitude, c.dip, 12.5f);
        EXPECT_TRUE(r.found);
        EXPECT_NEAR(r.latitude, c.latitude, fineStepRounding);
    }
}

TEST(LatitudeOfDip, ErrorFallingToTheEndGivesTheFirstStepPastTheSpan) {
    // Crossing at 40.999: every fine step improves, so the search runs off the
    // end of 40 + 0.99 and returns the first latitude past it (about 41.00).
    const auto table = latitudeOnlyTable();
    const scatter::DipLatitude r = latitudeOfDip(*table, 100.0f, 60.999f);
    EXPECT_TRUE(r.found);
    EXPECT_GT(r.latitude, static_cast<float>(40.0 + static_cast<double>(0.99f)));
    EXPECT_NEAR(r.latitude, 41.0f, 0.006f);
}

TEST(LatitudeOfDip, FollowsTheMeridianAsked) {
    // Dip 20 + latitude + 0.1 per degree west of 55 W.
    const auto table = makeDipTable([](double west, double lat) { return 20.0 + lat + 0.1 * (west - 55.0); });
    struct Case {
        float westLongitude;
        float latitude;
    };
    // Dip 65 is reached at 40.5 N on 100 W and at 40.45 N on 100.5 W.
    const Case cases[] = {{100.0f, 40.51f}, {100.5f, 40.46f}, {101.0f, 40.41f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.westLongitude);
        const scatter::DipLatitude r = latitudeOfDip(*table, c.westLongitude, 65.0f);
        EXPECT_TRUE(r.found);
        EXPECT_NEAR(r.latitude, c.latitude, 1e-4f);
    }
}

TEST(LatitudeOfDip, NotFoundKeepsThePreviousLatitude) {
    const auto table = latitudeOnlyTable();
    struct Case {
        const char* name;
        float dip;
    };
    const Case cases[] = {
        // Dip at 64 N is 84: "at most the wanted dip" everywhere from 10 to 64.
        // The crossing between 64 and 65 is not searched.
        {"equal to the dip at 64 N", 84.0f},
        {"between 64 and 65 N", 84.5f},
        {"above the whole table", 89.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const scatter::DipLatitude r = latitudeOfDip(*table, 100.0f, c.dip, 12.5f);
        EXPECT_FALSE(r.found);
        EXPECT_EQ(r.latitude, 12.5f);
        EXPECT_EQ(latitudeOfDip(*table, 100.0f, c.dip).latitude, 0.0f);
    }
}

TEST(LatitudeOfDip, MeridiansOutsideTheTableReadItsEdge) {
    const auto table = makeDipTable([](double west, double lat) { return 20.0 + lat + 0.1 * (west - 55.0); });
    // 150 W reads the 135 W column, 20 W the 55 W column.
    EXPECT_EQ(latitudeOfDip(*table, 150.0f, 70.0f).latitude, latitudeOfDip(*table, 135.0f, 70.0f).latitude);
    EXPECT_EQ(latitudeOfDip(*table, 20.0f, 70.0f).latitude, latitudeOfDip(*table, 55.0f, 70.0f).latitude);
    EXPECT_TRUE(std::isfinite(latitudeOfDip(*table, NAN, 70.0f).latitude));
}

// The search as its definition states it, one step at a time on dipAt:
// coarse whole degrees from 10 N to 64 N, back one, then 0.01-degree steps
// (added in double, stored as singles) while the error keeps falling.
scatter::DipLatitude stepByStepLatitudeOfDip(const DipTable& table, float westLongitude, float dip, float previous) {
    int x = 10;
    for (; x <= 64; ++x) {
        if (static_cast<float>(static_cast<double>(dipAt(table, static_cast<float>(x), westLongitude)) - dip) > 0.0f) {
            break;
        }
    }
    if (x > 64) return {previous, false};
    const float start = static_cast<float>(x - 1);
    const float limit = static_cast<float>(static_cast<double>(start) + 0.99f);
    float best = 90.0f;
    float lat = start;
    while (lat <= limit) {
        const float error = std::fabs(static_cast<float>(static_cast<double>(dip) - dipAt(table, lat, westLongitude)));
        if (error >= best) break;
        best = error;
        lat = static_cast<float>(static_cast<double>(lat) + 0.01f);
    }
    return {lat, true};
}

TEST(LatitudeOfDip, SameBitsAsTheStepByStepSearch) {
    // The search skips the fine steps whose outcome is settled; it must land
    // on the very single the step-by-step search gives, on smooth tables, on
    // rough ones (dip falling northwards, flat cells, jumps of a few units)
    // and on the program's own table.
    std::vector<std::pair<const char*, std::unique_ptr<DipTable>>> tables;
    tables.emplace_back("latitude only", latitudeOnlyTable());
    tables.emplace_back("gentle slope", makeDipTable([](double west, double lat) { return 50.0 + 0.02 * lat + 0.01 * west; }));
    std::uint32_t seed = 12345;
    tables.emplace_back("rough", makeDipTable([&seed](double, double lat) {
        seed = seed * 1664525u + 1013904223u;
        return lat * 1.2 + static_cast<double>(seed >> 24) / 64.0 - 2.0;
    }));
    std::ifstream file(std::filesystem::path(QUORVANE_DATA_DIR) / "magdipv2.dat", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto own = std::make_unique<DipTable>();
    ASSERT_TRUE(scatter::parseDipTable(bytes, *own));
    tables.emplace_back("magdipv2.dat", std::move(own));

    for (const auto& [name, table] : tables) {
        SCOPED_TRACE(name);
        // A sweep's cache keeps every meridian's readings from one dip to the next.
        scatter::DipSearchCache searches(*table);
        for (float dip = 5.0f; dip <= 92.0f; dip = static_cast<float>(dip + 0.137f)) {
            for (float west = 50.0f; west <= 140.0f; west = static_cast<float>(west + 0.43f)) {
                const scatter::DipLatitude expected = stepByStepLatitudeOfDip(*table, west, dip, 7.5f);
                const scatter::DipLatitude got = latitudeOfDip(*table, west, dip, 7.5f);
                ASSERT_EQ(got.found, expected.found) << west << " W, dip " << dip;
                ASSERT_EQ(got.latitude, expected.latitude) << west << " W, dip " << dip;
                const scatter::DipLatitude kept = latitudeOfDip(searches, west, dip, 7.5f);
                ASSERT_EQ(kept.found, expected.found) << west << " W, dip " << dip << ", cached";
                ASSERT_EQ(kept.latitude, expected.latitude) << west << " W, dip " << dip << ", cached";
                // Asked again (the search kept): a search that finds nothing
                // hands back this caller's previous latitude, not the first one's.
                const scatter::DipLatitude again = latitudeOfDip(searches, west, dip, 3.25f);
                const scatter::DipLatitude expectedAgain = stepByStepLatitudeOfDip(*table, west, dip, 3.25f);
                ASSERT_EQ(again.found, expectedAgain.found) << west << " W, dip " << dip << ", asked again";
                ASSERT_EQ(again.latitude, expectedAgain.latitude) << west << " W, dip " << dip << ", asked again";
            }
        }
    }
}

// Corners 10 (j, i), 20 (j + 1, i), 30 (j, i + 1) and 50 (j + 1, i + 1) degrees
// at cell (40, 30); the rest of the table 0.
std::unique_ptr<DipTable> oneCellTable() {
    return makeDipTable([](double west, double lat) {
        const int j = static_cast<int>(west) - 55;
        const int i = static_cast<int>(lat) - 10;
        if (j == 40 && i == 30) return 10.0;
        if (j == 41 && i == 30) return 20.0;
        if (j == 40 && i == 31) return 30.0;
        if (j == 41 && i == 31) return 50.0;
        return 0.0;
    });
}

// The bilinear surface through the corners, which the relaxation approaches
// (a bilinear function is harmonic on the node grid).
float bilinearNode(int a, int b) {
    return 10.0f + 2.0f * a + 4.0f * b + 0.4f * a * b;
}

TEST(RefineDipCell, CornersAndLinearEdgesInTheirPlaces) {
    const auto table = oneCellTable();
    DipCell cell;
    refineDipCell(*table, 40, 30, cell);
    // a steps west longitude (towards j + 1), b steps latitude (towards i + 1).
    EXPECT_EQ(cell.S(0, 0), 10.0f);
    EXPECT_EQ(cell.S(5, 0), 20.0f);
    EXPECT_EQ(cell.S(0, 5), 30.0f);
    EXPECT_EQ(cell.S(5, 5), 50.0f);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(cell.S(0, k), 10.0f + 4.0f * k);  // along latitude on the east side
        EXPECT_FLOAT_EQ(cell.S(5, k), 20.0f + 6.0f * k);
        EXPECT_FLOAT_EQ(cell.S(k, 0), 10.0f + 2.0f * k);
        EXPECT_FLOAT_EQ(cell.S(k, 5), 30.0f + 4.0f * k);
    }
    // The interior has relaxed towards the bilinear surface.
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 4; ++b) {
            EXPECT_NEAR(cell.S(a, b), bilinearNode(a, b), 0.01f) << a << " " << b;
        }
    }
}

TEST(RefineDipCell, EqualCornersSetEveryEdgeNode) {
    const auto table = makeDipTable([](double, double) { return 45.0; });
    DipCell cell;
    refineDipCell(*table, 12, 7, cell);
    for (int k = 0; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cell.S(0, k), 45.0f);
        EXPECT_EQ(cell.S(5, k), 45.0f);
        EXPECT_EQ(cell.S(k, 0), 45.0f);
        EXPECT_EQ(cell.S(k, 5), 45.0f);
    }
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 4; ++b) {
            EXPECT_NEAR(cell.S(a, b), 45.0f, 0.01f) << a << " " << b;
        }
    }
}

// One sweep of the relaxation as it is defined: in place, b from 4 down to 1,
// a from 4 down to 1, each node the mean of its four neighbours. The test
// below is a bit-exact pin of that order and rounding (the sweep counted to
// the one that stops); EndsNearThePlaneThroughLinearCorners checks the
// result against values worked out apart from the code.
void relaxOnce(DipCell& cell) {
    for (int b = 4; b >= 1; --b) {
        for (int a = 4; a >= 1; --a) {
            cell.S(a, b) = static_cast<float>(
                (static_cast<double>(cell.S(a + 1, b)) + cell.S(a - 1, b) + cell.S(a, b + 1) + cell.S(a, b - 1)) / 4.0);
        }
    }
}

TEST(RefineDipCell, StopsAfterTheFirstSweepThatMovesS33ByAtMostAThousandth) {
    // From an all-zero interior under equal corners of 45: the states after
    // each sweep, found with the sweep above; the refinement must end with
    // exactly the state of the first sweep whose change of S(3, 3) is at most
    // 0.001 (not one sweep sooner or later).
    const auto table = makeDipTable([](double, double) { return 45.0; });
    DipCell start;
    for (int k = 0; k <= 5; ++k) {
        start.S(0, k) = start.S(5, k) = start.S(k, 0) = start.S(k, 5) = 45.0f;
    }
    std::vector<DipCell> states{start};
    std::size_t stop = 0;
    for (int sweep = 1; sweep < 200 && stop == 0; ++sweep) {
        DipCell next = states.back();
        relaxOnce(next);
        if (std::fabs(next.S(3, 3) - states.back().S(3, 3)) <= 0.001f) {
            stop = states.size();
        }
        states.push_back(next);
    }
    ASSERT_GT(stop, 1u);
    DipCell after = states[stop];
    relaxOnce(after);

    DipCell cell;  // interior all zero, as at start-up
    refineDipCell(*table, 30, 20, cell);
    EXPECT_EQ(cell.nodes, states[stop].nodes);
    EXPECT_NE(cell.nodes, states[stop - 1].nodes);
    EXPECT_NE(cell.nodes, after.nodes);
}

// Corners of a plane (dip linear in longitude and latitude): the edges are
// the plane's, and the plane is the one state in which every node is the
// mean of its four neighbours, so the relaxation must end near it, within
// what a stop at a change of 0.001 leaves, from any start.
TEST(RefineDipCell, EndsNearThePlaneThroughLinearCorners) {
    const auto table = makeDipTable([](double westLongitude, double latitude) {
        return 40.0 + 0.5 * (latitude - 10.0) - 0.25 * (westLongitude - 55.0);
    });
    for (const float start : {0.0f, 45.0f, 90.0f}) {
        SCOPED_TRACE(start);
        DipCell cell;
        for (auto& column : cell.nodes) column.fill(start);
        refineDipCell(*table, 30, 20, cell);
        // Cell (30, 20): 85 to 86 W, 30 to 31 N; the corners 40 + 10 - 7.5 =
        // 42.5, 42.5 - 0.25 = 42.25 one degree west, 43 one degree north.
        EXPECT_FLOAT_EQ(cell.S(0, 0), 42.5f);
        EXPECT_FLOAT_EQ(cell.S(5, 0), 42.25f);
        EXPECT_FLOAT_EQ(cell.S(0, 5), 43.0f);
        for (int a = 0; a <= 5; ++a) {
            for (int b = 0; b <= 5; ++b) {
                const double plane = 42.5 - 0.25 * a / 5.0 + 0.5 * b / 5.0;
                EXPECT_NEAR(cell.S(a, b), plane, 0.01) << a << ", " << b;
            }
        }
    }
}

TEST(RefineDipCell, OnlyS33IsWatched) {
    // Equal corners of 45 and an interior of 45 except S(2, 2) = 0: the first
    // sweep leaves S(3, 3) at 45, so the relaxation ends after it, with the
    // rest of the interior still far from 45. Values of that one sweep, exact
    // in binary.
    const auto table = makeDipTable([](double, double) { return 45.0; });
    DipCell cell;
    for (auto& column : cell.nodes) {
        column.fill(45.0f);
    }
    cell.S(2, 2) = 0.0f;
    refineDipCell(*table, 0, 0, cell);

    struct Node {
        int a, b;
        float value;
    };
    const Node expected[] = {
        {3, 3, 45.0f},      {4, 4, 45.0f},        {2, 3, 33.75f},       {1, 3, 42.1875f},
        {3, 2, 33.75f},     {2, 2, 39.375f},      {1, 2, 42.890625f},   {3, 1, 42.1875f},
        {2, 1, 42.890625f}, {1, 1, 43.9453125f},  {4, 1, 45.0f},        {4, 2, 45.0f},
    };
    for (const Node& n : expected) {
        SCOPED_TRACE(testing::Message() << n.a << " " << n.b);
        EXPECT_EQ(cell.S(n.a, n.b), n.value);
    }
}

TEST(RefineDipCell, SuccessiveRefinementsStartFromThePreviousInterior) {
    const auto table = oneCellTable();
    DipCell cell;
    refineDipCell(*table, 40, 30, cell);
    const auto first = cell.nodes;
    refineDipCell(*table, 40, 30, cell);
    const auto second = cell.nodes;
    EXPECT_NE(first, second);
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 4; ++b) {
            EXPECT_NEAR(second[a][b], bilinearNode(a, b), 0.01f) << a << " " << b;
        }
    }

    // Another cell in between changes the start of the next refinement.
    DipCell other;
    refineDipCell(*table, 40, 30, other);
    refineDipCell(*table, 41, 30, other);  // corners 20, 0, 50, 0
    refineDipCell(*table, 40, 30, other);
    EXPECT_NE(other.nodes, first);
}

TEST(RefineDipCell, CellIndicesOutsideTheTableAreClamped) {
    const auto table = checkerTable();
    struct Case {
        const char* name;
        int j, i;
        int clampedJ, clampedI;
    };
    const Case cases[] = {
        {"last column and row", 80, 55, 79, 54},
        {"far beyond", 1000, 1000, 79, 54},
        {"negative", -3, -1, 0, 0},
        {"mixed", -7, 60, 0, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DipCell cell;
        refineDipCell(*table, c.j, c.i, cell);
        EXPECT_EQ(cell.S(0, 0), table->element(c.clampedJ, c.clampedI) / 300.0f);
        EXPECT_EQ(cell.S(5, 0), table->element(c.clampedJ + 1, c.clampedI) / 300.0f);
        EXPECT_EQ(cell.S(0, 5), table->element(c.clampedJ, c.clampedI + 1) / 300.0f);
        EXPECT_EQ(cell.S(5, 5), table->element(c.clampedJ + 1, c.clampedI + 1) / 300.0f);
    }
}

TEST(RefineDipCell, ANaNInTheTableDoesNotHangTheRelaxation) {
    // The stop rule never holds with a NaN; the sweep cap ends it.
    auto table = makeDipTable([](double, double) { return 45.0; });
    table->values[0] = NAN;
    DipCell cell;
    refineDipCell(*table, 0, 0, cell);
    EXPECT_TRUE(std::isnan(cell.S(0, 0)));
    EXPECT_EQ(cell.S(5, 5), 45.0f);
}

}  // namespace
