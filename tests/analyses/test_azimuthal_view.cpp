// The azimuthal view end to end: F2's exact marks on the disc against the
// independent field table (and against the same search on a frame), the
// read-out's bearing and distance, clicks off the disc, V, zoom and the
// arrows, and the command line's --azimuthal and --radius with bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "../support/Golden.h"
#include "../support/IndependentField.h"
#include "../support/IndependentFootprint.h"
#include "../support/ScriptRun.h"
#include "app/MapChoice.h"
#include "features/Rotator.h"
#include "rotator/Rotator.h"
#include "map/Atlas.h"
#include "map/Frames.h"
#include "map/ViewProjection.h"

using testsupport::changes;
using testsupport::RunResult;
using testsupport::runScript;

namespace {

const std::filesystem::path& dataDir = testsupport::bundledDataDir();

std::shared_ptr<const map::Atlas> atlas() {
    static const std::shared_ptr<const map::Atlas> loaded = [] {
        auto a = std::make_shared<map::Atlas>();
        std::string error;
        if (!map::readAtlasFile((dataDir / "world.atlas").string(), *a, error)) ADD_FAILURE() << error;
        return a;
    }();
    return loaded;
}

testsupport::RunOptions exactOptions(bool mouse = false) {
    testsupport::RunOptions options;
    options.mouse = mouse;
    options.field.kindGiven = true;
    options.field.kind = scatter::FieldModelKind::Exact;
    options.field.epochGiven = true;
    options.field.epoch = 2026.0;
    return options;
}

// Started as `--azimuthal GRID --radius KM`.
testsupport::RunOptions azimuthalOptions(const char* grid, double radiusKm, bool mouse = false) {
    testsupport::RunOptions options = exactOptions(mouse);
    std::string error;
    EXPECT_TRUE(app::resolveAzimuthal(true, grid, std::to_string(static_cast<int>(radiusKm)), options.map, error))
        << error;
    return options;
}

testsupport::RunOptions frameOptions(const map::MapRect& rect) {
    testsupport::RunOptions options = exactOptions();
    options.map.fromAtlas = true;
    options.map.rect = rect;
    options.map.name = "FRAME";
    options.map.atlas = atlas();
    return options;
}

constexpr double pi = 3.14159265358979323846;
constexpr double earthKm = 6365.0;

// Great-circle distance (km) between two positions, degrees.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
    const double f1 = lat1 * pi / 180, f2 = lat2 * pi / 180, dl = (lon2 - lon1) * pi / 180;
    const double h = std::pow(std::sin((f2 - f1) / 2), 2) + std::cos(f1) * std::cos(f2) * std::pow(std::sin(dl / 2), 2);
    return 2 * earthKm * std::asin(std::sqrt(h));
}

// The slant range (km) from a station to the scatter point 110 km above (lat, lon).
double slantRangeKm(double lat, double lon, const scatter::StationRecord& s) {
    const double c = std::cos(distanceKm(lat, lon, s.latitude, s.longitude) / earthKm);
    const double a = earthKm + 110.0, b = earthKm;
    return std::sqrt(a * a + b * b - 2 * a * b * c);
}

struct PairCase {
    const char* centre;
    const char* first;
    const char* second;
    map::MapRect sameArea;  // a frame over the disc's area
};
const PairCase pairCases[] = {
    {"JN45", "JN45", "JO62", {56, 36, -4, 22}},    // Milan and Berlin
    {"PM95", "PM95", "PM53", {44, 26, 126, 152}},  // Tokyo and Fukuoka
};
constexpr double independentToleranceDeg = 0.85;

