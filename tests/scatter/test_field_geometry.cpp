// Field direction from the dip table, the field angle between a field line
// and a line of sight, and its inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <numbers>
#include <optional>

#include "geodesy/Constants.h"
#include "geodesy/SphericalGeometry.h"
#include "scatter/FieldGeometry.h"
#include "tests/scatter/DipFixtures.h"
#include "tests/scatter/FieldAngleReference.h"

namespace {

using geodesy::GeoPoint;
using scatter::FieldAngle;
using scatter::FieldDirection;
using scatter::ScatterPoint;

constexpr double pi = std::numbers::pi;
constexpr float height = 110.0f;  // km

float radians(double degrees) {
    return static_cast<float>(degrees * geodesy::degToRad);
}

using fieldref::reference;
using fieldref::Reference;

ScatterPoint scatterPointAt(double latDeg, double westDeg, double dipDeg, double declinationDeg) {
    ScatterPoint sp;
    sp.ground = GeoPoint{radians(latDeg), radians(westDeg)};
    sp.field = FieldDirection{radians(dipDeg), radians(declinationDeg)};
    return sp;
}

// Ground stations around a sub-scatter point, inside the horizon at 110 km
// (0.1846 rad): every 10 degrees of bearing, at several distances.
template <typename Visit>
void forStationsAround(const ScatterPoint& sp, Visit visit) {
    for (int bearing = 0; bearing < 360; bearing += 10) {
        for (double distance : {0.01, 0.04, 0.08, 0.12, 0.16, 0.18}) {
            const GeoPoint station =
                geodesy::destinationPoint(radians(bearing), static_cast<float>(distance), sp.ground.latitude,
                                          sp.ground.longitude);
            visit(station, bearing, distance);
        }
    }
}

// ---------------------------------------------------------------------------

TEST(FieldAngle, StationStraightBelowSeesNinetyDegreesPlusTheDip) {
    struct Case {
        double dipDeg;
        double declinationDeg;
    };
    const Case cases[] = {{0, 0}, {30, 0}, {60, 10}, {75, -25}, {-20, 5}, {85, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dipDeg << " " << c.declinationDeg);
        const ScatterPoint sp = scatterPointAt(45.0, 95.0, c.dipDeg, c.declinationDeg);
        const FieldAngle angle = scatter::fieldAngle(sp.ground, sp, height);
        EXPECT_NEAR(angle.slantRange, height, 1e-3);  // km
        EXPECT_NEAR(angle.alpha, pi / 2 + radians(c.dipDeg), 1e-5);
    }
}

TEST(FieldAngle, AgreesWithVectorGeometry) {
    // The reference catches a field line, a declination or a longitude turned
    // the wrong way. Tolerances: single steps through positions of 6365 km.
    constexpr double alphaTolerance = 1e-4;  // radians
    constexpr double rangeTolerance = 0.01;  // km
    const ScatterPoint scatterPoints[] = {
        scatterPointAt(45.0, 95.0, 70.0, 12.0),
        scatterPointAt(30.0, 60.0, 50.0, -8.0),
        scatterPointAt(60.0, 130.0, 78.0, 25.0),
    };
    for (const ScatterPoint& sp : scatterPoints) {
        forStationsAround(sp, [&](GeoPoint station, int bearing, double distance) {
            SCOPED_TRACE(testing::Message() << sp.ground.latitude << " " << bearing << " " << distance);
            const FieldAngle got = scatter::fieldAngle(station, sp, height);
            const Reference want = reference(station, sp, height);
            EXPECT_NEAR(got.alpha, want.alpha, alphaTolerance);
            EXPECT_NEAR(got.slantRange, want.range, rangeTolerance);
        });
    }
}

TEST(GroundPointForFieldAngle, InvertsFieldAngleInsideTheHorizon) {
    // Each ground point comes back from its own alpha and slant range, on the
    // branch of its magnetic-east side. Points within 3 degrees of the
    // magnetic meridian plane are left out: there the east component is a
    // square root near 0 and single rounding moves it most.
    constexpr double positionTolerance = 2e-5;  // radians (130 m)
    const ScatterPoint scatterPoints[] = {
        scatterPointAt(45.0, 95.0, 70.0, 12.0),
        scatterPointAt(30.0, 60.0, 50.0, -8.0),
        scatterPointAt(60.0, 130.0, 78.0, 25.0),
    };
    for (const ScatterPoint& sp : scatterPoints) {
        forStationsAround(sp, [&](GeoPoint station, int bearing, double distance) {
            const Reference side = reference(station, sp, height);
            if (std::fabs(side.eastShare) < 0.05) {
                return;
            }
            SCOPED_TRACE(testing::Message() << sp.ground.latitude << " " << bearing << " " << distance);
            const int branch = side.eastShare > 0 ? 1 : -1;
            const FieldAngle angle = scatter::fieldAngle(station, sp, height);
            const std::optional<GeoPoint> back =
                scatter::groundPointForFieldAngle(sp, angle.alpha, angle.slantRange, branch, height);
            ASSERT_TRUE(back.has_value());
            EXPECT_NEAR(back->latitude, station.latitude, positionTolerance);
            EXPECT_NEAR(back->longitude, station.longitude, positionTolerance);

            // The other branch is the mirror image, on the other side.
            const std::optional<GeoPoint> mirror =
                scatter::groundPointForFieldAngle(sp, angle.alpha, angle.slantRange, -branch, height);
            ASSERT_TRUE(mirror.has_value());
            EXPECT_LT(reference(*mirror, sp, height).eastShare * branch, 0.0);
        });
    }
}

TEST(GroundPointForFieldAngle, BranchesMirrorAboutTheMeridianWithoutDeclination) {
    // Declination 0: magnetic east is geographic east, so branch +1 lies east
    // of the scatter point (a smaller west longitude) and -1 at the same
    // latitude as far to the west. The angles and ranges are those of real
    // stations east of the scatter point, so that a solution exists.
    const ScatterPoint sp = scatterPointAt(45.0, 95.0, 65.0, 0.0);
    for (int bearing : {20, 60, 90, 130, 170}) {
        for (float distance : {0.03f, 0.1f, 0.17f}) {
            SCOPED_TRACE(testing::Message() << bearing << " " << distance);
            const GeoPoint station =
                geodesy::destinationPoint(radians(bearing), distance, sp.ground.latitude, sp.ground.longitude);
            const FieldAngle angle = scatter::fieldAngle(station, sp, height);
            const auto east = scatter::groundPointForFieldAngle(sp, angle.alpha, angle.slantRange, 1, height);
            const auto west = scatter::groundPointForFieldAngle(sp, angle.alpha, angle.slantRange, -1, height);
            ASSERT_TRUE(east.has_value());
            ASSERT_TRUE(west.has_value());
            EXPECT_FLOAT_EQ(east->latitude, west->latitude);
            EXPECT_LT(east->longitude, sp.ground.longitude);
            EXPECT_GT(west->longitude, sp.ground.longitude);
            EXPECT_NEAR(sp.ground.longitude - east->longitude, west->longitude - sp.ground.longitude, 1e-6);
        }
    }
}

TEST(GroundPointForFieldAngle, NoSolution) {
    struct Case {
        const char* name;
        ScatterPoint sp;
        double alphaDeg;
        float r;
        float h;
    };
    const Case cases[] = {
        // Shorter than the height: q < -1.
        {"slant range below the height", scatterPointAt(45, 95, 65, 0), 155.0, 100.0f, height},
        // Along the field line is out of reach of a line of sight to the ground: |p| > 1.
        {"angle 0 at 500 km", scatterPointAt(45, 95, 70, 0), 0.0, 500.0f, height},
        // |p| <= 1 but p^2 + q^2 > 1: s < 0.
        {"cone misses the ground circle", scatterPointAt(45, 95, 0, 0), 60.0, 120.0f, height},
        // Height 0 with the point itself: 0 / 0, which counts as no solution.
        {"zero range at zero height", scatterPointAt(45, 95, 65, 0), 90.0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int branch : {1, -1}) {
            EXPECT_FALSE(scatter::groundPointForFieldAngle(c.sp, radians(c.alphaDeg), c.r, branch, c.h).has_value());
        }
    }
}

// ---------------------------------------------------------------------------

TEST(FieldDirectionAt, NoDeclinationWhereIsoDipLinesRunEastWest) {
    // Dip 20 + latitude everywhere: both meridians give the same latitude.
    // The declination is then 0 up to the geometry of the sampled chord: a
    // great circle between two points of one parallel 0.2 degree of longitude
    // apart starts 0.1 degree x sin(latitude) north of east, and the
    // bearing's pi/2 is 0.00036 degree short (6.3e-6 rad). The dip is the
    // node's own value.
    const auto table = scatter::testing::latitudeOnlyTable();
    scatter::DipCell cell;
    struct Case {
        float latitude;   // degrees north
        float longitude;  // degrees EAST
        double nodeLatitude;
    };
    const Case cases[] = {
        {30.38f, -100.18f, 30.4},
        {45.62f, -80.55f, 45.6},
        {12.05f, -60.91f, 12.0},
        {62.97f, -129.3f, 63.0},
    };
    constexpr double bearingRounding = 1e-4;  // radians: single steps of the chord's course
    const double bearingShortfall = pi / 2 - static_cast<double>(1.57079f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.longitude);
        const FieldDirection field = scatter::fieldDirectionAt(c.latitude, c.longitude, *table, cell);
        const double chordTilt = 0.1 * std::sin(c.nodeLatitude * pi / 180.0) * pi / 180.0;
        EXPECT_NEAR(field.declination, -chordTilt - bearingShortfall, bearingRounding);
        EXPECT_NEAR(field.declination, 0.0, 0.002);
        EXPECT_NEAR(field.dip, (20.0 + c.nodeLatitude) * geodesy::degToRad, radians(0.01));
    }
}

