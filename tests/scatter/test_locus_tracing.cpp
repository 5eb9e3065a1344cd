// traceLocus on the bundled map: each branch one polyline from the horizon
// end inwards, 20 km steps and then 1 km steps from 20 km beyond the last
// coarse solution, the pen lifted between the branches.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/ScriptRun.h"
#include "FieldAngleReference.h"
#include "geodesy/Constants.h"
#include "scatter/FieldGeometry.h"
#include "ui/ScatterDrawing.h"
#include "scatter/LocusTracing.h"
#include "scatter/ScatterGeometry.h"

namespace {

// Links to the bundled data in a temporary folder: the runs never work in the source tree.
const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

// How far a vertex solved in single precision may lie from the locus.
constexpr double locusAlphaTolerance = 1e-4;  // radians (0.006 degree)
constexpr double locusRangeTolerance = 0.05;  // km

// The ranges a branch solves, in order, by the range rule alone: the horizon
// range and 20 km less each time while at least 20 km, up to the first range
// without a solution; then from 20 km beyond the last range tried (the last
// with a solution after a failure) 1 km less each time while at least 1 km,
// up to the first range without a solution. The ground points of the ranges
// with a solution, in map form (degrees), are the polyline's vertices.
std::vector<geodesy::GeoPoint> branchVertices(const scatter::ScatterPoint& scatterPoint, float alpha, float horizon,
                                              float height, int branch) {
    std::vector<geodesy::GeoPoint> vertices;
    const auto solve = [&](float r) {
        const auto point = scatter::groundPointForFieldAngle(scatterPoint, alpha, r, branch, height);
        if (point) {
            // Each vertex is a ground point of the locus by the independent
            // vector reference: seen from the scatter point at the field
            // angle, at the slant range, on the branch's side of the field line.
            const fieldref::Reference seen = fieldref::reference(*point, scatterPoint, height);
            EXPECT_NEAR(seen.alpha, alpha, locusAlphaTolerance) << r << " km, branch " << branch;
            EXPECT_NEAR(seen.range, r, locusRangeTolerance) << r << " km, branch " << branch;
            if (std::fabs(seen.eastShare) > 0.05) {
                EXPECT_GT(seen.eastShare * branch, 0.0) << r << " km";
            }
            vertices.push_back({static_cast<float>(point->latitude * geodesy::radToDeg),
                                static_cast<float>(-point->longitude * geodesy::radToDeg)});
        }
        return point.has_value();
    };
    float r = horizon;
    for (; r >= 20.0f; r = r - 20.0f) {
        if (!solve(r)) break;
    }
    for (r = r + 20.0f; r >= 1.0f; r = r - 1.0f) {
        if (!solve(r)) break;
    }
    return vertices;
}

struct TracedProgram {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io};
    TracedProgram() {
        testsupport::InDirectory in(dataDir());
        app::startUp(program);
    }
};

scatter::ScatterPoint scatterPointAt(float latitudeDeg, float westLongitudeDeg, float dipDeg, float declination) {
    scatter::ScatterPoint point;
    point.ground = {static_cast<float>(latitudeDeg * geodesy::degToRad),
                    static_cast<float>(westLongitudeDeg * geodesy::degToRad)};
    point.field = {static_cast<float>(dipDeg * geodesy::degToRad), declination};
    return point;
}