// Every mark meets the condition by the independent model somewhere in its
// pixel; a mark is judged as on a frame, at the best point of its pixel:
// its position is where its class was decided and the deviation it carries
// is the one there (within 0.05 degree of the independent model's); every
// pixel the locus clearly crosses within both horizons is a close (red)
// mark; and every mark lies within a pixel of a mark of the same search on
// a frame of the same area.
TEST(AzimuthalView, F2ExactMarksMeetTheIndependentConditionAndMatchTheFrame) {
    for (const PairCase& c : pairCases) {
        SCOPED_TRACE(std::string(c.centre) + " " + c.first + "-" + c.second);
        const std::string f2 = std::string("key F2\ntype ") + c.first + "\nenter\ntype " + c.second + "\nenter\n";
        const testsupport::RunOptions options = azimuthalOptions(c.centre, 1000);
        const RunResult bare = runScript("", dataDir, options);
        const RunResult run = runScript(f2, dataDir, options);
        ASSERT_EQ(run.status, 0);
        ASSERT_TRUE(kernel::azimuthalShown(run.state));
        const map::ViewProjection& view = run.state.azimuthal;
        const map::Disc disc = map::discOf(view);
        const auto& s0 = run.state.stations[0];
        const auto& s1 = run.state.stations[1];
        std::set<std::pair<int, int>> marked;
        std::map<std::pair<int, int>, int> drawn;
        for (const auto& [x, y, colour] : changes(run, bare)) {
            drawn[{x, y}] = colour;
            if (colour == 4 || colour == 1) marked.insert({x, y});
        }
        ASSERT_GT(marked.size(), 40u);
        const auto& marks = run.state.results.marks;
        ASSERT_GT(marks.size(), 40u);
        for (const formats::ResultMark& mark : marks) {
            testsupport::expectMarkMeansWhatItSays(mark, s0, s1, run.screen.pixel(mark.pixelX, mark.pixelY));
            // The mark's point lies in its pixel's footprint.
            const auto drawnAt = map::screenPointOf(view, mark.at.latitude, mark.at.longitude);
            ASSERT_TRUE(drawnAt);
            EXPECT_LE(std::fabs(drawnAt->x - mark.pixelX), 0.5 + 1e-3) << mark.pixelX << ", " << mark.pixelY;
            EXPECT_LE(std::fabs(drawnAt->y - mark.pixelY), 0.5 + 1e-3) << mark.pixelX << ", " << mark.pixelY;
        }
        for (const auto& [x, y] : marked) {
            const auto footprint = testsupport::independentFootprint(view, x, y, s0, s1);
            ASSERT_TRUE(footprint) << "mark at " << x << ", " << y << " outside the table";
            EXPECT_TRUE(testsupport::meetsTheCondition(*footprint, independentToleranceDeg))
                << "mark at " << x << ", " << y << ": centre " << footprint->front();
        }
        // A few km inside the horizon, so that the two spheres' rounding cannot disagree at the edge.
        const double horizon = run.state.scatterGeometry.horizonSlantRange - 3.0;
        std::size_t crossed = 0;
        for (int y = view.frame.viewTop; y <= view.frame.viewBottom; ++y) {
            for (int x = view.frame.viewLeft; x <= view.frame.viewRight; ++x) {
                const auto p = map::positionOfPixel(view, x, y);
                if (!p || slantRangeKm(p->latitude, p->longitude, s0) > horizon ||
                    slantRangeKm(p->latitude, p->longitude, s1) > horizon)
                    continue;
                const auto footprint = testsupport::independentFootprint(view, x, y, s0, s1);
                if (!footprint) continue;
                const auto [low, high] = std::minmax_element(footprint->begin(), footprint->end());
                if (!(*low < -0.2 && *high > 0.2)) continue;
                ++crossed;
                const auto it = drawn.find({x, y});
                EXPECT_TRUE(it != drawn.end() && it->second == 4)
                    << "crossed pixel " << x << ", " << y << " drawn " << (it == drawn.end() ? -1 : it->second);
            }
        }
        EXPECT_GT(crossed, 20u);

        // The same search on a frame of the same area: each mark on the disc
        // lies within a pixel (the larger of the two views') of one there.
        const RunResult frameBare = runScript("", dataDir, frameOptions(c.sameArea));
        const RunResult frameRun = runScript(f2, dataDir, frameOptions(c.sameArea));
        ASSERT_EQ(frameRun.status, 0);
        std::vector<map::ViewPosition> frameMarks;
        for (const auto& [x, y, colour] : changes(frameRun, frameBare))
            if (colour == 4 || colour == 1) frameMarks.push_back(map::viewPixelToGeo(frameRun.state.mapFrame, x, y));
        ASSERT_FALSE(frameMarks.empty());
        const map::MapFrame& frame = frameRun.state.mapFrame;
        std::size_t far = 0;
        for (const auto& [x, y] : marked) {
            const auto p = map::positionOfPixel(view, x, y);
            double nearest = 1e9;
            for (const map::ViewPosition& q : frameMarks)
                nearest = std::min(nearest, distanceKm(p->latitude, p->longitude, q.latitude, q.longitude));
            const double frameColumnKm = frame.lonPerPixel * pi / 180 * earthKm * std::cos(p->latitude * pi / 180);
            const double frameRowKm = std::fabs(frame.topLatitude - frame.bottomLatitude) / 248 * pi / 180 * earthKm;
            const double pixelKm = std::max(std::hypot(disc.kmPerColumn, disc.kmPerRow), std::hypot(frameColumnKm, frameRowKm));
            if (nearest > pixelKm) {
                ++far;
                ADD_FAILURE() << "mark at " << p->latitude << ", " << p->longitude << " is " << nearest
                              << " km from the frame's nearest (pixel " << pixelKm << " km)";
                if (far > 5) break;
            }
        }
    }
}

