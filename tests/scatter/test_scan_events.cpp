// The scans of the scatter core on their own, without a screen: what they
// hand out through their events and sinks, and how they stop when asked.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DipFixtures.h"
#include "scatter/AreaSearch.h"
#include "scatter/FieldModel.h"
#include "scatter/LocusTracing.h"

namespace {

// Only height is set by hand; updateScatterGeometry then derives the other fields from it, so the
// call must follow the assignment.
scatter::ScatterGeometry geometryAt(float height) {
    scatter::ScatterGeometry geometry;
    geometry.height = height;
    scatter::updateScatterGeometry(geometry);
    return geometry;
}

// The frame of the bundled North America map: 70..10 N, 130..60 W.
map::MapFrame northAmerica() {
    map::MapFrame frame;
    frame.topLatitude = 70;
    frame.bottomLatitude = 10;
    frame.leftLongitude = -130;
    frame.rightLongitude = -60;
    // The pixel steps come from the four edges set above, so this call has to come after them.
    map::computePixelSteps(frame);
    return frame;
}

// Gathers everything one search hands out through its events. The asked member counts the calls to
// goOn, whether those calls answered true or false.
struct Recorded {
    std::vector<scatter::ScatterMark> marks;
    std::vector<float> progress;
    int noSolution = 0;
    int asked = 0;
};

scatter::AreaSearchEvents recordInto(Recorded& r, int stopAfter = -1) {
    scatter::AreaSearchEvents events;
    events.noSolution = [&r] { ++r.noSolution; };
    events.progress = [&r](float percent) { r.progress.push_back(percent); };
    events.mark = [&r](const scatter::ScatterMark& mark) { r.marks.push_back(mark); };
    // The lambda returns false only on the stopAfter-th call, because asked is counted up before
    // the comparison. With the default of -1 the count, which starts at 1 and only grows, never
    // matches, so goOn never stops the search.
    events.goOn = [&r, stopAfter] { return ++r.asked != stopAfter; };
    return events;
}

const scatter::StationRecord connecticut = {41.65f, -72.71f, "FN31PR"};
const scatter::StationRecord ohio = {39.81f, -84.29f, "EM79UT"};

TEST(ScanEvents, BothModelsHandOutMarksWithinTheConditionAndAskAfterEveryPoint) {
    const auto table = scatter::testing::latitudeOnlyTable();
    scatter::DipCell cell;
    const scatter::ScatterGeometry geometry = geometryAt(110);
    // The same search runs once with the dip table and once with the exact model at epoch 2026.0,
    // and each run is labelled by its kind.
    for (const scatter::FieldModel& model : {scatter::tableFieldModel(*table, cell), scatter::exactFieldModel(2026.0)}) {
        SCOPED_TRACE(model.kind == scatter::FieldModelKind::Exact ? "exact" : "table");
        Recorded r;
        const bool found =
            scatter::searchScatterArea(connecticut, ohio, geometry, northAmerica(), model, recordInto(r));
        EXPECT_TRUE(found);
        EXPECT_EQ(r.noSolution, 0);
        ASSERT_FALSE(r.marks.empty());
        // goOn is asked at least once for every point, and only some points are marked. Asked can
        // therefore equal the number of marks or exceed it, but never fall below it.
        EXPECT_GE(r.asked, static_cast<int>(r.marks.size()));
        ASSERT_FALSE(r.progress.empty());
        // The first progress report comes before any column is scanned.
        EXPECT_EQ(r.progress.front(), 0.0f);
        // A search that ran to its end says so, whatever columns it skipped.
        EXPECT_EQ(r.progress.back(), 100.0f);
        // A mark is only handed out for points whose deviation falls under 0.75.
        for (const scatter::ScatterMark& mark : r.marks) EXPECT_LT(mark.deviation, 0.75f);
        // Marked points are FAI points: poleward of the stations' midpoint.
        for (const scatter::ScatterMark& mark : r.marks) EXPECT_GT(mark.y, 38.0f);
    }
}

TEST(ScanEvents, AFalseGoOnStopsTheSearchAtOnce) {
    const auto table = scatter::testing::latitudeOnlyTable();
    scatter::DipCell cell;
    for (const scatter::FieldModel& model : {scatter::tableFieldModel(*table, cell), scatter::exactFieldModel(2026.0)}) {
        Recorded r;
        scatter::searchScatterArea(connecticut, ohio, geometryAt(110), northAmerica(), model, recordInto(r, 5));
        // Exactly five calls prove the search makes no further call to goOn once goOn has said
        // false.
        EXPECT_EQ(r.asked, 5);
    }
}

TEST(ScanEvents, ExactReachesThatDoNotOverlapReportNoSolution) {
    Recorded r;
    const scatter::StationRecord seattle = {47.6f, -122.3f, "CN87UO"};
    const scatter::StationRecord florida = {25.8f, -80.2f, "EL95TT"};
    EXPECT_FALSE(scatter::searchScatterArea(seattle, florida, geometryAt(110), northAmerica(),
                                            scatter::exactFieldModel(2026.0), recordInto(r)));
    EXPECT_EQ(r.noSolution, 1);
    EXPECT_TRUE(r.marks.empty());
    // With no overlap the search gives up before its first point, so goOn is never asked.
    EXPECT_EQ(r.asked, 0);
}

TEST(ScanEvents, LocusTraceHandsOutTwoPolylinesAndStopsWhenAsked) {
    scatter::ScatterPoint point;
    // The ground point is given in radians: each degree value is multiplied by the
    // degrees-to-radians factor.
    point.ground = {static_cast<float>(45 * 0.017453292519444445), static_cast<float>(90 * 0.017453292519444445)};
    point.field = scatter::fieldDirectionAt(scatter::exactFieldModel(2026.0), 45.0f, -90.0f, 110.0f);
    const scatter::ScatterGeometry geometry = geometryAt(110);
    std::vector<scatter::LocusPoint> points;
    int asked = 0;
    // Asked is counted up before the test, so this goOn always says true and both branches run to
    // their ends.
    scatter::traceLocus(point, 92, geometry, [&asked] { return ++asked > 0; },
                        [&points](const scatter::LocusPoint& p) { points.push_back(p); });
    ASSERT_GT(points.size(), 20u);
    int starts = 0;
    // A point with joined false starts a new polyline, so counting those points counts the
    // branches.
    for (const auto& p : points) starts += !p.joined;
    EXPECT_EQ(starts, 2) << "one polyline a branch";
    EXPECT_GE(asked, static_cast<int>(points.size()));

    std::vector<scatter::LocusPoint> stopped;
    int budget = 3;
    // This goOn says true three times and false from then on.
    scatter::traceLocus(point, 92, geometry, [&budget] { return budget-- > 0; },
                        [&stopped](const scatter::LocusPoint& p) { stopped.push_back(p); });
    // Every point handed out follows a true goOn, so the trace yields at most three points.
    EXPECT_LE(stopped.size(), 3u);
}

}  // namespace
