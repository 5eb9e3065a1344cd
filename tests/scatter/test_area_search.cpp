// The box of the FAI area search: the four reach points at the horizon angle
// that bound the points both stations can reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geodesy/Constants.h"
#include "map/Frames.h"
#include "map/ViewProjection.h"
#include "scatter/AreaSearch.h"
#include "scatter/FieldModel.h"
#include "scatter/ScatterGeometry.h"

namespace {

constexpr double radToDegSingle = 57.29578f;  // the search's own factor

float maxPathLengthAt(float height) {
    scatter::ScatterGeometry geometry;
    geometry.height = height;
    scatter::updateScatterGeometry(geometry);
    return geometry.maxPathLength;
}

TEST(ScatterAreaBox, TwoStationsOnFortyNorth) {
    // Worked example at h = 110 km: the box runs from 39.19 N (the reach due
    // EAST of the northern station lies 0.81 degree south of it) to 50.58 N
    // (10.58 degrees north of the southern station). A due-south reach would
    // put the southern edge near 29.4 N instead.
    const scatter::StationRecord west = {40.0f, -100.0f, "EN00MA"};
    const scatter::StationRecord east = {40.0f, -90.0f, "EN50MA"};
    const scatter::ScatterAreaBox box = scatter::scatterAreaBox(west, east, maxPathLengthAt(110));
    constexpr double quotedToTwoDecimals = 0.005;  // degrees
    EXPECT_NEAR(box.southEdgeLatRad * radToDegSingle, 39.19, quotedToTwoDecimals);
    EXPECT_NEAR(box.northEdgeLatRad * radToDegSingle, 50.58, quotedToTwoDecimals);
}

TEST(ScatterAreaBox, EdgesAgreeWithAnIndependentGreatCircle) {
    // Reference: destination points on a sphere in double precision (atan2
    // forms). The western edge is the eastern station's reach due west, the
    // eastern edge the western station's reach due east; west longitudes.
    struct Case {
        const char* name;
        scatter::StationRecord station0, station1;
        float height;
    };
    const Case cases[] = {
        {"FN31PR and EM79UT", {41.724998f, -72.708336f, "FN31PR"}, {39.808334f, -84.291664f, "EM79UT"}, 110},
        {"EN61 and DN70 at 90 km", {41.516666f, -86.958336f, "EN61MM"}, {40.516666f, -104.958336f, "DN70MM"}, 90},
        {"north-south pair at 120 km", {55.0f, -100.0f, "EO"}, {30.0f, -98.0f, "EM"}, 120},
    };
    constexpr double tolerance = 2e-6;  // radians: single rounding of the steps
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double theta = maxPathLengthAt(c.height) / 12730.0;
        const double d2r = geodesy::degToRad;
        const auto& eastern = c.station0.longitude > c.station1.longitude ? c.station0 : c.station1;
        const auto& western = c.station0.longitude > c.station1.longitude ? c.station1 : c.station0;
        const auto& northern = c.station0.latitude > c.station1.latitude ? c.station0 : c.station1;
        const auto& southern = c.station0.latitude > c.station1.latitude ? c.station1 : c.station0;
        // Along bearing 90 or 270 degrees from latitude p over theta.
        const auto sideways = [&](double p, double sign, double& latitude, double& lonChange) {
            latitude = std::asin(std::sin(p) * std::cos(theta));
            lonChange = sign * std::atan2(std::sin(theta) * std::cos(p), std::cos(theta) - std::sin(p) * std::sin(latitude));
        };
        double latitude = 0, change = 0;
        const scatter::ScatterAreaBox box = scatter::scatterAreaBox(c.station0, c.station1, maxPathLengthAt(c.height));
        sideways(eastern.latitude * d2r, -1, latitude, change);
        EXPECT_NEAR(box.westEdgeLonWestRad, -eastern.longitude * d2r - change, tolerance)
            << "due west of the eastern station";
        sideways(western.latitude * d2r, +1, latitude, change);
        EXPECT_NEAR(box.eastEdgeLonWestRad, -western.longitude * d2r - change, tolerance)
            << "due east of the western station";
        sideways(northern.latitude * d2r, +1, latitude, change);
        EXPECT_NEAR(box.southEdgeLatRad, latitude, tolerance) << "due east of the northern station";
        EXPECT_NEAR(box.northEdgeLatRad, southern.latitude * d2r + theta, tolerance)
            << "due north of the southern station";
    }
}

TEST(ScatterAreaBox, TheOrderOfTheStationsDoesNotMatter) {
    const scatter::StationRecord a = {41.724998f, -72.708336f, "FN31PR"};
    const scatter::StationRecord b = {39.808334f, -84.291664f, "EM79UT"};
    const float length = maxPathLengthAt(110);
    const scatter::ScatterAreaBox forward = scatter::scatterAreaBox(a, b, length);
    const scatter::ScatterAreaBox backward = scatter::scatterAreaBox(b, a, length);
    EXPECT_EQ(forward.westEdgeLonWestRad, backward.westEdgeLonWestRad);
    EXPECT_EQ(forward.eastEdgeLonWestRad, backward.eastEdgeLonWestRad);
    EXPECT_EQ(forward.southEdgeLatRad, backward.southEdgeLatRad);
    EXPECT_EQ(forward.northEdgeLatRad, backward.northEdgeLatRad);
}