// Row 1 over the disc: latitude, longitude, square, bearing and distance from
// the centre; off the disc nothing is read out and a click picks nothing.
TEST(AzimuthalView, ReadOutGivesBearingAndDistanceAndNothingOffTheDisc) {
    const testsupport::RunOptions options = azimuthalOptions("JN45", 2000, true);
    const map::ViewProjection view = map::azimuthalProjection(map::MapFrame{}, 45.5, 9.0, 2000);
    struct Case {
        int x, y;
    };
    for (const Case& c : {Case{400, 80}, Case{250, 200}, Case{319, 30}}) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << ", " << c.y);
        const RunResult moved =
            runScript("key F1\nmove " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n", dataDir, options);
        const std::string row = moved.row(1).substr(0, 40);
        double lat = 0, lon = 0, bearing = 0, km = 0;
        char square[7] = {};
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf\xF8 %lf\xF8 %6s %lf\xF8 %lfkm", &lat, &lon, square, &bearing, &km), 5)
            << row;
        const auto p = map::positionOfPixel(view, c.x, c.y);
        ASSERT_TRUE(p);
        EXPECT_NEAR(lat, p->latitude, 0.006);
        EXPECT_NEAR(lon, p->longitude, 0.006);
        // The distance and bearing of the position read out, on the sphere.
        EXPECT_NEAR(km, distanceKm(45.5, 9.0, lat, lon), 1.0);
        const double f1 = 45.5 * pi / 180, f2 = lat * pi / 180, dl = (lon - 9.0) * pi / 180;
        double b = std::atan2(std::sin(dl) * std::cos(f2), std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl)) * 180 / pi;
        if (b < 0) b += 360;
        EXPECT_NEAR(bearing, b, 0.6);
        EXPECT_EQ(std::string(square), geodesy::geoToGridSquare(static_cast<float>(p->latitude), static_cast<float>(p->longitude)));
    }
    // The view's corner is off the disc: a blank read-out; a click there picks
    // nothing (the pick goes on; F10 ends it), a click on the disc picks.
    const RunResult off = runScript("key F1\nmove 400 80\nmove 25 20\nclick 25 20\n", dataDir, options);
    EXPECT_EQ(off.row(1).substr(0, 40), std::string(40, ' '));
    EXPECT_TRUE(off.state.entryText.empty());
    const RunResult on = runScript("key F1\nclick 400 80\n", dataDir, options);
    EXPECT_EQ(on.state.entryText.size(), 6u);
}

