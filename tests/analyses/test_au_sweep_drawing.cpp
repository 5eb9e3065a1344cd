// F3's and F4's isocline scans draw the AU sweep's events and nothing else:
// each point in range in colour 11 and its partner locus around it.
#include <gtest/gtest.h>

#include "../support/ScriptRun.h"
#include "features/AuScan.h"
#include "scatter/AuSweep.h"
#include "scatter/LocusTracing.h"

namespace {

// The bundled program, started, with the analysis running.
struct Started {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io};
    // Startup runs inside the bundled data folder so the map and dip table load from there; the
    // field model and epoch are set afterwards, overriding whatever startup chose.
    explicit Started(scatter::FieldModelKind kind) {
        testsupport::InDirectory in(testsupport::bundledDataDir());
        app::startUp(program);
        program.state.fieldModel = kind;
        program.state.fieldEpoch = 2026.0;
        program.state.analysisRunning = true;
    }
};

// The sweep's events drawn onto `screen` as a caller without the program
// would: the points, and every locus traced to its end.
scatter::AuSweepEvents drawnOnto(display::Screen& screen, const scatter::ScatterGeometry& geometry, int colour,
                                 scatter::ScatterPoint& last) {
    scatter::AuSweepEvents events;
    // Every point is drawn in the isocline point colour whatever the case's colour, so the test
    // can count points and loci apart afterwards.
    events.point = [&screen](float x, float y) { display::drawPixel(screen, x, y, features::isoclinePointColour); };
    events.locus = [&screen, &geometry, &last, colour](const scatter::ScatterPoint& point, float angle) {
        // The point each locus starts from is recorded; after the sweep `last` holds the final
        // locus's point, which the program's scatter point must match.
        last = point;
        // Reset for every locus, so a joined point never draws a line from the end of the previous
        // locus.
        float lastX = 0, lastY = 0;
        // The stop check always answers true, so each locus is traced to its end.
        scatter::traceLocus(
            point, angle, geometry, [] { return true; },
            [&](const scatter::LocusPoint& p) {
                if (p.joined) {
                    display::drawLine(screen, lastX, lastY, p.x, p.y, colour);
                } else {
                    display::drawPixel(screen, p.x, p.y, colour);
                }
                lastX = p.x;
                lastY = p.y;
            });
    };
    // Never asks the sweep to stop, so every isocline point in range is handed out.
    events.goOn = [] { return true; };
    return events;
}

TEST(AuSweepDrawing, TheScansDrawExactlyWhatTheSweepHandsOut) {
    struct Case {
        const char* name;
        scatter::FieldModelKind kind;
        float latitude, longitude;  // FN31PR, EN61MM
        float dip, step;
        int colour;
    };
    // Step 0.2 with colour 5 is F4's K = 7 boundary; step 0.66 is an F3 isocline, in colour 1
    // below dip 71 and colour 5 from 71 on.
    const Case cases[] = {
        {"table, F4 K = 7", scatter::FieldModelKind::Table, 41.725f, -72.708336f, 70.2f, 0.2f, 5},
        {"table, an F3 isocline", scatter::FieldModelKind::Table, 41.516666f, -86.958336f, 73.0f, 0.66f, 1},
        {"exact, an F3 isocline", scatter::FieldModelKind::Exact, 41.725f, -72.708336f, 71.0f, 0.66f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started run(c.kind);
        kernel::ProgramState& state = run.program.state;
        const features::AuStation station = {
            {c.latitude, c.longitude},
            {static_cast<float>(c.latitude * geodesy::degToRad), static_cast<float>(-c.longitude * geodesy::degToRad)}};

        // Both pictures start from the same screen, so any later difference comes from the drawing
        // alone.
        display::Screen expected = run.io.screen;
        scatter::ScatterPoint last;
        bool sweptFound = false;
        if (c.kind == scatter::FieldModelKind::Exact) {
            // The model's epoch 2026 matches the program's field epoch set in `Started`, so sweep
            // and scan evaluate the same field.
            const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
            scatter::ExactAuSweep sweep = scatter::startExactAuSweep(model, station, state.scatterGeometry);
            sweptFound = scatter::sweepIsoclineExact(station, sweep, c.dip, c.step, model, state.mapFrame,
                                                     state.scatterGeometry,
                                                     drawnOnto(expected, state.scatterGeometry, c.colour, last))
                             .found;
        } else {
            // No kept readings (nullptr): the sweep searches the table afresh on every meridian.
            sweptFound = scatter::sweepIsocline(station, c.dip, c.step, state.dipTable, nullptr, state.scatterGeometry,
                                                drawnOnto(expected, state.scatterGeometry, c.colour, last))
                             .found;
        }
        // Without a found isocline both screens would stay unchanged and the comparison below
        // would pass without testing anything.
        ASSERT_TRUE(sweptFound);

        const display::Screen before = run.io.screen;
        bool found = false;
        if (c.kind == scatter::FieldModelKind::Exact) {
            features::ExactAuScan scan = features::startExactAuScan(run.program, station);
            found = features::scanIsoclineExact(run.program, station, scan, c.dip, c.step, c.colour);
        } else {
            found = features::scanIsocline(run.program, station, c.dip, c.step, c.colour);
        }
        EXPECT_TRUE(found);
        int points = 0, loci = 0;
        for (std::size_t k = 0; k < before.pixels.size(); ++k) {
            // Any changed pixel not in the point colour counts as a locus pixel.
            if (before.pixels[k] == run.io.screen.pixels[k]) continue;
            (run.io.screen.pixels[k] == features::isoclinePointColour ? points : loci) += 1;
        }
        EXPECT_GT(points, 10);
        EXPECT_GT(loci, 100);
        // Equal whole screens mean the scan draws nothing beyond what the sweep's events draw.
        EXPECT_TRUE(run.io.screen.pixels == expected.pixels) << "the scan's picture is the sweep's";
        const scatter::ScatterPoint& left = state.scatterPoint;
        // The four fields are compared exactly: the scan must leave the scatter point where the
        // last locus started.
        EXPECT_TRUE(left.ground.latitude == last.ground.latitude && left.ground.longitude == last.ground.longitude &&
                    left.field.dip == last.field.dip && left.field.declination == last.field.declination)
            << "the scatter point is left at the last point's";
    }
}

}  // namespace
