// traceLocus on the bundled map: each branch one polyline from the horizon
// end inwards, 20 km steps and then 1 km steps from 20 km beyond the last
// coarse solution, the pen lifted between the branches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/ScriptRun.h"
#include "geodesy/Constants.h"
#include "scatter/FieldGeometry.h"
#include "analyses/ScatterDrawing.h"
#include "scatter/LocusTracing.h"
#include "scatter/ScatterGeometry.h"

namespace {

const std::filesystem::path dataDir = QUORVANE_DATA_DIR;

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
    shell::Program program{io};
    TracedProgram() {
        testsupport::InDirectory in(dataDir);
        shell::startUp(program);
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
        shell::ProgramState& state = traced.program.state;
        state.scatterGeometry.height = c.height;
        scatter::updateScatterGeometry(state.scatterGeometry);
        state.scatterPoint = scatterPointAt(45.0f, 95.0f, 70.0f, c.declination);

        platform::Screen expected = traced.io.screen;
        const auto alpha = static_cast<float>(c.angle * geodesy::degToRad);
        std::size_t vertexCount = 0;
        for (int branch : {+1, -1}) {
            const auto vertices = branchVertices(state.scatterPoint, alpha, state.scatterGeometry.horizonSlantRange,
                                                 c.height, branch);
            vertexCount += vertices.size();
            for (std::size_t k = 0; k < vertices.size(); ++k) {
                const geodesy::GeoPoint& v = vertices[k];
                if (k == 0) {
                    platform::drawPixel(expected, v.longitude, v.latitude, c.colour);
                } else {
                    platform::drawLine(expected, vertices[k - 1].longitude, vertices[k - 1].latitude, v.longitude,
                                       v.latitude, c.colour);
                }
            }
        }

        const platform::Screen before = traced.io.screen;
        analyses::traceLocus(traced.program, c.angle, c.colour);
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

}  // namespace
