// Spherical geometry: the two inverse functions with their own pi constants,
// great-circle bearing and distance, destination points with the pole guards,
// and the pixel-to-position conversion of the map view.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "geodesy/SphericalGeometry.h"

namespace {

using namespace geodesy;

constexpr double pi = std::numbers::pi;

float radians(double degrees) {
    return static_cast<float>(degrees * degToRad);
}

// The single nearest pi/2, the limit of arcsin at +-1.
constexpr float halfPiSingle = static_cast<float>(pi / 2);

TEST(InverseTrigonometry, WorkedValues) {
    struct Case {
        const char* name;
        float value;
        float expected;
    };
    const Case cases[] = {
        // arccos's own cases: exact 0 and the single pi.
        {"arccos(1)", arccos(1.0f), 0.0f},
        {"arccos(-1)", arccos(-1.0f), 3.1415927410125732f},
        // 1.570796 held as a single, not pi/2: 2.4e-7 short of it.
        {"arccos(0)", arccos(0.0f), 1.570796012878418f},
        // pi/6 to single precision (quoted as 0.5236).
        {"arcsin(0.5)", arcsin(0.5f), static_cast<float>(pi / 6)},
        {"arcsin(-0.5)", arcsin(-0.5f), static_cast<float>(-pi / 6)},
        {"arcsin(0)", arcsin(0.0f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.value, c.expected);
    }
    EXPECT_EQ(arccos(1.0f), 0.0f);
    EXPECT_EQ(arccos(-1.0f), piSingle);
    EXPECT_EQ(arccos(0.0f), arccosHalfPi);
    EXPECT_NEAR(arcsin(0.5f), 0.5236f, 0.00005f);
}

TEST(InverseTrigonometry, LimitsAtAndBeyondOne) {
    // |x| >= 1 (from rounding): the limit values, never a NaN.
    struct Case {
        const char* name;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"arcsin(1)", arcsin(1.0f), halfPiSingle},
        {"arcsin(-1)", arcsin(-1.0f), -halfPiSingle},
        {"arcsin(1.0000001)", arcsin(1.0000001f), halfPiSingle},
        {"arcsin(-3)", arcsin(-3.0f), -halfPiSingle},
        {"arcsin(inf)", arcsin(INFINITY), halfPiSingle},
        {"arccos(1.0000001)", arccos(1.0000001f), 0.0f},
        {"arccos(-1.0000001)", arccos(-1.0000001f), piSingle},
        {"arccos(-inf)", arccos(-INFINITY), piSingle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
}

TEST(InverseTrigonometry, FollowTheLibraryFunctionsInside) {
    // Independent reference: std::asin / std::acos in double. arccos carries
    // the 2.4e-7 shortfall of its 1.570796; the rest is single rounding.
    constexpr double tolerance = 1e-6;  // radians
    for (int k = -999; k <= 999; k += 7) {
        const float x = static_cast<float>(k / 1000.0);
        SCOPED_TRACE(x);
        EXPECT_NEAR(arcsin(x), std::asin(static_cast<double>(x)), tolerance);
        EXPECT_NEAR(arccos(x), std::acos(static_cast<double>(x)), tolerance);
    }
}

TEST(BearingAndDistance, WorkedExamples) {
    struct Case {
        const char* name;
        float lat1, lon1, lat2, lon2;  // radian form
        float bearing;
        float distance;
    };
    // Quoted examples: 1.57079 is this operation's pi/2 (0.00036 degree short);
    // 0.17453 rad is 10 degrees of arc (1111 km).
    const Case cases[] = {
        {"to itself", 0.3f, 0.2f, 0.3f, 0.2f, 0.0f, 0.0f},
        {"0,0 to 0,10E", 0.0f, 0.0f, 0.0f, radians(10), 1.57079f, 0.17453f},
        {"0,0 to 0,10W", 0.0f, 0.0f, 0.0f, radians(-10), static_cast<float>(twoPiDouble - 1.57079f), 0.17453f},
        // q reaches 1.000035 and is taken as 1.
        {"10N to 20N", radians(10), 0.0f, radians(20), 0.0f, 0.0f, 0.17453f},
        {"20N to 10N", radians(20), 0.5f, radians(10), 0.5f, piSingle, 0.17453f},
    };
    constexpr float quotedToFiveDecimals = 0.000005f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BearingDistance r = bearingAndDistance(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_FLOAT_EQ(r.bearing, c.bearing);
        EXPECT_NEAR(r.distance, c.distance, quotedToFiveDecimals);
    }
    EXPECT_EQ(bearingAndDistance(0.0f, 0.0f, 0.0f, radians(10)).bearing, bearingHalfPi);
}

TEST(BearingAndDistance, AgreesWithAnIndependentGreatCircle) {
    // Reference: the atan2 forms of the initial course and the central angle
    // in double, for points at least 0.1 rad apart. The course comes from its
    // cosine q through arccos: away from north and south that costs the
    // 6.3e-6 shortfall of 1.57079 and single rounding; near north or south
    // (|sin course| < 0.2) the cosine is flat, and with q = y / x from single
    // steps (x small at high latitudes) a few rounding steps of q move the
    // course by up to sqrt(2 dq), 0.006 rad on a meridian at 80 degrees; the
    // tolerance there only tells north from south and east from west.
    constexpr double distanceTolerance = 1e-5;  // radians
    constexpr double courseTolerance = 1e-4;    // radians
    constexpr double flatCourseTolerance = 1e-2;  // radians
    for (int a = -80; a <= 80; a += 20) {
        for (int b = -80; b <= 80; b += 20) {
            for (int dl = -170; dl <= 170; dl += 17) {
                const float lat1 = radians(a);
                const float lat2 = radians(b);
                const float lon1 = radians(10);
                const float lon2 = radians(10 + dl);
                const double p1 = lat1;
                const double p2 = lat2;
                const double l = static_cast<double>(lon2) - lon1;
                const double d = std::acos(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(l));
                if (d < 0.1 || d > pi - 0.1) {
                    continue;
                }
                double course = std::atan2(std::sin(l) * std::cos(p2),
                                           std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(l));
                if (course < 0) {
                    course += 2 * pi;
                }
                SCOPED_TRACE(testing::Message() << a << " " << b << " " << dl);
                const BearingDistance r = bearingAndDistance(lat1, lon1, lat2, lon2);
                EXPECT_NEAR(r.distance, d, distanceTolerance);
                // Compared on the circle, so that 2 pi - e and e count as close.
                const double error = std::fabs(std::remainder(static_cast<double>(r.bearing) - course, 2 * pi));
                const bool flat = std::fabs(std::sin(course)) < 0.2;
                EXPECT_LE(error, flat ? flatCourseTolerance : courseTolerance) << r.bearing << " vs " << course;
            }
        }
    }
}

TEST(BearingAndDistance, LimitCasesGiveLimitValues) {
    // Antipodal points: distance pi (single), course due north.
    for (const auto& points : {std::array<float, 4>{0.0f, 0.0f, 0.0f, static_cast<float>(pi)},
                               std::array<float, 4>{0.5f, 0.0f, -0.5f, static_cast<float>(pi)},
                               std::array<float, 4>{halfPiSingle, 0.0f, -halfPiSingle, 0.0f}}) {
        const BearingDistance r = bearingAndDistance(points[0], points[1], points[2], points[3]);
        EXPECT_EQ(r.distance, piSingle);
        EXPECT_EQ(r.bearing, 0.0f);
    }
    // Distinct points so close that c rounds to 1: distance 0 and the course
    // straight to the other latitude.
    const BearingDistance north = bearingAndDistance(0.5f, 0.1f, 0.50001f, 0.1f);
    EXPECT_EQ(north.distance, 0.0f);
    EXPECT_EQ(north.bearing, 0.0f);
    const BearingDistance south = bearingAndDistance(0.50001f, 0.1f, 0.5f, 0.1f);
    EXPECT_EQ(south.distance, 0.0f);
    EXPECT_EQ(south.bearing, piSingle);
}

// Reference destination in double, returned in west-radian form 0..2 pi.
GeoPoint referenceDestination(double bearing, double d, double lat1, double west1) {
    const double lat2 = std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(bearing));
    const double eastTurn =
        std::atan2(std::sin(bearing) * std::sin(d) * std::cos(lat1), std::cos(d) - std::sin(lat1) * std::sin(lat2));
    double west2 = west1 - eastTurn;
    west2 -= 2 * pi * std::floor(west2 / (2 * pi));
    return GeoPoint{static_cast<float>(lat2), static_cast<float>(west2)};
}

TEST(DestinationPoint, WorkedExamples) {
    // East along the equator over 0.1 rad: east longitude 0.1 comes back as
    // 2 pi - 0.1 west (6.1832).
    const GeoPoint east = destinationPoint(static_cast<float>(halfPiDouble), 0.1f, 0.0f, 0.0f);
    EXPECT_NEAR(east.latitude, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(east.longitude, static_cast<float>(twoPiDouble - 0.1));
    EXPECT_NEAR(east.longitude, 6.1832f, 0.00005f);

    // West along the equator raises the west longitude.
    const GeoPoint west = destinationPoint(static_cast<float>(3 * halfPiDouble), 0.1f, 0.0f, 1.0f);
    EXPECT_NEAR(west.latitude, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(west.longitude, 1.1f);

    // Across the pole: from 80 N due north over 20 degrees back to 80 N; c is
    // -0.999998, so the start longitude is kept exactly.
    const GeoPoint acrossPole = destinationPoint(0.0f, radians(20), radians(80), 1.0f);
    EXPECT_NEAR(acrossPole.latitude, radians(80), 1e-6f);
    EXPECT_EQ(acrossPole.longitude, 1.0f);

    // 89.95 N is held at 89.9 N (1.5690510 rad), in both hemispheres.
    const GeoPoint nearNorthPole = destinationPoint(0.0f, radians(9.95), radians(80), 1.0f);
    EXPECT_FLOAT_EQ(nearNorthPole.latitude, 1.5690510241296665f);
    EXPECT_EQ(nearNorthPole.latitude, static_cast<float>(destinationLatitudeLimit));
    const GeoPoint nearSouthPole = destinationPoint(static_cast<float>(piDouble), radians(9.95), radians(-80), 1.0f);
    EXPECT_EQ(nearSouthPole.latitude, -static_cast<float>(destinationLatitudeLimit));
}

TEST(DestinationPoint, AgreesWithAnIndependentDestination) {
    // Away from the poles and from courses so close to a meridian that the
    // longitude moves by less than 0.01 rad: there the near-unity guard
    // (|c| > 0.99999, a turn below 0.0045 rad) keeps the longitude on purpose,
    // and arccos of a cosine near 1 is coarse in single precision.
    constexpr double tolerance = 2e-5;  // radians
    for (int lat = -60; lat <= 60; lat += 15) {
        for (int course = 5; course < 360; course += 20) {
            for (double d : {0.05, 0.2, 0.5}) {
                SCOPED_TRACE(testing::Message() << lat << " " << course << " " << d);
                const float bearing = radians(course);
                const float start = radians(lat);
                const float startWest = 2.0f;
                const GeoPoint got = destinationPoint(bearing, static_cast<float>(d), start, startWest);
                const GeoPoint want = referenceDestination(bearing, d, start, startWest);
                if (std::fabs(want.longitude - startWest) < 0.01f) {
                    continue;  // within the near-unity guard: longitude kept on purpose
                }
                EXPECT_NEAR(got.latitude, want.latitude, tolerance);
                EXPECT_NEAR(got.longitude, want.longitude, tolerance);
                EXPECT_GE(got.longitude, 0.0f);
                EXPECT_LE(got.longitude, static_cast<float>(twoPiDouble));
            }
        }
    }
}

TEST(DestinationPoint, StartOnAPoleGivesFiniteLimits) {
    // From exactly 90 degrees (the single pi/2) every course leads south:
    // the latitude falls by the distance, nothing is a NaN.
    for (float start : {halfPiSingle, -halfPiSingle}) {
        for (float bearing : {0.0f, 1.0f, 3.0f, 5.0f}) {
            SCOPED_TRACE(testing::Message() << start << " " << bearing);
            const GeoPoint p = destinationPoint(bearing, 0.2f, start, 1.0f);
            EXPECT_NEAR(std::fabs(p.latitude), halfPiSingle - 0.2f, 1e-5f);
            EXPECT_TRUE(std::isfinite(p.longitude));
            EXPECT_GE(p.longitude, 0.0f);
            EXPECT_LE(p.longitude, static_cast<float>(twoPiDouble));
        }
    }
    // Distance 0 from the pole: held at 89.9, longitude kept.
    const GeoPoint still = destinationPoint(0.0f, 0.0f, halfPiSingle, 1.0f);
    EXPECT_EQ(still.latitude, static_cast<float>(destinationLatitudeLimit));
    EXPECT_EQ(still.longitude, 1.0f);
}

}  // namespace