// V at the menu asks for the user's location when none is set and shows the
// view about it; V again brings the map back as it was. Zoom halves and
// doubles the radius within 500 to 20,000 km; the arrows are refused.
TEST(AzimuthalView, VSwitchesViewsAndZoomChangesTheRadius) {
    testsupport::RunOptions options = exactOptions();
    const RunResult bare = runScript("", dataDir, options);
    const RunResult shown = runScript("key v\ntype JN45\nenter\n", dataDir, options);
    ASSERT_EQ(shown.status, 0);
    ASSERT_TRUE(kernel::azimuthalShown(shown.state));
    // JN45 as JN45MM, the square's middle as the program completes it.
    EXPECT_NEAR(shown.state.azimuthal.centreLatitudeDeg, 45.52, 0.01);
    EXPECT_NEAR(shown.state.azimuthal.centreLongitudeDeg, 9.04, 0.01);
    EXPECT_EQ(shown.state.azimuthal.radiusKm, map::azimuthalDefaultRadiusKm);
    EXPECT_GT(changes(shown, bare).size(), 10000u);

    const RunResult back = runScript("key v\ntype JN45\nenter\nkey v\n", dataDir, options);
    EXPECT_FALSE(kernel::azimuthalShown(back.state));
    // The map's pixels as at the start (the user's marker aside).
    std::size_t differ = 0;
    for (int y = 14; y <= 262; ++y)
        for (int x = 20; x <= 619; ++x) differ += back.pixel(x, y) != bare.pixel(x, y);
    EXPECT_LT(differ, 30u);

    const RunResult in = runScript("key v\ntype JN45\nenter\nkey +\nkey +\nkey +\nkey +\nkey +\n", dataDir, options);
    EXPECT_EQ(in.state.azimuthal.radiusKm, 500.0);
    EXPECT_NE(in.row(21).find("as close as it goes"), std::string::npos) << in.row(21);
    const RunResult out = runScript("key v\ntype JN45\nenter\nkey -\nkey -\nkey -\n", dataDir, options);
    EXPECT_EQ(out.state.azimuthal.radiusKm, 20000.0);
    EXPECT_NE(out.row(21).find("whole Earth"), std::string::npos) << out.row(21);
    const RunResult arrow = runScript("key v\ntype JN45\nenter\nkey Up\n", dataDir, options);
    EXPECT_TRUE(kernel::azimuthalShown(arrow.state));
    EXPECT_NE(arrow.row(21).find("V goes back"), std::string::npos) << arrow.row(21);
}