TEST(FieldDirectionAt, DeclinationFollowsSlopingIsoDipLines) {
    // Dip 20 + latitude + 0.5 per degree of west longitude past 55 W: the
    // lines of equal dip climb half a degree of latitude per degree eastwards,
    // so magnetic north lies west of geographic north by
    // atan(0.5 / cos latitude).
    // Tolerance: the latitudes are found to the search's 0.01 degree over a
    // chord of 0.2 degree of longitude.
    const auto table = scatter::testing::makeDipTable(
        [](double west, double lat) { return std::min(89.0, 20.0 + lat + (west - 55.0) * 0.5); });
    scatter::DipCell cell;
    constexpr double tolerance = 0.06;  // radians
    for (const auto& [lat, lon] : {std::pair{30.2f, -70.2f}, std::pair{25.7f, -90.9f}, std::pair{40.1f, -60.4f}}) {
        SCOPED_TRACE(testing::Message() << lat << " " << lon);
        const FieldDirection field = scatter::fieldDirectionAt(lat, lon, *table, cell);
        const double expected = -std::atan(0.5 / std::cos(lat * pi / 180.0));
        EXPECT_NEAR(field.declination, expected, tolerance);
    }
}

TEST(FieldDirectionAt, HalvesRoundToEven) {
    // 40.5 N is halfway between nodes 40.4 and 40.6; 100.5 W halfway between
    // 100.4 and 100.6 W; -100.5 halfway between the whole degrees -100 and
    // -101. Each goes to the even neighbour: node 2 (40.4 N, 100.4 W) and the
    // meridians 99.9 W and 100.1 W around 100 W.
    //
    // Dip 20 + latitude + g(west longitude), g rising by 1 per degree from
    // 99 W to 101 W and flat outside: sampled around 100 W the iso-dip line
    // climbs 1 degree per degree eastwards, around 101 W only half that.
    const auto table = scatter::testing::makeDipTable([](double west, double lat) {
        const double g = std::clamp(west - 99.0, 0.0, 2.0);
        return 20.0 + lat + g;
    });
    scatter::DipCell cell;
    const FieldDirection field = scatter::fieldDirectionAt(40.5f, -100.5f, *table, cell);
    // Node (2, 2): 20 + 40.4 + 1.4; the relaxation leaves it within 0.005.
    EXPECT_NEAR(field.dip, radians(61.8), radians(0.005));
    // The dip 61.8 lies at 40.9 N on 99.9 W and at 40.7 N on 100.1 W.
    const double onTheSlope = -std::atan(1.0 / std::cos(40.8 * pi / 180.0));
    EXPECT_NEAR(field.declination, onTheSlope, 0.06);
}

