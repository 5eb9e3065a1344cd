// The AU sweep on its own, without a screen: the isocline points in range
// and their partner loci it hands out, the geometry read afresh between
// meridians, and the stop when asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "DipFixtures.h"
#include "geodesy/SphericalGeometry.h"
#include "scatter/AuSweep.h"

namespace {

// The constants the sweep's steps are pinned to, written out: the geodesy's
// truncated pi/180, its 57.29577951, its pi/2 and the double Earth radius.
constexpr double degToRad = 0.017453292519444445;
constexpr double degreesPerRadian = 57.29577951;
constexpr double halfPi = 1.57079632675;
constexpr double earthRadius = 6365.0;

float radians(double degrees) { return static_cast<float>(degrees * degToRad); }

scatter::ScatterGeometry geometryAt(float height) {
    scatter::ScatterGeometry geometry;
    geometry.height = height;
    scatter::updateScatterGeometry(geometry);
    return geometry;
}

scatter::AuStation stationAt(float latitude, float longitude) {
    return {{latitude, longitude}, {radians(latitude), radians(-longitude)}};
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One isocline point in range as the sweep hands it out: the meridian it was
// found on (how many times goOn was asked before), the point, and the locus.
struct Found {
    int meridian = 0;
    float x = 0, y = 0;
    scatter::ScatterPoint point;
    float angle = 0;
    bool hasLocus = false;
};

bool operator==(const Found& a, const Found& b) {
    return a.meridian == b.meridian && sameBits(a.x, b.x) && sameBits(a.y, b.y) &&
           sameBits(a.point.ground.latitude, b.point.ground.latitude) &&
           sameBits(a.point.ground.longitude, b.point.ground.longitude) &&
           sameBits(a.point.field.dip, b.point.field.dip) &&
           sameBits(a.point.field.declination, b.point.field.declination) && sameBits(a.angle, b.angle) &&
           a.hasLocus == b.hasLocus;
}

void PrintTo(const Found& f, std::ostream* os) {
    *os << "meridian " << f.meridian << " (" << f.x << ", " << f.y << ") angle " << f.angle;
}

struct Recording {
    std::vector<Found> found;
    int asked = 0;
    int stopAfter = -1;  // goOn answers false at this call
    std::function<void(int asked)> between;  // runs in goOn, before it answers
};

scatter::AuSweepEvents recordInto(Recording& r) {
    scatter::AuSweepEvents events;
    events.point = [&r](float x, float y) { r.found.push_back({r.asked, x, y, {}, 0, false}); };
    events.locus = [&r](const scatter::ScatterPoint& point, float angle) {
        ASSERT_FALSE(r.found.empty()) << "a locus follows its point";
        ASSERT_FALSE(r.found.back().hasLocus) << "one locus a point";
        EXPECT_EQ(r.found.back().meridian, r.asked) << "on the same meridian";
        r.found.back().point = point;
        r.found.back().angle = angle;
        r.found.back().hasLocus = true;
    };
    events.goOn = [&r] {
        ++r.asked;
        if (r.between) r.between(r.asked);
        return r.asked != r.stopAfter;
    };
    return events;
}

// The table sweep step by step as the AU features have always drawn it: the
// meridian accumulated in single precision, the range compared in double, the
// course from the crossings 0.1 degree either side with longitudes -L -+ 0.1
// taken to radians in one step, the neighbour latitudes kept when a search
// finds nothing, the locus at 180 degrees minus the field angle. The geometry
// of each meridian comes from `geometryOn`.
std::vector<Found> stepByStep(const scatter::DipTable& table, const scatter::AuStation& station, float dip, float step,
                              const std::function<scatter::ScatterGeometry(int meridian)>& geometryOn) {
    std::vector<Found> found;
    float a = 0, b = 0;
    int index = 0;
    for (float L = 55.1f; L <= 134.9f; L = L + step, ++index) {
        const scatter::ScatterGeometry geometry = geometryOn(index);
        const scatter::DipLatitude crossing = scatter::latitudeOfDip(table, L, dip);
        if (!crossing.found) continue;
        const float sigma = geodesy::bearingAndDistance(radians(station.mapForm.latitude),
                                                        radians(station.mapForm.longitude), radians(crossing.latitude),
                                                        radians(-L))
                                .distance;
        if (!(earthRadius * sigma < geometry.maxPathLength / 2.0)) continue;
        a = scatter::latitudeOfDip(table, L + 0.1f, dip, a).latitude;
        b = scatter::latitudeOfDip(table, L - 0.1f, dip, b).latitude;
        const float course = geodesy::bearingAndDistance(radians(a), radians(-static_cast<double>(L) - 0.1f),
                                                         radians(b), radians(-static_cast<double>(L) + 0.1f))
                                 .bearing;
        Found f;
        f.meridian = index;
        f.x = -L;
        f.y = crossing.latitude;
        f.point.ground = {radians(crossing.latitude), radians(L)};
        f.point.field = {radians(dip), static_cast<float>(course - halfPi)};
        const float alpha = scatter::fieldAngle(station.pointWestRad, f.point, geometry.height).alpha;
        f.angle = static_cast<float>(180.0 - double(alpha) * degreesPerRadian);
        f.hasLocus = true;
        found.push_back(f);
    }
    return found;
}

struct TableCase {
    const char* name;
    float latitude, longitude;  // the station, map form
    float dip, step, height;
    float maxPathLength = 0;  // instead of the height's, when given
};
// F4's boundaries and F3's isoclines from stations in the table's area. The
// last case takes in every meridian: on its last one (134.30 W) the course's
// longitudes taken to radians in one step differ from the rounded L +- 0.1 in
// the last bit, and that moves the course.
const TableCase tableCases[] = {
    {"FN31PR, K = 7, F4's finest step", 41.725f, -72.708336f, 70.2f, 0.2f, 110},
    {"FN31PR, F3's isocline of 74", 41.725f, -72.708336f, 74.0f, 0.33f, 110},
    {"EN61MM, K = 5 at 90 km", 41.516666f, -86.958336f, 74.1f, 0.5f, 90},
    {"DN70MM, F3's isocline of 70 at 120 km", 40.516666f, -104.958336f, 70.0f, 1.0f, 120},
    {"45 N 100 W, every meridian in range", 45.0f, -100.0f, 67.0f, 0.66f, 110, 1.0e7f},
};

TEST(AuSweep, TheTableSweepHandsOutTheSameBitsAsTheStepByStepScan) {
    const auto table = scatter::testing::bundledDipTable();
    for (const TableCase& c : tableCases) {
        SCOPED_TRACE(c.name);
        const scatter::AuStation station = stationAt(c.latitude, c.longitude);
        scatter::ScatterGeometry geometry = geometryAt(c.height);
        if (c.maxPathLength > 0) geometry.maxPathLength = c.maxPathLength;
        const std::vector<Found> expected =
            stepByStep(*table, station, c.dip, c.step, [&](int) { return geometry; });
        ASSERT_GT(expected.size(), 10u) << "the case must have points in range";
        int meridianCount = 0;
        for (float L = 55.1f; L <= 134.9f; L = L + c.step) ++meridianCount;

        // Alone, and with a search cache shared with another isocline swept before.
        scatter::DipSearchCache searches(*table);
        for (scatter::DipSearchCache* cache : {static_cast<scatter::DipSearchCache*>(nullptr), &searches}) {
            if (cache != nullptr) {
                Recording warmUp;
                scatter::sweepIsocline(station, c.dip - 1.0f, c.step, *table, cache, geometry, recordInto(warmUp));
            }
            Recording r;
            const scatter::AuSweepResult result =
                scatter::sweepIsocline(station, c.dip, c.step, *table, cache, geometry, recordInto(r));
            EXPECT_TRUE(result.found);
            EXPECT_FALSE(result.stopped);
            EXPECT_EQ(r.found, expected) << (cache ? "with the cache" : "without a cache");
            EXPECT_EQ(r.asked, meridianCount) << "asked after every meridian";
        }
    }
}

TEST(AuSweep, AHeightChangedBetweenMeridiansHoldsFromTheNextMeridianOn) {
    // F8 in the middle of a sweep: the range and the field angle of every
    // meridian after the change are those of the new height.
    const auto table = scatter::testing::bundledDipTable();
    const TableCase& c = tableCases[0];
    const scatter::AuStation station = stationAt(c.latitude, c.longitude);
    const scatter::ScatterGeometry before = geometryAt(90);
    const scatter::ScatterGeometry after = geometryAt(120);
    const std::vector<Found> unchanged = stepByStep(*table, station, c.dip, c.step, [&](int) { return before; });
    ASSERT_GT(unchanged.size(), 10u);
    // From the first point on, from the middle one on, for the last one only.
    for (const int changeAfter :
         {unchanged.front().meridian, unchanged[unchanged.size() / 2].meridian, unchanged.back().meridian}) {
        SCOPED_TRACE(changeAfter);
        scatter::ScatterGeometry geometry = before;
        Recording r;
        r.between = [&](int asked) {
            if (asked == changeAfter) geometry = after;
        };
        scatter::sweepIsocline(station, c.dip, c.step, *table, nullptr, geometry, recordInto(r));
        const std::vector<Found> expected = stepByStep(
            *table, station, c.dip, c.step, [&](int meridian) { return meridian < changeAfter ? before : after; });
        EXPECT_EQ(r.found, expected);
        EXPECT_NE(r.found, unchanged) << "the change must show";
    }
}

// A frame like the bundled maps', degrees.
map::MapFrame frameOf(float top, float bottom, float left, float right) {
    map::MapFrame frame;
    frame.topLatitude = top;
    frame.bottomLatitude = bottom;
    frame.leftLongitude = left;
    frame.rightLongitude = right;
    map::computePixelSteps(frame);
    return frame;
}

TEST(AuSweep, TheExactSweepHandsOutIsoclinePointsInRangeWithTheirOwnField) {
    struct Case {
        const char* name;
        float latitude, longitude;
        map::MapFrame frame;
        int hemisphere;
        float step, height;
    };
    const Case cases[] = {
        {"FN31PR on North America", 41.725f, -72.708336f, frameOf(70, 10, -130, -60), +1, 0.33f, 110},
        {"JO62 on Europe", 52.5f, 13.0f, frameOf(72, 34, -12, 42), +1, 0.5f, 100},
        {"QF22 on Australia, the south", -37.5f, 145.0f, frameOf(-8, -48, 110, 180), -1, 0.5f, 90},
    };
    const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const scatter::AuStation station = stationAt(c.latitude, c.longitude);
        const scatter::ScatterGeometry geometry = geometryAt(c.height);
        scatter::ExactAuSweep sweep = scatter::startExactAuSweep(model, station, geometry);
        EXPECT_EQ(sweep.hemisphere, c.hemisphere);
        EXPECT_EQ(sweep.stationDip,
                  static_cast<float>(std::fabs(scatter::exactDipDegrees(model, c.latitude, c.longitude, c.height))));
        const float dip = std::floor(sweep.stationDip) + 1;
        Recording r;
        const scatter::AuSweepResult result =
            scatter::sweepIsoclineExact(station, sweep, dip, c.step, model, c.frame, geometry, recordInto(r));
        ASSERT_GT(r.found.size(), 10u);
        EXPECT_TRUE(result.found);
        EXPECT_FALSE(result.stopped);

        // Meridians counted from 0.1 degree inside the eastern edge.
        const double east = std::fmax(c.frame.leftLongitude, c.frame.rightLongitude) - 0.1f;
        const double west = std::fmin(c.frame.leftLongitude, c.frame.rightLongitude) + 0.1f;
        EXPECT_EQ(r.asked, static_cast<int>((east - west) / c.step) + 1);
        for (const Found& f : r.found) {
            SCOPED_TRACE(f.meridian);
            ASSERT_TRUE(f.hasLocus);
            EXPECT_TRUE(sameBits(f.x, static_cast<float>(east - f.meridian * double(c.step))));
            EXPECT_NEAR(c.hemisphere * scatter::exactDipDegrees(model, f.y, f.x, c.height), dip, 1e-3)
                << "on the isocline";
            const float sigma = geodesy::bearingAndDistance(radians(c.latitude), radians(c.longitude), radians(f.y),
                                                            radians(f.x))
                                    .distance;
            EXPECT_LT(earthRadius * sigma, geometry.maxPathLength / 2.0) << "in range";
            EXPECT_TRUE(sameBits(f.point.ground.latitude, radians(f.y)));
            EXPECT_TRUE(sameBits(f.point.ground.longitude, radians(-f.x)));
            const scatter::FieldDirection field = scatter::fieldDirectionAt(model, f.y, f.x, c.height);
            EXPECT_TRUE(sameBits(f.point.field.dip, field.dip)) << "the model's field at the point";
            EXPECT_TRUE(sameBits(f.point.field.declination, field.declination));
            const float alpha = scatter::fieldAngle(station.pointWestRad, f.point, c.height).alpha;
            EXPECT_TRUE(sameBits(f.angle, static_cast<float>(180.0 - double(alpha) * degreesPerRadian)));
        }
    }
}

TEST(AuSweep, AFalseGoOnStopsTheSweepAfterThatMeridian) {
    const auto table = scatter::testing::bundledDipTable();
    const TableCase& c = tableCases[0];
    const scatter::AuStation station = stationAt(c.latitude, c.longitude);
    const scatter::ScatterGeometry geometry = geometryAt(c.height);
    const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
    const map::MapFrame frame = frameOf(70, 10, -130, -60);
    // Both models, each against its own full sweep.
    const std::function<scatter::AuSweepResult(Recording&)> sweeps[] = {
        [&](Recording& r) {
            return scatter::sweepIsocline(station, c.dip, c.step, *table, nullptr, geometry, recordInto(r));
        },
        [&](Recording& r) {
            scatter::ExactAuSweep sweep = scatter::startExactAuSweep(model, station, geometry);
            return scatter::sweepIsoclineExact(station, sweep, 72.0f, c.step, model, frame, geometry, recordInto(r));
        },
    };
    for (const auto& sweep : sweeps) {
        Recording full;
        sweep(full);
        ASSERT_GT(full.found.size(), 10u);
        for (const int stopAfter : {1, full.found[full.found.size() / 2].meridian + 1, full.asked}) {
            SCOPED_TRACE(stopAfter);
            Recording r;
            r.stopAfter = stopAfter;
            const scatter::AuSweepResult result = sweep(r);
            EXPECT_TRUE(result.stopped);
            EXPECT_EQ(r.asked, stopAfter);
            std::vector<Found> expected;
            for (const Found& f : full.found)
                if (f.meridian < stopAfter) expected.push_back(f);
            EXPECT_EQ(r.found, expected);
            EXPECT_EQ(result.found, !expected.empty());
        }
    }
}

}  // namespace