TEST(TraceLocus, TwoPolylinesFromTheHorizonInwards) {
    // The picture of each locus equals the one drawn from the range rule: the
    // first vertex of each branch a single pixel, every later vertex joined to
    // the one before, nothing joining the two branches.
    struct Case {
        const char* name;
        float angle;
        int colour;
        float declination;
        float height;
    };
    const Case cases[] = {
        {"90 degrees", 90, 0, 0.0f, 110},
        {"102 degrees, declination 0.3", 102, 6, 0.3f, 110},
        {"84 degrees, declination -0.2", 84, 3, -0.2f, 110},
        {"78 degrees: the cone leaves the ground before the horizon", 78, 6, 0.0f, 110},
        {"92 degrees at 90 km", 92, 1, 0.1f, 90},
        {"150 degrees: a loop inside the horizon", 150, 4, 0.0f, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracedProgram traced;
        kernel::ProgramState& state = traced.program.state;
        state.scatterGeometry.height = c.height;
        scatter::updateScatterGeometry(state.scatterGeometry);
        state.scatterPoint = scatterPointAt(45.0f, 95.0f, 70.0f, c.declination);

        display::Screen expected = traced.io.screen;
        const auto alpha = static_cast<float>(c.angle * geodesy::degToRad);
        std::size_t vertexCount = 0;
        for (int branch : {+1, -1}) {
            const auto vertices = branchVertices(state.scatterPoint, alpha, state.scatterGeometry.horizonSlantRange,
                                                 c.height, branch);
            vertexCount += vertices.size();
            for (std::size_t k = 0; k < vertices.size(); ++k) {
                const geodesy::GeoPoint& v = vertices[k];
                if (k == 0) {
                    display::drawPixel(expected, v.longitude, v.latitude, c.colour);
                } else {
                    display::drawLine(expected, vertices[k - 1].longitude, vertices[k - 1].latitude, v.longitude,
                                       v.latitude, c.colour);
                }
            }
        }

        const display::Screen before = traced.io.screen;
        ui::traceLocus(traced.program, c.angle, c.colour);
        int differing = 0;
        int changed = 0;
        for (std::size_t k = 0; k < expected.pixels.size(); ++k) {
            differing += expected.pixels[k] != traced.io.screen.pixels[k];
            changed += before.pixels[k] != traced.io.screen.pixels[k];
        }
        EXPECT_EQ(differing, 0);
        if (c.angle == 150 || c.angle == 78) {
            EXPECT_EQ(vertexCount, 0u) << "the cone meets the ground only inside the horizon";
            EXPECT_EQ(changed, 0);
        } else {
            EXPECT_GT(vertexCount, 40u);
            EXPECT_GT(changed, 30);
        }
    }
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(GroundPointsForFieldAngle, EachResultTheBitsOfTheSingleSolve) {
    // Runs of ranges stepping down by 20 km and by 1 km from near the horizon,
    // across the end of the solutions, and runs holding a range of 0 or a NaN
    // scatter point: every result written is the single solve's, and the run
    // ends right after the first range without a solution.
    struct Case {
        const char* name;
        scatter::ScatterPoint point;
        float angleDeg;
        float height;
        float firstRange;
        float step;
    };
    scatter::ScatterPoint nanPoint = scatterPointAt(45.0f, 95.0f, 70.0f, 0.0f);
    nanPoint.field.dip = std::nanf("");
    const Case cases[] = {
        {"coarse steps, 102 degrees", scatterPointAt(45.0f, 95.0f, 70.0f, 0.3f), 102, 110, 1190.0f, 20.0f},
        {"fine steps, 84 degrees", scatterPointAt(52.5f, 70.25f, 74.0f, -0.2f), 84, 110, 900.0f, 1.0f},
        {"fine steps down to 0", scatterPointAt(40.0f, 100.0f, 66.0f, 0.05f), 95, 90, 5.0f, 1.0f},
        {"78 degrees: no solution near the horizon", scatterPointAt(45.0f, 95.0f, 70.0f, 0.0f), 78, 110, 1150.0f, 20.0f},
        {"the end of a coarse pass", scatterPointAt(47.0f, 88.0f, 72.0f, 0.1f), 92, 100, 400.0f, 20.0f},
        {"NaN dip", nanPoint, 92, 110, 800.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto alpha = static_cast<float>(c.angleDeg * geodesy::degToRad);
        for (int branch : {+1, -1}) {
            for (float start = c.firstRange; start >= 0.0f; start = static_cast<float>(start - c.step)) {
                for (int count = 1; count <= scatter::maxRangesAtOnce; ++count) {
                    float ranges[scatter::maxRangesAtOnce];
                    for (int k = 0; k < count; ++k) ranges[k] = std::fmax(0.0f, static_cast<float>(start - k * c.step));
                    int expectedWritten = count;
                    for (int k = 0; k < count; ++k) {
                        if (!scatter::groundPointForFieldAngle(c.point, alpha, ranges[k], branch, c.height)) {
                            expectedWritten = k + 1;
                            break;
                        }
                    }
                    // Alone, and with the other branch's solves of the same ranges beside.
                    for (const bool both : {false, true}) {
                        std::optional<geodesy::GeoPoint> results[scatter::maxRangesAtOnce];
                        std::optional<geodesy::GeoPoint> other[scatter::maxRangesAtOnce];
                        const int written = scatter::groundPointsForFieldAngle(c.point, alpha, ranges, count, branch,
                                                                               c.height, results, both ? other : nullptr);
                        ASSERT_EQ(written, expectedWritten) << "from " << start << " km, " << count << " ranges";
                        for (int k = 0; k < written; ++k) {
                            for (const int b : {branch, -branch}) {
                                if (b != branch && !both) continue;
                                const std::optional<geodesy::GeoPoint>& got = b == branch ? results[k] : other[k];
                                const auto single = scatter::groundPointForFieldAngle(c.point, alpha, ranges[k], b, c.height);
                                ASSERT_EQ(got.has_value(), single.has_value()) << ranges[k] << " km, branch " << b;
                                if (single) {
                                    EXPECT_TRUE(sameBits(got->latitude, single->latitude)) << ranges[k] << " km, branch " << b;
                                    EXPECT_TRUE(sameBits(got->longitude, single->longitude)) << ranges[k] << " km, branch " << b;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// The trace by the range rule, one solve at a time, asking goOn before each
// and reading the scatter point and height afresh for it.
std::vector<scatter::LocusPoint> stepByStepTrace(const scatter::ScatterPoint& scatterPoint, float angleDeg,
                                                 const scatter::ScatterGeometry& geometry,
                                                 const std::function<bool()>& goOn) {
    std::vector<scatter::LocusPoint> points;
    const auto alpha = static_cast<float>(angleDeg * geodesy::degToRad);
    for (int branch : {+1, -1}) {
        bool joined = false;
        const auto solve = [&](float r) {
            if (!goOn()) return std::optional<bool>{};
            const auto point = scatter::groundPointForFieldAngle(scatterPoint, alpha, r, branch, geometry.height);
            if (!point) return std::optional<bool>{false};
            points.push_back({static_cast<float>(-point->longitude * geodesy::radToDeg),
                              static_cast<float>(point->latitude * geodesy::radToDeg), joined});
            joined = true;
            return std::optional<bool>{true};
        };
        float r = geometry.horizonSlantRange;
        for (; r >= 20.0f; r = static_cast<float>(r - 20.0f)) {
            const auto solved = solve(r);
            if (!solved) return points;
            if (!*solved) break;
        }
        for (r = static_cast<float>(r + 20.0f); r >= 1.0f; r = static_cast<float>(r - 1.0f)) {
            const auto solved = solve(r);
            if (!solved) return points;
            if (!*solved) break;
        }
    }
    return points;
}

TEST(TraceLocus, ChangesBetweenPointsTakeEffectAtTheNextPoint) {
    // The step before each solve may change the height, the scatter point or
    // stop the trace, at any point of either pass: the trace gives the points
    // of the one-solve-at-a-time trace under the same changes.
    struct Case {
        const char* name;
        int atStep;
        int change;  // 0 height up 10 km, 1 declination, 2 dip, 3 longitude, 4 stop, 5 height changed and back
        bool alters = true;  // the change alters the trace (at some steps of the run below it cannot)
    };
    std::vector<Case> cases = {
        {"height at the 3rd coarse step", 3, 0},        {"height in the fine pass", 62, 0},
        {"declination at the 1st step", 1, 1},          {"declination at the 10th step", 10, 1},
        {"dip in the second branch", 80, 2},            {"longitude at the 5th step", 5, 3},
        {"stop at the 4th step", 4, 4},                 {"stop in the fine pass", 60, 4},
        {"height up and back at the 2nd step", 2, 5},   {"stop at the 1st step", 1, 4},
    };
    // Every step from the end of the first branch's coarse pass to the
    // second branch's fine pass: the first fine range (solved by the coarse
    // pass) and the second branch's ranges (solved with the first's) are
    // taken from what was solved only for the same inputs.
    for (int step = 50; step <= 130; ++step) {
        cases.push_back({"height up and back, steps 50 to 130", step, 5, false});
        cases.push_back({"declination, steps 50 to 130", step, 1, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " (step " << c.atStep << ")");
        // Run 0 step by step, run 1 the trace, run 2 step by step unchanged.
        std::vector<scatter::LocusPoint> traces[3];
        for (int run = 0; run < 3; ++run) {
            scatter::ScatterGeometry geometry;
            geometry.height = 110;
            scatter::updateScatterGeometry(geometry);
            scatter::ScatterPoint point = scatterPointAt(45.0f, 95.0f, 70.0f, 0.3f);
            int step = 0;
            const auto goOn = [&] {
                ++step;
                if (run < 2 && (step == c.atStep || (c.change == 5 && step == c.atStep + 1))) {
                    switch (c.change) {
                        case 0:
                            geometry.height = static_cast<float>(geometry.height + 10.0f);
                            scatter::updateScatterGeometry(geometry);
                            break;
                        case 1: point.field.declination = static_cast<float>(point.field.declination - 0.05f); break;
                        case 2: point.field.dip = static_cast<float>(point.field.dip + 0.01f); break;
                        case 3: point.ground.longitude = static_cast<float>(point.ground.longitude + 0.02f); break;
                        case 4: return false;
                        case 5: geometry.height = step == c.atStep ? 120.0f : 110.0f; break;
                    }
                }
                return true;
            };
            if (run != 1) {
                traces[run] = stepByStepTrace(point, 102, geometry, goOn);
            } else {
                scatter::traceLocus(point, 102, geometry, goOn,
                                    [&](const scatter::LocusPoint& p) { traces[1].push_back(p); });
            }
        }
        // The change falls inside the trace and alters it.
        EXPECT_GT(traces[2].size(), 60u);
        if (c.alters)
            EXPECT_EQ(traces[0].size() != traces[2].size() ||
                      !std::equal(traces[0].begin(), traces[0].end(), traces[2].begin(),
                                  [](const scatter::LocusPoint& a, const scatter::LocusPoint& b) {
                                      return sameBits(a.x, b.x) && sameBits(a.y, b.y);
                                  }),
                  true);
        if (traces[1].size() != traces[0].size()) {
            ADD_FAILURE() << traces[1].size() << " points traced, " << traces[0].size() << " step by step";
            continue;
        }
        for (std::size_t k = 0; k < traces[0].size(); ++k) {
            EXPECT_TRUE(sameBits(traces[1][k].x, traces[0][k].x)) << k;
            EXPECT_TRUE(sameBits(traces[1][k].y, traces[0][k].y)) << k;
            EXPECT_EQ(traces[1][k].joined, traces[0][k].joined) << k;
        }
    }
}

}  // namespace