TEST(ScatterAreaBox, ReachesThatDoNotOverlap) {
    // 32 degrees of longitude apart on 40 N: each reaches about 13.8 degrees
    // of longitude sideways, so E's westward reach stops short of W's eastward
    // reach (in west longitude, westEdge < eastEdge): "No solution."
    const scatter::StationRecord a = {40.0f, -72.0f, "FN20"};
    const scatter::StationRecord b = {40.0f, -104.0f, "DN70"};
    const scatter::ScatterAreaBox box = scatter::scatterAreaBox(a, b, maxPathLengthAt(110));
    EXPECT_LT(box.westEdgeLonWestRad, box.eastEdgeLonWestRad);
    EXPECT_GT(box.northEdgeLatRad, box.southEdgeLatRad) << "the latitudes still overlap";
}

// Everything an exact search hands out, in order.
struct SearchRecord {
    std::vector<scatter::ScatterMark> marks;
    std::vector<float> progress;
    int noSolution = 0;
    long steps = 0;  // the step boundaries asked (goOn)
    long evaluated = 0;
    bool success = false;
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSame(const SearchRecord& every, const SearchRecord& passing) {
    ASSERT_EQ(every.marks.size(), passing.marks.size());
    for (std::size_t i = 0; i < every.marks.size(); ++i) {
        const scatter::ScatterMark& a = every.marks[i];
        const scatter::ScatterMark& b = passing.marks[i];
        ASSERT_TRUE(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.deviation, b.deviation) &&
                    a.screenX == b.screenX && a.screenY == b.screenY)
            << "mark " << i << " at pixel " << a.screenX << ", " << a.screenY;
    }
    EXPECT_EQ(every.progress, passing.progress);
    EXPECT_EQ(every.noSolution, passing.noSolution);
    EXPECT_EQ(every.steps, passing.steps);
    EXPECT_EQ(every.success, passing.success);
}

// An exact search at 2026.0; `f8AtStep` > 0: the height moves on by F8's
// rule (110, 120, 90, 100) at that step boundary.
SearchRecord searchExactly(const map::ViewProjection& view, const scatter::StationRecord& s0,
                           const scatter::StationRecord& s1, float heightKm, bool everyPixel, long f8AtStep = 0) {
    scatter::ScatterGeometry geometry;
    geometry.height = heightKm;
    scatter::updateScatterGeometry(geometry);
    const scatter::FieldModel field = scatter::exactFieldModel(2026.0);
    SearchRecord record;
    scatter::AreaSearchEvents events;
    events.noSolution = [&] { ++record.noSolution; };
    events.progress = [&](float percent) { record.progress.push_back(percent); };
    events.mark = [&](const scatter::ScatterMark& mark) { record.marks.push_back(mark); };
    events.goOn = [&] {
        if (++record.steps == f8AtStep) {
            geometry.height = geometry.height >= 120 ? 90.0f : geometry.height + 10.0f;
            scatter::updateScatterGeometry(geometry);
        }
        return true;
    };
    scatter::PixelSkipping skipping;
    skipping.everyPixel = everyPixel;
    skipping.evaluated = &record.evaluated;
    record.success = scatter::searchScatterArea(s0, s1, geometry, view, field, events, skipping);
    return record;
}

struct SearchCase {
    std::string name;
    map::ViewProjection view;
    scatter::StationRecord station0, station1;
    float heightKm = 110;
};

map::ViewProjection frameView(const map::MapRect& rect) { return map::frameProjection(map::frameOfRect(rect)); }

// The continent-sized frames of the benchmarks (squares' centres).
std::vector<SearchCase> atlasCases() {
    return {{"Europe JN45-JO62", frameView({60, 35, -5, 25}), {45.5f, 9.0f, "JN45"}, {52.5f, 13.0f, "JO62"}},
            {"Japan PM95-PM53", frameView({50, 25, 122, 152}), {35.5f, 139.0f, "PM95"}, {33.5f, 131.0f, "PM53"}},
            {"South America GG66-GF49", frameView({15, -57, -95, -30}), {-23.5f, -47.0f, "GG66"},
             {-30.5f, -51.0f, "GF49"}},
            {"Pacific RH91-AH16 across 180", frameView({10, -30, 160, 220}), {-18.5f, 179.0f, "RH91"},
             {-13.5f, -177.0f, "AH16"}},
            {"North America FN31PR-EM79UT", frameView({70, 10, -130, -60}), {41.724998f, -72.708336f, "FN31PR"},
             {39.808334f, -84.291664f, "EM79UT"}},
            {"the azimuthal view of 1,000 km about PM95",
             map::azimuthalProjection(map::frameOfRect({44, 26, 126, 152}), 35.5, 139.0, 1000),
             {35.5f, 139.0f, "PM95"}, {33.5f, 131.0f, "PM53"}}};
}

