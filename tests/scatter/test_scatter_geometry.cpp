// The scattering height and the three quantities derived from it.
#include <gtest/gtest.h>

#include <cmath>

#include "scatter/ScatterGeometry.h"

namespace {

TEST(UpdateScatterGeometry, HeightTable) {
    struct Case {
        float height;             // km
        float horizonAngle;       // rad, quoted to 5 decimals
        float maxPathLength;      // km, quoted to 0.1
        float horizonSlantRange;  // km, quoted to 0.1
    };
    // The table of the four heights the program can hold.
    const Case cases[] = {
        {90.0f, 0.16718f, 2128.2f, 1074.2f},
        {100.0f, 0.17611f, 2241.9f, 1132.7f},
        {110.0f, 0.18459f, 2349.8f, 1188.4f},
        {120.0f, 0.19267f, 2452.7f, 1241.8f},
    };
    constexpr float quotedAngle = 0.000005f;  // half a unit of the 5th decimal
    constexpr float quotedKm = 0.05f;         // half a unit of the 1st decimal
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        scatter::ScatterGeometry geometry;
        geometry.height = c.height;
        scatter::updateScatterGeometry(geometry);
        EXPECT_EQ(geometry.height, c.height);
        EXPECT_NEAR(geometry.horizonAngle, c.horizonAngle, quotedAngle);
        EXPECT_NEAR(geometry.maxPathLength, c.maxPathLength, quotedKm);
        EXPECT_NEAR(geometry.horizonSlantRange, c.horizonSlantRange, quotedKm);

        // The area search recovers the angle from the path length, exactly.
        EXPECT_EQ(geometry.maxPathLength / 12730.0f, geometry.horizonAngle);

        // Independent reference: the tangent from a station to the layer,
        // sqrt(2 R h + h^2), and the angle acos(R / (R + h)). The law of
        // cosines with R^2 held as 40513224 (one less than 6365^2) keeps
        // within a few metres of it.
        const double h = c.height;
        EXPECT_NEAR(geometry.horizonSlantRange, std::sqrt(2.0 * 6365.0 * h + h * h), 0.01);
        EXPECT_NEAR(geometry.horizonAngle, std::acos(6365.0 / (6365.0 + h)), 1e-6);
    }
}

TEST(UpdateScatterGeometry, DefaultHeightIs110Kilometres) {
    scatter::ScatterGeometry geometry;
    EXPECT_EQ(geometry.height, 110.0f);
    scatter::updateScatterGeometry(geometry);
    EXPECT_NEAR(geometry.maxPathLength, 2349.8f, 0.05f);
}

TEST(UpdateScatterGeometry, RecomputesEveryFieldFromTheHeight) {
    scatter::ScatterGeometry geometry;
    geometry.height = 90.0f;
    scatter::updateScatterGeometry(geometry);
    const scatter::ScatterGeometry at90 = geometry;
    geometry.height = 120.0f;
    scatter::updateScatterGeometry(geometry);
    EXPECT_GT(geometry.horizonAngle, at90.horizonAngle);
    EXPECT_GT(geometry.maxPathLength, at90.maxPathLength);
    EXPECT_GT(geometry.horizonSlantRange, at90.horizonSlantRange);
    geometry.height = 90.0f;
    scatter::updateScatterGeometry(geometry);
    EXPECT_EQ(geometry.horizonAngle, at90.horizonAngle);
    EXPECT_EQ(geometry.maxPathLength, at90.maxPathLength);
    EXPECT_EQ(geometry.horizonSlantRange, at90.horizonSlantRange);
}

}  // namespace