TEST(FieldDirectionAt, SamplesAroundTheNearestWholeDegreeNotThePoint) {
    // g flat from 99 W to 100 W, rising by 2 per degree from 100 W to 101 W.
    // For a point at 100.4 W the meridians are 99.9 W and 100.1 W (around
    // 100 W), across the bend: a climb of 0.2 degree over the chord, slope 1.
    // Meridians around the point itself (100.3 W, 100.5 W) would see slope 2.
    const auto table = scatter::testing::makeDipTable([](double west, double lat) {
        const double g = std::clamp(2.0 * (west - 100.0), 0.0, 2.0);
        return 20.0 + lat + g;
    });
    scatter::DipCell cell;
    const FieldDirection field = scatter::fieldDirectionAt(40.2f, -100.4f, *table, cell);
    // Node (2, 1): 20 + 40.2 + 0.8; found at 41.0 N on 99.9 W, 40.8 N on 100.1 W.
    EXPECT_NEAR(field.dip, radians(61.0), radians(0.005));
    EXPECT_NEAR(field.declination, -std::atan(1.0 / std::cos(40.9 * pi / 180.0)), 0.06);
}

TEST(FieldDirectionAt, PointsOutsideTheTableReadItsEdge) {
    // Moved onto the nearest edge of the table (never read beyond it, which
    // the sanitizer build checks): the dip is that of the edge node.
    const auto table = scatter::testing::latitudeOnlyTable();
    scatter::DipCell cell;
    struct Case {
        const char* name;
        float latitude;
        float longitude;
        double dipDeg;
    };
    const Case cases[] = {
        {"north of the table", 70.0f, -100.0f, 85.0},
        {"on its north edge", 65.0f, -100.0f, 85.0},
        {"the north pole", 90.0f, -100.0f, 85.0},
        {"south of the table", 5.0f, -100.0f, 30.0},
        {"the south pole", -90.0f, 0.0f, 30.0},
        {"west of the table", 40.0f, -140.0f, 60.0},
        {"on its west edge", 40.0f, -135.0f, 60.0},
        {"near its west edge", 40.0f, -134.8f, 60.0},
        {"east of the table", 40.0f, 20.0f, 60.0},
        {"far away", -1e30f, 1e30f, 30.0},
        {"not a number", NAN, NAN, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldDirection field = scatter::fieldDirectionAt(c.latitude, c.longitude, *table, cell);
        EXPECT_NEAR(field.dip, radians(c.dipDeg), radians(0.001));
        EXPECT_TRUE(std::isfinite(field.declination));
    }
}

TEST(FieldDirectionAt, NoLatitudeFoundStaysZero) {
    // A dip that no meridian reaches between 10 and 64 N: both latitudes stay
    // 0 and the bearing along the equator from 0.1 degree west to 0.1 degree
    // east is 1.57079, the declination its shortfall from pi/2.
    const auto table = scatter::testing::makeDipTable([](double, double lat) { return lat < 64.5 ? 20.0 : 89.0; });
    scatter::DipCell cell;
    const FieldDirection field = scatter::fieldDirectionAt(64.9f, -100.0f, *table, cell);
    EXPECT_FLOAT_EQ(field.declination, static_cast<float>(static_cast<double>(1.57079f) - geodesy::halfPiDouble));
}

}  // namespace
