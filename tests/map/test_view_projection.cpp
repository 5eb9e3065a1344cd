// The view's projection: the frame's pixels as the screen draws them, and the
// azimuthal-equidistant disc's round trip, bearings and distances, edges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display/Screen.h"
#include "map/Atlas.h"
#include "map/Frames.h"
#include "map/Rasterise.h"
#include "map/ViewProjection.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double earthKm = 6365.0;  // the program's sphere

struct Centre {
    const char* square;
    double latitudeDeg, longitudeDeg;  // the square's centre, worked out by hand from its letters
};
// FN31PR: F, N -> 80 W, 40 N; 3, 1 -> 74 W, 41 N; P, R -> 75' E, 42.5' N of that; centre 1.25', 0.625' on.
// JN45: 8 E, 45 N, centre 9 E 45.5 N. PM95: 138 E, 35 N, centre 139 E, 35.5 N.
constexpr Centre centres[] = {
    {"FN31PR", 41.0 + 43.125 / 60.0, -74.0 + 76.25 / 60.0},
    {"JN45", 45.5, 9.0},
    {"PM95", 35.5, 139.0},
};
constexpr double radii[] = {500.0, 5000.0, 20000.0};

map::ViewProjection azimuthal(const Centre& c, double radiusKm) {
    return map::azimuthalProjection(map::MapFrame{}, c.latitudeDeg, c.longitudeDeg, radiusKm);
}

TEST(ViewProjection, AzimuthalRoundTripIsExactOnEveryPixel) {
    for (const Centre& c : centres) {
        for (const double radius : radii) {
            SCOPED_TRACE(std::string(c.square) + " radius " + std::to_string(radius));
            const map::ViewProjection view = azimuthal(c, radius);
            int inside = 0, mismatches = 0;
            for (int y = view.frame.viewTop; y <= view.frame.viewBottom; ++y) {
                for (int x = view.frame.viewLeft; x <= view.frame.viewRight; ++x) {
                    const auto at = map::positionOfPixel(view, x, y);
                    if (!at) continue;
                    ++inside;
                    ASSERT_TRUE(std::isfinite(at->latitude) && std::isfinite(at->longitude)) << x << "," << y;
                    const auto back = map::pixelOfPosition(view, at->latitude, at->longitude);
                    if (!back || !(*back == map::Pixel{x, y})) ++mismatches;
                }
            }
            EXPECT_EQ(mismatches, 0);
            // The disc is 249 rows high and about 340 pixels wide.
            EXPECT_NEAR(inside, pi * 124 * 170, 2 * pi * 170);
        }
    }
}

// Bearing and distance on the sphere, as a navigator works them out:
// haversine for the distance, the initial course for the bearing.
struct Course {
    double distanceKm, bearingDeg;
};
Course courseBetween(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg) {
    const double f1 = lat1Deg * pi / 180, f2 = lat2Deg * pi / 180, dl = (lon2Deg - lon1Deg) * pi / 180;
    const double h = std::pow(std::sin((f2 - f1) / 2), 2) + std::cos(f1) * std::cos(f2) * std::pow(std::sin(dl / 2), 2);
    const double d = 2 * earthKm * std::asin(std::sqrt(h));
    const double b = std::atan2(std::sin(dl) * std::cos(f2),
                                std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl));
    return {d, b * 180 / pi};
}

TEST(ViewProjection, TenPixelsLieAtTheirBearingAndDistanceWithinHalfAPixel) {
    // Pixels spread over the disc: near the centre, on each side, near the rim.
    constexpr int pixels[10][2] = {{320, 138}, {330, 130}, {250, 60}, {400, 200}, {170, 138},
                                   {470, 140}, {319, 20},  {319, 255}, {220, 230}, {430, 50}};
    for (const Centre& c : centres) {
        for (const double radius : {1000.0, 5000.0, 20000.0}) {
            const map::ViewProjection view = azimuthal(c, radius);
            const map::Disc disc = map::discOf(view);
            for (const auto& p : pixels) {
                SCOPED_TRACE(std::string(c.square) + " r " + std::to_string(radius) + " pixel " +
                             std::to_string(p[0]) + "," + std::to_string(p[1]));
                const auto at = map::positionOfPixel(view, p[0], p[1]);
                ASSERT_TRUE(at);
                const Course course = courseBetween(c.latitudeDeg, c.longitudeDeg, at->latitude, at->longitude);
                // Where an azimuthal-equidistant disc puts that course: the
                // distance along the bearing, at the disc's scale.
                const double b = course.bearingDeg * pi / 180;
                const double x = disc.centreX + course.distanceKm * std::sin(b) / disc.kmPerColumn;
                const double y = disc.centreY - course.distanceKm * std::cos(b) / disc.kmPerRow;
                EXPECT_NEAR(x, p[0], 0.5);
                EXPECT_NEAR(y, p[1], 0.5);
                const map::BearingRange read = map::bearingRangeOfPixel(view, p[0], p[1]);
                EXPECT_NEAR(read.distanceKm, course.distanceKm, 0.5 * disc.kmPerColumn);
            }
        }
    }
}