// V switches views at the menu only: during a pick it is a typed letter (the
// pick turns into a typed entry), the view stays, and F10 ends the pick.
TEST(AzimuthalView, VDuringAPickIsTypedAndF10EndsThePick) {
    const testsupport::RunOptions options = azimuthalOptions("JN45", 2000, true);
    const RunResult run = runScript("key F1\nmove 400 80\nkey v\nkey F10\n", dataDir, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(kernel::azimuthalShown(run.state));
    EXPECT_EQ(run.state.azimuthal.radiusKm, 2000.0);
    EXPECT_TRUE(run.state.entryText.empty());
    EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
}

// A location near a pole makes no view: one line, the map stays.
TEST(AzimuthalView, VAboutAPoleIsRefused) {
    const RunResult run = runScript("key v\ntype AR09\nenter\n", dataDir, exactOptions());
    EXPECT_FALSE(kernel::azimuthalShown(run.state));
    EXPECT_NE(run.row(21).find("pole"), std::string::npos) << run.row(21);
}

TEST(AzimuthalView, CommandLineRefusesBadCentresAndRadii) {
    struct Case {
        bool azimuthal;
        const char* centre;
        const char* radius;
        const char* error;  // a part of the message, or "" for none
    };
    const Case cases[] = {
        {true, "JN45", "", ""},
        {true, "", "20000", ""},
        {true, "jn45lm", "500", ""},
        {true, "XX99", "", "not a grid square"},
        {true, "JN4", "", "not a grid square"},
        {true, "AR09", "", "pole"},
        {true, "JN45", "499", "--radius takes km from 500 to 20000"},
        {true, "JN45", "20001", "--radius takes km"},
        {true, "JN45", "far", "--radius takes km"},
        {false, "", "1000", "--radius goes with --azimuthal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.centre) + " / " + c.radius);
        kernel::MapRequest request;
        std::string error;
        const bool ok = app::resolveAzimuthal(c.azimuthal, c.centre, c.radius, request, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The view about JN45 with F3's working area and the rotator's beam
// (Hamlib's dummy, model 1, turned to 30 degrees): the beam is a straight
// line from the centre along its bearing, F3's partner loci lie on the disc,
// and the screen is the golden picture azimuthal_jn45_f3_beam.png.
TEST(AzimuthalView, ScreenshotAboutJn45WithF3AndTheRotatorBeam) {
    testsupport::RunOptions options = exactOptions();
    options.before = [](kernel::Program& program) {
        program.rotator.configured = true;
        program.rotator.request.model = 1;
    };
    display::Screen screen;
    bool reached = false;
    std::vector<std::pair<std::size_t, std::uint8_t>> beam;
    options.after = [&](kernel::Program& program) {
        // The dummy turns at a few degrees a second: polled as the key loop
        // does until it stands at 30 degrees, its beam drawn there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        while (std::chrono::steady_clock::now() < deadline) {
            features::rotatorIdle(program);
            if (program.rotator.positionKnown &&
                rotator::bearingOf(program.rotator.position.azimuth, program.rotator.azimuthOffset) == 30.0f) {
                reached = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        screen = program.screen();
        beam = program.rotator.beamUnder;
    };
    const RunResult run = runScript("key k\nkey F7\ntype JN45\nenter\nkey v\nkey F3\ntype JN45\nenter\nkey r\ntype 30\nenter\n",
                                    dataDir, options);
    ASSERT_EQ(run.status, 0);
    ASSERT_TRUE(reached) << "the dummy rotator never stood at 30 degrees";
    ASSERT_TRUE(kernel::azimuthalShown(run.state));
    const map::Disc disc = map::discOf(run.state.azimuthal);
    // Every beam pixel within a pixel of the ray from the centre at 30
    // degrees (the screen's pixels are higher than wide: the ray's direction
    // on the screen follows the disc's scales).
    ASSERT_GT(beam.size(), 30u);
    const double b = 30 * pi / 180;
    const double dx = std::sin(b) / disc.kmPerColumn, dy = -std::cos(b) / disc.kmPerRow;
    const double length = std::hypot(dx, dy);
    for (const auto& [index, under] : beam) {
        const int x = static_cast<int>(index % display::screenWidthPx), y = static_cast<int>(index / display::screenWidthPx);
        const double ex = x - disc.centreX, ey = y - disc.centreY;
        EXPECT_LE(std::fabs(ex * dy - ey * dx) / length, 1.0) << "beam pixel " << x << ", " << y << " off the ray";
        EXPECT_GE(ex * dx + ey * dy, -1.0) << "beam pixel " << x << ", " << y << " behind the centre";
    }
    // F3's partner loci: blue on the disc's land north of the station.
    std::size_t loci = 0;
    for (int y = 14; y < disc.centreY; ++y)
        for (int x = 20; x <= 619; ++x) loci += screen.pixel(x, y) == 1;
    EXPECT_GT(loci, 500u);
    EXPECT_EQ(testsupport::compareWithGolden(screen, "azimuthal_jn45_f3_beam.png"), "");
}

}  // namespace
