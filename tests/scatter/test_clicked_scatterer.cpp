// A scatterer clicked after F2's search, evaluated without a screen: what
// each station sees of it and the deviation sum that decides whether its
// lines are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DipFixtures.h"
#include "geodesy/SphericalGeometry.h"
#include "scatter/AreaSearch.h"

namespace {

constexpr double degToRad = 0.017453292519444445;
constexpr double pi = 3.14159265358979323846;
constexpr double earthRadius = 6365.0;

scatter::ScatterGeometry geometryAt(float height) {
    scatter::ScatterGeometry geometry;
    geometry.height = height;
    scatter::updateScatterGeometry(geometry);
    return geometry;
}

map::MapFrame northAmerica() {
    map::MapFrame frame;
    frame.topLatitude = 70;
    frame.bottomLatitude = 10;
    frame.leftLongitude = -130;
    frame.rightLongitude = -60;
    map::computePixelSteps(frame);
    return frame;
}

const scatter::StationRecord connecticut = {41.725f, -72.708336f, "FN31PR"};
const scatter::StationRecord ohio = {39.808334f, -84.291664f, "EM79UT"};

geodesy::GeoPoint siteOf(const scatter::StationRecord& s) { return geodesy::westRadianOf({s.latitude, s.longitude}); }

TEST(ClickedScatterer, TheMarksOfTheSearchReflectWhenClicked) {
    // Clicking a mark evaluates the same scatter point with the same field
    // angles as the search; only the deviation sum's degrees per radian
    // differ: the search's single 57.29578, the click's double 57.29577951.
    const auto table = scatter::testing::latitudeOnlyTable();
    scatter::DipCell cell;
    const scatter::ScatterGeometry geometry = geometryAt(110);
    for (const scatter::FieldModel& model :
         {scatter::tableFieldModel(*table, cell), scatter::exactFieldModel(2026.0)}) {
        SCOPED_TRACE(model.kind == scatter::FieldModelKind::Exact ? "exact" : "table");
        std::vector<scatter::ScatterMark> marks;
        scatter::AreaSearchEvents events;
        events.noSolution = [] { FAIL() << "the reaches overlap"; };
        events.progress = [](float) {};
        events.mark = [&marks](const scatter::ScatterMark& mark) { marks.push_back(mark); };
        events.goOn = [] { return true; };
        scatter::searchScatterArea(connecticut, ohio, geometry, northAmerica(), model, events);
        ASSERT_GT(marks.size(), 20u);

        int factorsToldApart = 0, reflecting = 0, notReflecting = 0;
        for (const scatter::ScatterMark& mark : marks) {
            const scatter::ScattererView view =
                scatter::viewScatterer(mark.y, mark.x, connecticut, ohio, geometry, model);
            EXPECT_EQ(view.point.ground.latitude, static_cast<float>(mark.y * degToRad));
            EXPECT_EQ(view.point.ground.longitude, static_cast<float>(-mark.x * degToRad));
            const scatter::Deviation d = scatter::deviationAt(view.point, siteOf(connecticut), siteOf(ohio), 110);
            ASSERT_EQ(view.view0.angle.alpha, d.angle0.alpha);
            ASSERT_EQ(view.view1.angle.alpha, d.angle1.alpha);
            ASSERT_EQ(view.view0.angle.slantRange, d.angle0.slantRange);
            const double a0 = d.angle0.alpha, a1 = d.angle1.alpha;
            EXPECT_EQ(d.delta, static_cast<float>((90.0 - a0 * double(57.29578f)) + (90.0 - a1 * double(57.29578f))));
            EXPECT_EQ(view.delta, static_cast<float>((90.0 - a0 * 57.29577951) + (90.0 - a1 * 57.29577951)));
            factorsToldApart += view.delta != d.delta;
            EXPECT_EQ(view.reflects, std::fabs(view.delta) < 0.5f);
            if (model.kind == scatter::FieldModelKind::Exact) {
                // The exact mark carries the smallest sum found in the pixel's
                // footprint, its centre (the clicked point) among them.
                EXPECT_LE(mark.deviation, std::fabs(view.delta) + 0.01f) << mark.x << ", " << mark.y;
            } else {
                // The sum is close to the mark's; a mark within half a degree
                // of the condition reflects, one from 0.5 to 0.75 does not.
                EXPECT_NEAR(std::fabs(view.delta), mark.deviation, 0.01);
                if (mark.deviation < 0.49f) {
                    EXPECT_TRUE(view.reflects) << mark.x << ", " << mark.y;
                }
                if (mark.deviation > 0.51f) {
                    EXPECT_FALSE(view.reflects) << mark.x << ", " << mark.y;
                }
            }
            (view.reflects ? reflecting : notReflecting) += 1;
        }
        EXPECT_GT(factorsToldApart, 0) << "the marks must tell the two factors apart";
        EXPECT_GT(reflecting, 0);
        EXPECT_GT(notReflecting, 0);
    }
}

TEST(ClickedScatterer, BearingElevationAndSlantRangeAgreeWithTheSphere) {
    // Reference: a sphere of radius 6365 km in double precision. Central
    // angle sigma: slant range r^2 = R^2 + (R + h)^2 - 2 R (R + h) cos sigma,
    // elevation tan e = (cos sigma - R / (R + h)) / sin sigma.
    const scatter::StationRecord station = {45.0f, -90.0f, "EN45"};
    struct Case {
        const char* name;
        float latitude, longitude, height;
        double elevationTolerance;  // degrees
    };
    const Case cases[] = {
        {"overhead", 45.0f, -90.0f, 110, 0.05},    // arccos near -1: a square root of the rounding
        {"due north", 52.0f, -90.0f, 110, 0.005},
        {"east", 46.0f, -80.0f, 100, 0.005},
        {"south-west, low", 38.0f, -100.0f, 120, 0.005},
        {"near the horizon", 54.5f, -90.0f, 90, 0.02},
    };
    const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const scatter::ScatterGeometry geometry = geometryAt(c.height);
        const scatter::ScattererView v =
            scatter::viewScatterer(c.latitude, c.longitude, station, station, geometry, model);
        const double p1 = station.latitude * pi / 180, l1 = station.longitude * pi / 180;
        const double p2 = c.latitude * pi / 180, l2 = c.longitude * pi / 180;
        const double sigma = std::acos(std::min(
            1.0, std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(l2 - l1)));
        const double outer = earthRadius + c.height;
        const double slant =
            std::sqrt(earthRadius * earthRadius + outer * outer - 2 * earthRadius * outer * std::cos(sigma));
        const double elevation = std::atan2(std::cos(sigma) - earthRadius / outer, std::sin(sigma)) * 180 / pi;
        EXPECT_NEAR(v.view0.angle.slantRange, slant, 0.05);
        EXPECT_NEAR(v.view0.elevation * 180 / pi, elevation, c.elevationTolerance);
        if (sigma > 0) {
            const double bearing =
                std::atan2(std::sin(l2 - l1) * std::cos(p2),
                           std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(l2 - l1));
            const double wrapped = std::remainder(v.view0.bearing - bearing, 2 * pi);
            EXPECT_NEAR(wrapped * 180 / pi, 0.0, 0.01);
        }
        // Both stations are the same one here: the same view twice.
        EXPECT_EQ(v.view1.elevation, v.view0.elevation);
        EXPECT_EQ(v.view1.bearing, v.view0.bearing);
    }
}

