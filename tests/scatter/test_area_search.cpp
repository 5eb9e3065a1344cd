// The box of the FAI area search: the four reach points at the horizon angle
// that bound the points both stations can reach.
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/Constants.h"
#include "scatter/AreaSearch.h"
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

}  // namespace