TEST(PixelSkipping, TheAtlasFramesAndTheAzimuthalViewMarkAsWhenEveryPixelIsEvaluated) {
    for (const SearchCase& c : atlasCases()) {
        SCOPED_TRACE(c.name);
        const SearchRecord every = searchExactly(c.view, c.station0, c.station1, c.heightKm, true);
        const SearchRecord passing = searchExactly(c.view, c.station0, c.station1, c.heightKm, false);
        expectSame(every, passing);
        EXPECT_GT(every.marks.size(), 50u);
        EXPECT_EQ(every.evaluated, every.steps) << "every pixel reached evaluated once";
        EXPECT_LE(passing.evaluated, every.evaluated);
    }
}

TEST(PixelSkipping, OnTheEuropeanFrameMostPixelsArePassedOver) {
    const SearchCase c = atlasCases().front();
    const SearchRecord passing = searchExactly(c.view, c.station0, c.station1, c.heightKm, false);
    EXPECT_LT(passing.evaluated, passing.steps / 2) << passing.evaluated << " of " << passing.steps;
}

TEST(PixelSkipping, RandomFramesStationsAndViewsMarkAsWhenEveryPixelIsEvaluated) {
    // Frames from 6 to 90 degrees wide anywhere (poles, 180 degrees), two
    // stations within the frame and reach of each other, at the four heights;
    // azimuthal views of 600 to 8,000 km about one of the stations.
    std::mt19937 random(3636);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::size_t marks = 0;
    long evaluated = 0, steps = 0;
    for (int i = 0; i < 10; ++i) {
        const float heightKm = 90.0f + 10.0f * static_cast<float>(i % 4);
        const int width = 6 + static_cast<int>(84 * unit(random) * unit(random));
        const int height = std::max(2, width / 2);
        const int top = static_cast<int>(-90 + height + (180 - height) * unit(random));
        const int left = static_cast<int>(-180 + 360 * unit(random));
        const map::MapRect rect{top, top - height, left, left + width};
        const float lat0 = static_cast<float>(top - height * unit(random));
        const float lon0 = static_cast<float>(left + width * unit(random));
        float lat1 = lat0 + static_cast<float>(16 * unit(random) - 8);
        lat1 = std::clamp(lat1, -89.0f, 89.0f);
        float lon1 = lon0 + static_cast<float>(20 * unit(random) - 10);
        if (lon1 > 180) lon1 -= 360;
        const scatter::StationRecord s0{lat0, lon0 > 180 ? lon0 - 360 : lon0, "AA00AA"};
        const scatter::StationRecord s1{lat1, lon1, "BB00BB"};
        const map::ViewProjection view =
            i % 3 == 2 && std::fabs(lat0) < 85
                ? map::azimuthalProjection(map::frameOfRect(rect), lat0, s0.longitude, 600 + 7400 * unit(random))
                : frameView(rect);
        SCOPED_TRACE("case " + std::to_string(i) + ": frame " + std::to_string(top) + " " + std::to_string(left) +
                     " " + std::to_string(width) + (view.kind == map::ViewKind::Azimuthal ? ", azimuthal" : "") +
                     ", stations " + std::to_string(lat0) + " " + std::to_string(lon0) + " and " +
                     std::to_string(lat1) + " " + std::to_string(lon1));
        const SearchRecord every = searchExactly(view, s0, s1, heightKm, true);
        const SearchRecord passing = searchExactly(view, s0, s1, heightKm, false);
        expectSame(every, passing);
        marks += every.marks.size();
        evaluated += passing.evaluated;
        steps += passing.steps;
    }
    EXPECT_GT(marks, 500u);
    EXPECT_LT(evaluated, steps * 3 / 4) << "pixels were passed over";
}

TEST(PixelSkipping, F8MidSearchMarksAsWhenEveryPixelIsEvaluated) {
    // The height moves at a step boundary early in the scan, in the middle
    // and near its end: pixels passed over before are evaluated after all at
    // the height of their turn, and none is passed over after.
    for (const SearchCase& c : {atlasCases()[0], atlasCases()[5]}) {
        const long steps = searchExactly(c.view, c.station0, c.station1, c.heightKm, true).steps;
        const bool disc = c.view.kind == map::ViewKind::Azimuthal;
        for (const long at : disc ? std::vector<long>{steps / 2 + 7} : std::vector<long>{steps / 20, steps / 2 + 7, steps - 300}) {
            SCOPED_TRACE(c.name + ", F8 at step " + std::to_string(at));
            const SearchRecord every = searchExactly(c.view, c.station0, c.station1, c.heightKm, true, at);
            const SearchRecord passing = searchExactly(c.view, c.station0, c.station1, c.heightKm, false, at);
            expectSame(every, passing);
        }
    }
}

}  // namespace