TEST(ClickedScatterer, BothStationsMustBeWithinRange) {
    // A mark that reflects at the searched height stops reflecting when the
    // range limit, the exact model's true horizon (horizonSlantRange), falls
    // to the farther station's slant range: the test is "below".
    const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
    scatter::ScatterGeometry geometry = geometryAt(110);
    std::vector<scatter::ScatterMark> marks;
    scatter::AreaSearchEvents events;
    events.noSolution = [] {};
    events.progress = [](float) {};
    events.mark = [&marks](const scatter::ScatterMark& mark) { marks.push_back(mark); };
    events.goOn = [] { return true; };
    scatter::searchScatterArea(connecticut, ohio, geometry, northAmerica(), model, events);
    ASSERT_FALSE(marks.empty());
    const scatter::ScatterMark& mark = marks[marks.size() / 2];
    const scatter::ScatterGeometry searched = geometry;
    // Each station in turn the first, so that each is the farther one once.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "Ohio first" : "Connecticut first");
        const scatter::StationRecord& first = swapped ? ohio : connecticut;
        const scatter::StationRecord& second = swapped ? connecticut : ohio;
        const scatter::ScattererView at = scatter::viewScatterer(mark.y, mark.x, first, second, searched, model);
        ASSERT_TRUE(at.reflects);
        const float farther = std::max(at.view0.angle.slantRange, at.view1.angle.slantRange);
        struct Case {
            float horizonSlantRange;
            bool reflects;
        };
        const Case cases[] = {
            {farther, false},
            {std::nextafter(farther, 1e9f), true},
            {std::min(at.view0.angle.slantRange, at.view1.angle.slantRange), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.horizonSlantRange);
            geometry.horizonSlantRange = c.horizonSlantRange;
            const scatter::ScattererView v = scatter::viewScatterer(mark.y, mark.x, first, second, geometry, model);
            EXPECT_EQ(v.delta, at.delta) << "the range does not enter the sum";
            EXPECT_EQ(v.reflects, c.reflects);
        }
    }
}

}  // namespace