TEST(ViewProjection, CentreRimAntipodeAndPolesGiveNoNan) {
    for (const Centre& c : centres) {
        SCOPED_TRACE(c.square);
        const map::ViewProjection whole = azimuthal(c, map::azimuthalMaxRadiusKm);
        const map::Disc disc = map::discOf(whole);
        // The centre pixel shows the centre itself.
        const auto centre = map::positionOfPixel(whole, disc.centreX, disc.centreY);
        ASSERT_TRUE(centre);
        EXPECT_DOUBLE_EQ(centre->latitude, c.latitudeDeg);
        EXPECT_DOUBLE_EQ(centre->longitude, c.longitudeDeg);
        EXPECT_EQ(map::pixelOfPosition(whole, c.latitudeDeg, c.longitudeDeg), (map::Pixel{disc.centreX, disc.centreY}));
        // The antipode and its neighbourhood lie on the whole Earth's rim.
        const double antiLat = -c.latitudeDeg, antiLon = c.longitudeDeg > 0 ? c.longitudeDeg - 180 : c.longitudeDeg + 180;
        for (const double dLat : {0.0, 1e-9, -1e-6, 0.01, -0.3}) {
            for (const double dLon : {0.0, 1e-9, 0.02, -0.5}) {
                const auto p = map::screenPointOf(whole, antiLat + dLat, antiLon + dLon);
                ASSERT_TRUE(p);
                EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
                EXPECT_LE(std::hypot((p->x - disc.centreX) / disc.radiusX, (p->y - disc.centreY) / disc.radiusY),
                          1.0 + 1e-9);
            }
        }
        // A smaller view does not show it.
        EXPECT_FALSE(map::screenPointOf(azimuthal(c, 5000), antiLat, antiLon));
        // Poles: a point of their own on the disc.
        for (const double pole : {90.0, -90.0}) EXPECT_TRUE(map::screenPointOf(whole, pole, 12.0));
        // Every pixel of the rim's ring and just outside it: finite or none.
        for (int y = whole.frame.viewTop - 1; y <= whole.frame.viewBottom + 1; ++y) {
            for (int x = whole.frame.viewLeft - 1; x <= whole.frame.viewRight + 1; ++x) {
                const map::BearingRange br = map::bearingRangeOfPixel(whole, x, y);
                const auto at = map::positionOfPixel(whole, x, y);
                if (br.distanceKm > pi * earthKm) {
                    EXPECT_FALSE(at) << x << "," << y;
                    EXPECT_FALSE(map::readOutOf(whole, x, y));
                } else if (at) {
                    EXPECT_TRUE(std::isfinite(at->latitude) && std::isfinite(at->longitude));
                }
            }
        }
    }
}

TEST(ViewProjection, ReadOutOutsideTheDiscIsNone) {
    const map::ViewProjection view = azimuthal(centres[1], 1000);
    EXPECT_FALSE(map::readOutOf(view, 21, 15));  // the view's corner
    const auto centre = map::readOutOf(view, 319, 138);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->gridSquare, "JN45LM");
}

// The frame's view: its pixels are the screen's world window's, so that the
// frames draw as they always have.
TEST(ViewProjection, FramePixelsAreTheScreensWorldWindowPixels) {
    const map::MapRect rects[] = {{60, 20, -130, -60}, {75, 30, -15, 45}, {60, 20, 120, 200}, {90, -90, -180, 180}};
    for (const map::MapRect& rect : rects) {
        const map::MapFrame frame = map::frameOfRect(rect);
        const map::ViewProjection view = map::frameProjection(frame);
        display::Screen screen;
        display::setViewport(screen, frame.viewLeft, frame.viewTop, frame.viewRight, frame.viewBottom);
        display::setWorldWindow(screen, frame.leftLongitude, frame.topLatitude, frame.rightLongitude, frame.bottomLatitude);
        if (frame.rightLongitude > 180.0f) display::setWorldPeriod(screen, 360.0);
        int mismatches = 0;
        for (int y = frame.viewTop; y <= frame.viewBottom; y += 3) {
            for (int x = frame.viewLeft; x <= frame.viewRight; x += 7) {
                const auto at = map::positionOfPixel(view, x, y);
                ASSERT_TRUE(at);
                const map::ViewPosition old = map::viewPixelToGeo(frame, x, y);
                EXPECT_EQ(at->latitude, old.latitude);
                EXPECT_EQ(at->longitude, old.longitude);
                const auto mine = map::pixelOfPosition(view, at->latitude, at->longitude);
                const display::PixelAt drawn = display::pixelOf(screen, at->longitude, at->latitude);
                if (!mine || mine->x != drawn.x || mine->y != drawn.y) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << rect.top << " " << rect.left;
    }
}

TEST(ViewProjection, CentresAndRadiiOutOfRangeAreRefused) {
    struct Case {
        double latitudeDeg, radiusKm;
        bool good;
    };
    constexpr Case cases[] = {
        {45.5, 500, true},     {45.5, 20000, true},  {-88.9, 1000, true}, {45.5, 499, false},
        {45.5, 20001, false},  {45.5, NAN, false},   {89.5, 1000, false}, {-89.5, 1000, false},
        {90.0, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.latitudeDeg) + " " + std::to_string(c.radiusKm));
        EXPECT_EQ(map::checkAzimuthal(c.latitudeDeg, c.radiusKm).empty(), c.good);
    }
}

TEST(ViewProjection, ZoomHalvesAndDoublesTheRadiusWithinItsRange) {
    EXPECT_EQ(map::zoomedRadius(5000, true), 2500);
    EXPECT_EQ(map::zoomedRadius(5000, false), 10000);
    EXPECT_EQ(map::zoomedRadius(600, true), 500);
    EXPECT_EQ(map::zoomedRadius(15000, false), 20000);
}

}  // namespace

