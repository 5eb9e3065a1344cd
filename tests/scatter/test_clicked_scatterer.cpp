// A scatterer clicked after F2's search, evaluated without a screen: what
// each station sees of it and the deviation sum that decides whether its
// lines are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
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
                // The exact mark's point is its pixel's best point, and its
                // deviation the one there.
                EXPECT_NEAR(std::fabs(view.delta), mark.deviation, 0.01) << mark.x << ", " << mark.y;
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
        if (model.kind != scatter::FieldModelKind::Exact) EXPECT_GT(notReflecting, 0);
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

// Every mark of the Connecticut-Ohio search on `frame`, in the order found.
std::vector<scatter::ScatterMark> searchMarks(const map::MapFrame& frame, const scatter::FieldModel& model,
                                              const scatter::ScatterGeometry& geometry) {
    std::vector<scatter::ScatterMark> marks;
    scatter::AreaSearchEvents events;
    events.noSolution = [] {};
    events.progress = [](float) {};
    events.mark = [&marks](const scatter::ScatterMark& mark) { marks.push_back(mark); };
    events.goOn = [] { return true; };
    scatter::searchScatterArea(connecticut, ohio, geometry, frame, model, events);
    return marks;
}

TEST(ClickedScatterer, BothStationsMustBeWithinRange) {
    // A mark that reflects at the searched height stops reflecting when the
    // range limit, the exact model's true horizon (horizonSlantRange), falls
    // to the farther station's slant range: the test is "below".
    const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
    scatter::ScatterGeometry geometry = geometryAt(110);
    const std::vector<scatter::ScatterMark> marks = searchMarks(northAmerica(), model, geometry);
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

// The marks of a search, each with the view pixel nearest its position (the
// pixel the view colours for it).
std::vector<scatter::ScatterMark> marksWithPixels(const map::MapFrame& frame, const scatter::FieldModel& model,
                                                  const scatter::ScatterGeometry& geometry) {
    std::vector<scatter::ScatterMark> marks = searchMarks(frame, model, geometry);
    const double west = std::min(frame.leftLongitude, frame.rightLongitude);
    const double east = std::max(frame.leftLongitude, frame.rightLongitude);
    const double north = std::max(frame.topLatitude, frame.bottomLatitude);
    const double south = std::min(frame.topLatitude, frame.bottomLatitude);
    for (scatter::ScatterMark& mark : marks) {
        // An exact mark names its pixel (its point may lie on the pixel's edge).
        if (mark.screenX >= 0) continue;
        mark.screenX = frame.viewLeft + static_cast<int>(std::lround((mark.x - west) / (east - west) *
                                                                     (frame.viewRight - frame.viewLeft)));
        mark.screenY = frame.viewTop + static_cast<int>(std::lround((north - mark.y) / (north - south) *
                                                                    (frame.viewBottom - frame.viewTop)));
    }
    return marks;
}

TEST(ClickedScatterer, TableMarksKeepTheFieldTheSearchJudgedThemBy) {
    // The table's field at a point depends on the cells refined before it;
    // a mark carries the field of its own test, which gives its deviation
    // bit for bit, and a view with a given field is viewScatterer's with it.
    const auto table = scatter::testing::bundledDipTable();
    scatter::DipCell cell;
    const scatter::FieldModel model = scatter::tableFieldModel(*table, cell);
    const scatter::ScatterGeometry geometry = geometryAt(110);
    const std::vector<scatter::ScatterMark> marks = marksWithPixels(northAmerica(), model, geometry);
    ASSERT_GT(marks.size(), 100u);
    for (const scatter::ScatterMark& mark : marks) {
        scatter::ScatterPoint point;
        point.ground = {static_cast<float>(mark.y * degToRad), static_cast<float>(-mark.x * degToRad)};
        point.field = mark.field;
        EXPECT_EQ(std::fabs(scatter::deviationAt(point, siteOf(connecticut), siteOf(ohio), 110).delta), mark.deviation)
            << mark.x << ", " << mark.y;
    }
    for (const scatter::ScatterMark& mark : {marks.front(), marks[marks.size() / 2], marks.back()}) {
        const scatter::DipCell kept = cell;
        const scatter::ScattererView fresh = scatter::viewScatterer(mark.y, mark.x, connecticut, ohio, geometry, model);
        cell = kept;
        const scatter::FieldDirection there = scatter::fieldDirectionAt(model, mark.y, mark.x, geometry.height);
        const scatter::ScattererView given = scatter::viewScattererWithField(mark.y, mark.x, there, connecticut, ohio,
                                                                            geometry, scatter::FieldModelKind::Table);
        EXPECT_EQ(given.delta, fresh.delta);
        EXPECT_EQ(given.view0.bearing, fresh.view0.bearing);
        EXPECT_EQ(given.view1.elevation, fresh.view1.elevation);
        EXPECT_EQ(given.reflects, fresh.reflects);
    }
}

TEST(ClickedScatterer, AClickOnAMarkedPixelAnswersWithAPointOfThatPixel) {
    // Every marked pixel is clicked. Exact model: the mark's own point
    // answers. Table model: the pointer's own point answers when it
    // reflects, with the same bits as before (the same cell, the same call);
    // otherwise a point of the pixel's footprint: within half a degree, or
    // (no point of the pixel being so close) a mark's own point, reflecting
    // as the search judged it. Next to a marked pixel, an unmarked one that
    // does not reflect where the pointer is still gives nothing.
    const auto table = scatter::testing::bundledDipTable();
    scatter::DipCell cell;
    const scatter::ScatterGeometry geometry = geometryAt(110);
    const map::MapFrame frame = northAmerica();
    const map::ViewPosition origin = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop);
    const double halfLongitude = (map::viewPixelToGeo(frame, frame.viewLeft + 1, frame.viewTop).longitude -
                                  origin.longitude) / 2;
    const double halfLatitude =
        (origin.latitude - map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + 1).latitude) / 2;
    for (const scatter::FieldModel& model :
         {scatter::tableFieldModel(*table, cell), scatter::exactFieldModel(2026.0)}) {
        const bool exact = model.kind == scatter::FieldModelKind::Exact;
        SCOPED_TRACE(exact ? "exact" : "table");
        const std::vector<scatter::ScatterMark> marks = marksWithPixels(frame, model, geometry);
        std::map<std::pair<int, int>, std::vector<scatter::ScatterMark>> byPixel;
        for (const scatter::ScatterMark& mark : marks) byPixel[{mark.screenX, mark.screenY}].push_back(mark);
        ASSERT_GT(byPixel.size(), 100u);
        std::map<std::string, int> answeredBy;
        for (const auto& [pixel, inPixel] : byPixel) {
            const auto [x, y] = pixel;
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const map::PixelPosition pointer = map::pixelToGeo(x, y, frame);
            const scatter::DipCell kept = cell;
            const scatter::PixelScatterer at = scatter::scattererAtClick(
                frame, x, y, pointer.point.latitude, pointer.point.longitude, marks, connecticut, ohio, geometry, model);
            cell = kept;
            const scatter::PixelScatterer before =
                exact ? scatter::viewScattererInPixel(frame, x, y, connecticut, ohio, geometry, model)
                      : scatter::PixelScatterer{pointer.point.latitude, pointer.point.longitude,
                                                scatter::viewScatterer(pointer.point.latitude, pointer.point.longitude,
                                                                       connecticut, ohio, geometry, model)};
            ASSERT_TRUE(at.view.reflects);
            if (exact) {
                // The exact model: the mark's own point, the one the search
                // classed the pixel by and the exports give.
                ASSERT_EQ(inPixel.size(), 1u);
                EXPECT_EQ(at.latitude, double(inPixel[0].y));
                EXPECT_EQ(at.longitude, double(inPixel[0].x));
                EXPECT_NEAR(std::fabs(at.view.delta), inPixel[0].deviation, 0.01);
                ++answeredBy["the mark"];
                continue;
            }
            if (before.view.reflects) {
                ++answeredBy["pointer"];
                EXPECT_EQ(at.latitude, before.latitude);
                EXPECT_EQ(at.longitude, before.longitude);
                EXPECT_EQ(at.view.delta, before.view.delta);
                EXPECT_EQ(at.view.view0.bearing, before.view.view0.bearing);
                EXPECT_EQ(at.view.view1.angle.slantRange, before.view.view1.angle.slantRange);
                continue;
            }
            const map::ViewPosition centre = map::viewPixelToGeo(frame, x, y);
            EXPECT_LE(std::fabs(at.latitude - centre.latitude), halfLatitude * 1.0001);
            EXPECT_LE(std::fabs(at.longitude - centre.longitude), halfLongitude * 1.0001);
            if (std::fabs(at.view.delta) < 0.5f) {
                ++answeredBy["the pixel"];
                continue;
            }
            ++answeredBy["the mark"];
            const auto mark = std::find_if(inPixel.begin(), inPixel.end(), [&](const scatter::ScatterMark& m) {
                return double(m.y) == at.latitude && double(m.x) == at.longitude;
            });
            if (!exact) {
                ASSERT_NE(mark, inPixel.end()) << "the marked point itself";
                EXPECT_LT(mark->deviation, 0.75f);
                EXPECT_GE(mark->deviation, 0.5f);
            }
        }
        if (!exact) {
            EXPECT_GT(answeredBy["pointer"], 0);
            EXPECT_GT(answeredBy["the pixel"], 0);
            EXPECT_GT(answeredBy["the mark"], 0);
        }

        // The unmarked pixels beside the marks keep the pointer's answer.
        int silent = 0;
        for (const auto& [pixel, inPixel] : byPixel) {
            for (const int dy : {-3, 3}) {
                const int x = pixel.first, y = pixel.second + dy;
                if (byPixel.count({x, y})) continue;
                const map::PixelPosition pointer = map::pixelToGeo(x, y, frame);
                const scatter::PixelScatterer at = scatter::scattererAtClick(
                    frame, x, y, pointer.point.latitude, pointer.point.longitude, marks, connecticut, ohio, geometry, model);
                if (!exact) {
                    EXPECT_EQ(at.latitude, double(pointer.point.latitude));
                    EXPECT_EQ(at.longitude, double(pointer.point.longitude));
                }
                silent += !at.view.reflects;
            }
        }
        EXPECT_GT(silent, 50);
    }
}

}  // namespace