namespace {

map::ViewProjection viewAbout(double latitudeDeg, double longitudeDeg, double radiusKm) {
    return map::azimuthalProjection(map::MapFrame{}, latitudeDeg, longitudeDeg, radiusKm);
}

// The colour of most of the 5 x 5 pixels about a position (a grid line may cross it).
std::uint8_t rasterAt(const map::Raster& raster, const map::ViewProjection& view, double latDeg, double lonDeg) {
    const auto p = map::pixelOfPosition(view, latDeg, lonDeg);
    EXPECT_TRUE(p);
    if (!p) return 255;
    int counts[16] = {};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            ++counts[raster.at(p->x - view.frame.viewLeft + dx, p->y - view.frame.viewTop + dy) & 15];
    for (int c = 0; c < 16; ++c)
        if (counts[c] >= 13) return static_cast<std::uint8_t>(c);
    return 254;
}

// The world atlas on the disc about JN45: land and sea where they are, the
// rim and the spokes in the grid colour, nothing outside the rim; on the whole
// Earth no ring torn across the disc at the antipode (the open ocean about it
// stays sea).
TEST(AzimuthalPicture, AtlasOnTheDiscAboutJn45) {
    map::Atlas atlas;
    std::string error;
    ASSERT_TRUE(map::readAtlasFile(QUORVANE_DATA_DIR "/world.atlas", atlas, error)) << error;
    const map::ViewProjection view = viewAbout(45.5, 9.0, 1000);
    const map::Raster raster = map::renderAzimuthal(atlas, view);
    EXPECT_EQ(rasterAt(raster, view, 45.0, 9.5), map::landColour);   // the Po plain
    EXPECT_EQ(rasterAt(raster, view, 48.2, 11.0), map::landColour);  // Bavaria
    EXPECT_EQ(rasterAt(raster, view, 42.0, 5.0), map::seaColour);    // the Gulf of Lion
    EXPECT_EQ(rasterAt(raster, view, 43.0, 8.5), map::seaColour);    // the Ligurian Sea
    const map::Disc disc = map::discOf(view);
    EXPECT_EQ(raster.at(disc.centreX - 20 + static_cast<int>(disc.radiusX), 138 - 14), map::gridColour);  // the rim at 90
    EXPECT_EQ(raster.at(0, 0), map::seaColour);     // the view's corner, outside the disc
    EXPECT_EQ(raster.at(599, 248), map::seaColour);

    const map::ViewProjection whole = viewAbout(45.5, 9.0, map::azimuthalMaxRadiusKm);
    const map::Raster earth = map::renderAzimuthal(atlas, whole);
    EXPECT_EQ(rasterAt(earth, whole, 23.0, 12.0), map::landColour);  // the Sahara
    EXPECT_EQ(rasterAt(earth, whole, 62.0, 100.0), map::landColour);  // Siberia
    // The Pacific half-way to the antipode (45.5 S, 171 W) and near it.
    EXPECT_EQ(rasterAt(earth, whole, -30.0, -140.0), map::seaColour);
    EXPECT_EQ(rasterAt(earth, whole, 10.0, -150.0), map::seaColour);
    int land = 0;
    for (const std::uint8_t c : earth.pixels) land += c == map::landColour;
    // Land is about 29 % of the Earth; on the disc (equal distances, not
    // areas) it comes out between a tenth and a half of the disc's pixels.
    EXPECT_GT(land, 0.1 * 3.14159 * 124 * 170);
    EXPECT_LT(land, 0.5 * 3.14159 * 124 * 170);
}

}  // namespace
