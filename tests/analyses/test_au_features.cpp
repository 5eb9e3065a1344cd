// F3, F4 and F6 end to end on the bundled map and dip table.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

#include "../export/PcxDecode.h"
#include "../support/Golden.h"
#include "../support/ScriptRun.h"
#include "features/AuScan.h"
#include "features/AuWorkingArea.h"
#include "geodesy/Constants.h"
#include "geodesy/SphericalGeometry.h"
#include "map/MapFile.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

// Links to the bundled data in a temporary folder: the runs never work in the source tree.
const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

using testsupport::changes;
using testsupport::Mark;

std::size_t countColour(const std::set<Mark>& marks, int colour) {
    std::size_t n = 0;
    for (const Mark& m : marks) n += std::get<2>(m) == colour;
    return n;
}

// The map position of a screen pixel of the bundled map (-130..-60, 70..10).
double longitudeOf(int x) { return -130.0 + (x - 20) * 70.0 / 599.0; }
double latitudeOf(int y) { return 70.0 - (y - 14) * 60.0 / 248.0; }

// A folder with copies of the bundled data, for runs that write pictures.
std::filesystem::path copyOfData(const std::string& name) {
    const auto dir = testsupport::makeTempDir(name);
    for (const char* file : {"map.esp", "magdipv2.dat"}) std::filesystem::copy_file(dataDir() / file, dir / file);
    return dir;
}

class AuFeatures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bare = new RunResult(runScript("key k\n", dataDir()));
        std::vector<std::uint8_t> bytes;
        table = new scatter::DipTable;
        ASSERT_TRUE(map::readWholeFile((dataDir() / "magdipv2.dat").string(), bytes));
        ASSERT_TRUE(scatter::parseDipTable(bytes, *table));
    }
    static void TearDownTestSuite() {
        delete bare;
        delete table;
    }
    static RunResult* bare;
    static scatter::DipTable* table;

    static RunResult keyboard(const std::string& body, const std::filesystem::path& dir = dataDir()) {
        testsupport::RunOptions options;
        options.mouse = false;
        return runScript(body, dir, options);
    }
};
RunResult* AuFeatures::bare = nullptr;
scatter::DipTable* AuFeatures::table = nullptr;

TEST_F(AuFeatures, F3KeepsItsResultsOnlyOverLand) {
    struct Case {
        std::string typed, label;
    };
    const Case cases[] = {{"FN31PR", "Grid Square: FN31PR"}, {"en61", "Grid Square: EN61MM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const RunResult run = keyboard("key F3\ntype " + c.typed + "\nenter\n");
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.text(20, 1, static_cast<int>(c.label.size())), c.label) << "the label stays";
        EXPECT_EQ(run.state.pictureBaseName, run.state.entryText + "au");
        const auto marks = changes(run, *bare);
        EXPECT_GT(countColour(marks, 1) + countColour(marks, 5), 100u) << "loci over land";
        EXPECT_GT(countColour(marks, 3), 10u) << "isocline points (11) over grey land keep colour 3";
        for (const auto& [x, y, colour] : marks) {
            if (colour == 15) continue;  // the station marker, drawn after the map
            EXPECT_NE(bare->pixel(x, y), 0) << "a result over the sea at " << x << "," << y;
        }
        EXPECT_EQ(run.text(25, 2, 26), "F3: AU (max. working area)");
    }
}

TEST_F(AuFeatures, F10StopsF3WithTheRawDrawingOnTheMap) {
    const RunResult run = keyboard("key F3\ntype FN31PR\nenter\nsteps 400\nkey F10\n");
    EXPECT_EQ(run.status, 0);
    const auto marks = changes(run, *bare);
    EXPECT_GT(countColour(marks, 11), 0u) << "isocline points in colour 11, not yet combined with the map";
    EXPECT_GT(countColour(marks, 1), 0u);
    std::size_t overSea = 0;
    for (const auto& [x, y, colour] : marks) overSea += bare->pixel(x, y) == 0;
    EXPECT_GT(overSea, 0u) << "nothing was combined with the map";
    EXPECT_EQ(run.text(25, 2, 26), "F3: AU (max. working area)");
    EXPECT_FALSE(run.state.analysisRunning);
}

TEST_F(AuFeatures, F3UsesTheUserLocationWithoutAsking) {
    const RunResult run = keyboard("key F7\ntype FN31PR\nenter\nkey F3\nkey F5\n");
    EXPECT_EQ(run.state.pictureBaseName, "F-A") << "F5 at the end";
    const RunResult kept = keyboard("key F7\ntype FN31PR\nenter\nkey F3\n");
    EXPECT_EQ(kept.text(20, 1, 19), "Grid Square: FN31PR");
    EXPECT_EQ(kept.state.pictureBaseName, "FN31PRau");
    EXPECT_GT(countColour(changes(kept, *bare), 5), 100u);
}

TEST_F(AuFeatures, PictureNameSequence) {
    const std::string f3 = "key F3\ntype FN31PR\nenter\n";
    const std::string f4 = "key F4\ntype 7\nenter\ntype EN61\nenter\n";
    const std::string f2 = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";
    struct Case {
        std::string script, name;
    };
    const Case cases[] = {
        {f3, "FN31PRau"},
        {f3 + f4, "tulven"},
        {f3 + f4 + f3, "tulven"},
        {f3 + f4 + f2, "F-A"},
        {f3 + f4 + f2 + f4, "EN61MMau"},
        {f3 + "key F5\n", "F-A"},
        {"key F4\ntype 9\nenter\ntype fn31\nenter\n", "FN31MMau"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(keyboard(c.script).state.pictureBaseName, c.name);
    }
}

TEST_F(AuFeatures, F4ScansTheBoundaryIsoclineOfK) {
    // Isocline points over land keep colour 3 (11 AND 7) after the map is
    // combined; each lies where the dip table gives the boundary dip.
    struct Case {
        std::string k;
        float dip;
    };
    const Case cases[] = {{"7", 70.2f}, {"7.0", 70.2f}, {"5", 74.1f}, {"9", 66.3f}};
    double meanLatitude[3] = {0, 0, 0};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const RunResult run = keyboard("key F4\ntype " + c.k + "\nenter\ntype EN61\nenter\n");
        EXPECT_EQ(run.text(20, 1, 36), "Grid Square: EN61MM  and K-index = " + c.k.substr(0, 1));
        const auto marks = changes(run, *bare);
        std::size_t points = 0;
        double latitudeSum = 0;
        for (const auto& [x, y, colour] : marks) {
            if (colour != 3) continue;
            ++points;
            latitudeSum += latitudeOf(y);
            const float dip = scatter::dipAt(*table, static_cast<float>(latitudeOf(y)), static_cast<float>(-longitudeOf(x)));
            EXPECT_NEAR(dip, c.dip, 0.5) << "at " << x << "," << y;
        }
        EXPECT_GT(points, 20u);
        if (c.k != "7.0") meanLatitude[index++] = latitudeSum / points;
    }
    EXPECT_GT(meanLatitude[1], meanLatitude[0]) << "K = 5 lies north of K = 7";
    EXPECT_LT(meanLatitude[2], meanLatitude[0]) << "K = 9 lies south of K = 7";
}

TEST_F(AuFeatures, F4RefusesOtherKIndicesSaysWhyAndAsksAgain) {
    // A number that is no K-index is named on the prompt row and asked for
    // again; what is typed next is the second chance, never a menu key.
    for (const char* reply : {"7.5", "2", "10", "0", "-7", "3.5"}) {
        SCOPED_TRACE(reply);
        const RunResult run = keyboard(std::string("key F4\ntype ") + reply + "\nenter\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text(20, 1, 61), "K-index must be a whole number from 3 to 9. Enter K-index: ? ");
        EXPECT_EQ(run.state.pictureBaseName, "F-A");
        const RunResult second = keyboard(std::string("key F4\ntype ") + reply + "\nenter\ntype 8\nenter\ntype EN61\nenter\n");
        EXPECT_EQ(second.text(20, 1, 36), "Grid Square: EN61MM  and K-index = 8");
    }
}

TEST_F(AuFeatures, F4WithAnEmptyKIndexReturnsToTheMenu) {
    const RunResult run = keyboard("key F4\nenter\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(20).substr(0, 40), std::string(40, ' ')) << "no station prompt";
    EXPECT_EQ(run.text(23, 30, 26), "F4: AU (S. bound. @ K-idx)");
    EXPECT_FALSE(run.state.analysisRunning);
}

TEST_F(AuFeatures, F4RefusesLettersWithRedoFromStart) {
    for (const char* reply : {"seven", "7,0", "7k", "!@#$%^&*()"}) {
        SCOPED_TRACE(reply);
        const RunResult run = keyboard(std::string("key F4\ntype ") + reply + "\nenter\n");
        EXPECT_EQ(run.text(21, 1, 15), "Redo from start");
        EXPECT_EQ(run.text(20, 1, 17), "Enter K-index: ? ") << "asked again";
        EXPECT_EQ(run.status, 0);
    }
    const RunResult recovered = keyboard("key F4\ntype x\nenter\ntype 8\nenter\ntype EN61\nenter\n");
    EXPECT_EQ(recovered.text(20, 1, 36), "Grid Square: EN61MM  and K-index = 8");
}

TEST_F(AuFeatures, StationOutsideTheMagneticDataEndsTheFeature) {
    // An own location off the map (F7 takes it) is used by F3 and F4 as it is.
    for (const char* script : {"key F7\ntype JO62\nenter\nkey F3\n", "key F7\ntype JO62\nenter\nkey F4\ntype 5\nenter\n"}) {
        SCOPED_TRACE(script);
        const RunResult run = keyboard(script);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text(21, 1, 39), "Station outside the magnetic data area.");
        EXPECT_EQ(run.text(25, 2, 26), "F3: AU (max. working area)");
        EXPECT_FALSE(run.state.analysisRunning);
    }
}

TEST_F(AuFeatures, ATypedStationOffTheMapOrNoSquareIsRefusedAndAskedAgain) {
    struct Case {
        const char* script;
        const char* row20;
    };
    const Case cases[] = {
        {"key F3\ntype JO62\nenter\n", "JO62 is outside this map. Enter Grid Square of station location: ? "},
        {"key F3\ntype 1N31PR\nenter\n", "1N31PR is not a grid square. Enter Grid Square of station location: ? "},
        {"key F4\ntype 5\nenter\ntype RR99XX\nenter\n", "RR99XX is outside this map. Enter Grid Square of station location: ? "},
        {"key F4\ntype 5\nenter\ntype zz99\nenter\n", "ZZ99 is not a grid square. Enter Grid Square of station location: ? "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult run = keyboard(c.script);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.row(20).substr(0, std::string(c.row20).size()), c.row20);
        EXPECT_TRUE(run.state.analysisRunning) << "still in the entry";
        const RunResult second = keyboard(std::string(c.script) + "type EN61\nenter\n");
        EXPECT_EQ(second.state.entryText, "EN61MM") << "the second chance was taken";
        const RunResult cancelled = keyboard(std::string(c.script) + "enter\nkey k\n");
        EXPECT_FALSE(cancelled.state.keyboardEntry) << "an empty reply returns to the menu, where K is read";
    }
}

TEST_F(AuFeatures, F6SavesTheF3PictureAsTheGoldenPcx) {
    const auto dir = copyOfData("f3pcx");
    const RunResult run = keyboard("key F3\ntype FN31PR\nenter\nkey F6\n", dir);
    ASSERT_EQ(run.status, 0);
    const auto written = pcxtest::readBytes(dir / "FN31PRau.PCX");
    const pcxtest::DecodedPcx decoded = pcxtest::decodePcx(written);
    ASSERT_EQ(decoded.error, "");
    for (int y = 14; y <= 262; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(decoded.colour(x, y - 14), run.pixel(x, y)) << x << "," << y;

    const auto golden = testsupport::goldenPath("f3_fn31pr.pcx");
    if (testsupport::updatingGoldens()) {
        ADD_FAILURE() << testsupport::remakeGoldenFile(dir / "FN31PRau.PCX", "f3_fn31pr.pcx");
    }
    EXPECT_EQ(written, pcxtest::readBytes(golden))
        << "FN31PRau.PCX differs from tests/golden/f3_fn31pr.pcx; re-make it with QUORVANE_UPDATE_GOLDEN=1 "
           "after an intended change";
    std::filesystem::remove_all(dir);
}

TEST_F(AuFeatures, F6DuringTheScattererLoopWritesAndTheLoopGoesOn) {
    const auto dir = copyOfData("f6loop");
    const RunResult run = runScript(
        "key k\nkey F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nkey F6\nmove 500 100\n", dir);
    EXPECT_TRUE(std::filesystem::exists(dir / "FN31EM79.PCX"));
    EXPECT_EQ(run.text(20, 53, 27), "Click on Scatterer Location") << "still waiting for a click";
    EXPECT_EQ(run.text(20, 1, 32), "Saved FN31EM79.PCX              ") << "the message names the picture";
    EXPECT_TRUE(run.pointerVisible);
    EXPECT_TRUE(run.state.analysisRunning);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// --- scanIsocline called on its own ------------------------------------------

// A program started in `dir` with the analysis running, a range limit that
// takes in every meridian and a horizon range too short for any locus point,
// so that a scan draws nothing but its isocline points (colour 11).
struct DirectScan {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io};
    explicit DirectScan(const std::filesystem::path& dir) {
        testsupport::InDirectory in(dir);
        app::startUp(program);
        program.state.analysisRunning = true;
        program.state.scatterGeometry.maxPathLength = 1.0e7f;
        program.state.scatterGeometry.horizonSlantRange = 10.0f;
    }
};

features::AuStation stationAt(float latitude, float longitude) {
    features::AuStation station;
    station.mapForm = {latitude, longitude};
    station.pointWestRad = {static_cast<float>(latitude * geodesy::degToRad),
                            static_cast<float>(-longitude * geodesy::degToRad)};
    return station;
}

// The meridians of one scan, west longitude in degrees: 55.1, then the step
// added in single precision while at most 134.9.
std::vector<float> meridiansOf(float step) {
    std::vector<float> meridians;
    for (float L = 55.1f; L <= 134.9f; L = L + step) meridians.push_back(L);
    return meridians;
}

TEST(ScanIsocline, VisitsTheMeridiansOfSinglePrecisionSteps) {
    // A map from 136 W to 54 W, 0.137 degree a pixel column, so that every
    // meridian of the scan has a column of its own, over a dip table whose
    // dip rises evenly with latitude: the isocline crosses every meridian.
    const auto dir = testsupport::makeTempDir("meridians");
    testsupport::writeFile(dir / "map.esp", testsupport::mapFileBytes(70, 10, -136, -54, [](int, int) { return 7; }));
    testsupport::writeFile(dir / "magdipv2.dat", testsupport::simpleDipFile());
    struct Case {
        float step;
        int meridians;
        float last;       // west longitude, degrees, as quoted
        float quotedTo;   // degrees
    };
    // F3's steps 0.33, 0.66 and 1.0 and F4's 0.2, 0.33 and 0.5, with L
    // accumulated in single precision.
    const Case cases[] = {
        {0.33f, 242, 134.63f, 0.005f}, {0.66f, 121, 134.30f, 0.005f}, {1.0f, 80, 134.10f, 0.005f},
        {0.2f, 400, 134.899f, 0.0005f}, {0.5f, 160, 134.60f, 0.005f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        DirectScan scan(dir);
        const display::Screen before = scan.io.screen;
        EXPECT_TRUE(features::scanIsocline(scan.program, stationAt(40.0f, -95.0f), 50.0f, c.step, 2));
        int points = 0;
        int others = 0;
        for (std::size_t k = 0; k < before.pixels.size(); ++k) {
            if (before.pixels[k] == scan.io.screen.pixels[k]) continue;
            (scan.io.screen.pixels[k] == 11 ? points : others) += 1;
        }
        EXPECT_EQ(points, c.meridians) << "one isocline point a meridian";
        EXPECT_EQ(others, 0);
        // The scatter point is left at the last meridian's isocline point.
        const double lastMeridian = scan.program.state.scatterPoint.ground.longitude / geodesy::degToRad;
        EXPECT_NEAR(lastMeridian, c.last, c.quotedTo);
        EXPECT_EQ(scan.program.state.scatterPoint.ground.longitude,
                  static_cast<float>(meridiansOf(c.step).back() * geodesy::degToRad));
    }
    std::filesystem::remove_all(dir);
}

TEST(ScanIsocline, TheCourseTakesMinusLMinusATenthToRadiansInOneStep) {
    // The local course runs from (phiA, -L - 0.1) to (phiB, -L + 0.1): each
    // longitude is one expression taken to radians, not the rounded L + 0.1
    // and L - 0.1 that the two neighbour searches were given. On the last
    // meridian of this scan (134.30 W) the two differ in the last bit of the
    // radian value, and that is enough to move the single-precision cosine of
    // the 0.2-degree distance to its neighbour and the course by 0.2 degree.
    constexpr float step = 0.66f;
    constexpr float dip = 67.0f;
    DirectScan scan(dataDir());
    const scatter::DipTable& table = scan.program.state.dipTable;
    ASSERT_TRUE(features::scanIsocline(scan.program, stationAt(45.0f, -100.0f), dip, step, 2));

    const float L = meridiansOf(step).back();
    const scatter::DipLatitude crossing = scatter::latitudeOfDip(table, L, dip);
    const scatter::DipLatitude a = scatter::latitudeOfDip(table, L + 0.1f, dip);
    const scatter::DipLatitude b = scatter::latitudeOfDip(table, L - 0.1f, dip);
    ASSERT_TRUE(crossing.found && a.found && b.found);
    const auto radians = [](double degrees) { return static_cast<float>(degrees * geodesy::degToRad); };
    const float lonA = radians(-static_cast<double>(L) - 0.1f);
    const float lonB = radians(-static_cast<double>(L) + 0.1f);
    ASSERT_TRUE(lonA != radians(-(L + 0.1f)) || lonB != radians(-(L - 0.1f)))
        << "the case must tell the two roundings apart";
    const float course = geodesy::bearingAndDistance(radians(a.latitude), lonA, radians(b.latitude), lonB).bearing;
    const float roundedFirst =
        geodesy::bearingAndDistance(radians(a.latitude), radians(-(L + 0.1f)), radians(b.latitude), radians(-(L - 0.1f)))
            .bearing;
    ASSERT_NE(roundedFirst, course);

    const scatter::ScatterPoint& point = scan.program.state.scatterPoint;
    EXPECT_EQ(point.ground.latitude, radians(crossing.latitude));
    EXPECT_EQ(point.ground.longitude, radians(L));
    EXPECT_EQ(point.field.dip, radians(dip));
    EXPECT_EQ(point.field.declination, static_cast<float>(course - geodesy::halfPiDouble));
    // Apart from the code: the initial course from A to B on the sphere in
    // double precision (clockwise from north, east longitudes), less 90
    // degrees; the single-precision course may stray by the 0.2 degree above.
    const double phiA = a.latitude * std::numbers::pi / 180, phiB = b.latitude * std::numbers::pi / 180;
    const double eastA = (-static_cast<double>(L) - 0.1) * std::numbers::pi / 180;
    const double eastB = (-static_cast<double>(L) + 0.1) * std::numbers::pi / 180;
    const double exactCourse = std::atan2(std::sin(eastB - eastA) * std::cos(phiB),
                                          std::cos(phiA) * std::sin(phiB) -
                                              std::sin(phiA) * std::cos(phiB) * std::cos(eastB - eastA));
    EXPECT_NEAR(point.field.declination, exactCourse - std::numbers::pi / 2, 0.3 * std::numbers::pi / 180);
}

TEST(ScanIsocline, ANeighbourSearchThatFindsNothingKeepsThePreviousLatitude) {
    // West of 100 W the dip never reaches 70 (50 everywhere from 101 W on,
    // interpolated in between); east of it the isocline of 70 runs between
    // 39 and 40 N. On the last meridian that has the isocline (about 100.1 W)
    // the search at L + 0.1 finds nothing, so phiA is the one found on the
    // meridian before: the local course then runs due east as everywhere
    // else, where a latitude of 0 would turn it almost due north.
    const auto dir = testsupport::makeTempDir("keptlatitude");
    std::filesystem::copy_file(dataDir() / "map.esp", dir / "map.esp");
    std::vector<std::uint8_t> dip;
    for (int i = 0; i < 56; ++i) {
        for (int j = 0; j < 81; ++j) {
            const int degrees = j >= 46 ? 50 : (10 + i >= 40 ? 74 : 60);
            const auto value = static_cast<std::uint16_t>(degrees * 300);
            dip.push_back(static_cast<std::uint8_t>(value & 0xFF));
            dip.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    testsupport::writeFile(dir / "magdipv2.dat", dip);

    DirectScan scan(dir);
    const scatter::DipTable& table = scan.program.state.dipTable;
    ASSERT_TRUE(features::scanIsocline(scan.program, stationAt(40.0f, -95.0f), 70.0f, 1.0f, 2));

    const std::vector<float> meridians = meridiansOf(1.0f);
    std::size_t last = 0;
    for (std::size_t k = 0; k < meridians.size(); ++k)
        if (scatter::latitudeOfDip(table, meridians[k], 70.0f).found) last = k;
    const float L = meridians[last];
    ASSERT_NEAR(L, 100.1f, 0.001f);
    ASSERT_FALSE(scatter::latitudeOfDip(table, L + 0.1f, 70.0f).found);
    const scatter::DipLatitude b = scatter::latitudeOfDip(table, L - 0.1f, 70.0f);
    const scatter::DipLatitude previousA = scatter::latitudeOfDip(table, meridians[last - 1] + 0.1f, 70.0f);
    ASSERT_TRUE(b.found && previousA.found);

    const auto radians = [](double degrees) { return static_cast<float>(degrees * geodesy::degToRad); };
    const float course = geodesy::bearingAndDistance(radians(previousA.latitude), radians(-static_cast<double>(L) - 0.1f),
                                                     radians(b.latitude), radians(-static_cast<double>(L) + 0.1f))
                             .bearing;
    const scatter::ScatterPoint& point = scan.program.state.scatterPoint;
    EXPECT_EQ(point.ground.longitude, radians(L));
    EXPECT_EQ(point.field.declination, static_cast<float>(course - geodesy::halfPiDouble));
    EXPECT_NEAR(point.field.declination, 0.0f, 0.01f) << "due east, as on the meridians before";
    std::filesystem::remove_all(dir);
}

TEST(AuSweep, ReadingsKeptFromTheLastSweepAreNotUsedOnceTheTableChanged) {
    // F3's sweep keeps the meridians' table readings for the next sweep (a
    // live pick sweeps at every pointer move). Once the table has changed in
    // place, a sweep draws what scans with plain searches of the new table
    // draw, not the isoclines of the old one.
    const auto dir = copyOfData("keptsearches");
    DirectScan scan(dir);
    kernel::ProgramState& state = scan.program.state;
    state.timingSeconds = 0;  // the finest step, 0.33 degree
    display::Screen& screen = scan.program.screen();
    const features::AuStation station = stationAt(45.0f, -90.0f);
    display::clearScreen(screen);
    features::sweepAuWorkingArea(scan.program, station);
    const auto before = screen.pixels;

    for (float& value : state.dipTable.values) value = static_cast<float>(value - 450.0f);  // 1.5 degrees less
    display::clearScreen(screen);
    features::sweepAuWorkingArea(scan.program, station);
    const auto after = screen.pixels;

    display::clearScreen(screen);
    const float stationDip = scatter::nearestNodeDip(station.mapForm.latitude, station.mapForm.longitude,
                                                     state.dipTable, state.dipCell);
    float dip = static_cast<float>(std::floor(stationDip) + 1);
    bool found = false;
    do {
        const int colour = dip < 71.0f ? features::auLowDipColour : features::auHighDipColour;
        found = features::scanIsocline(scan.program, station, dip, 0.33f, colour, nullptr);
        dip = static_cast<float>(dip + 0.33f);
    } while (found && dip < 80.0f);
    EXPECT_TRUE(after == screen.pixels) << "the changed table's isoclines";
    EXPECT_FALSE(before == screen.pixels) << "the change moves the isoclines";
    std::filesystem::remove_all(dir);
}

TEST(ScanIsocline, TheRangeTestComparesTheDistanceAsComputed) {
    // A station 0.05 degree or so north of the isocline on one meridian, with
    // the range limit maxPathLength / 2 set to 6365 x sigma rounded UP to a
    // single. The distance as computed is below that limit, so the point is in
    // range; rounding 6365 x sigma to a single first would make it equal to
    // the limit, and "not below" would drop the point.
    DirectScan scan(dataDir());
    kernel::ProgramState& state = scan.program.state;
    const std::vector<float> meridians = meridiansOf(1.0f);
    const float L = meridians[45];  // about 100.1 W
    const scatter::DipLatitude crossing = scatter::latitudeOfDip(state.dipTable, L, 70.0f);
    ASSERT_TRUE(crossing.found);
    const auto radians = [](double degrees) { return static_cast<float>(degrees * geodesy::degToRad); };

    bool tried = false;
    for (int k = 0; k < 40 && !tried; ++k) {
        const features::AuStation station = stationAt(crossing.latitude + 0.05f + 0.001f * k, -L);
        const float sigma = geodesy::bearingAndDistance(radians(station.mapForm.latitude),
                                                        radians(station.mapForm.longitude), radians(crossing.latitude),
                                                        radians(-L))
                                .distance;
        const double distanceKm = geodesy::earthRadiusKm * sigma;
        const auto roundedKm = static_cast<float>(distanceKm);
        if (!(roundedKm > distanceKm)) continue;  // wanted: the single above the computed distance
        tried = true;
        SCOPED_TRACE(station.mapForm.latitude);
        state.scatterGeometry.maxPathLength = 2.0f * roundedKm;
        const display::Screen before = scan.io.screen;
        EXPECT_TRUE(features::scanIsocline(scan.program, station, 70.0f, 1.0f, 2));
        EXPECT_EQ(state.scatterPoint.ground.longitude, radians(L)) << "the point on that meridian, and only it";
        int points = 0;
        for (std::size_t p = 0; p < before.pixels.size(); ++p) points += before.pixels[p] != scan.io.screen.pixels[p];
        EXPECT_EQ(points, 1);
    }
    EXPECT_TRUE(tried) << "no station offset gave a distance that rounds up";
}

}  // namespace

namespace {

// --- The sweep of F3 over isoclines -----------------------------------------

// An all-land map over the North America frame: every colour drawn keeps
// itself when the drawing is combined with the map (c AND 7), the isocline
// points becoming 3.
std::filesystem::path sweepDataDir(const std::string& name, const std::vector<std::uint8_t>& dipFile) {
    const auto dir = testsupport::makeTempDir(name);
    testsupport::writeFile(dir / "map.esp", testsupport::mapFileBytes(70, 10, -130, -60, [](int, int) { return 7; }));
    testsupport::writeFile(dir / "magdipv2.dat", dipFile);
    return dir;
}

// F3 typed in keyboard mode on a slow machine (a 2 s timing loop): step 1.0,
// one isocline every whole degree of dip.
RunResult slowF3(const std::filesystem::path& dir, const std::string& square) {
    testsupport::RunOptions options;
    options.mouse = false;
    options.clockStep = 2.0f;
    return runScript("key F3\ntype " + square + "\nenter\n", dir, options);
}

TEST(AuSweep, StartsAboveTheStationDipAndStopsBeforeTheIsoclineOf80) {
    // Dip 20 + latitude, evenly in longitude: the isocline of dip D lies at
    // latitude D - 20 on every meridian; the station dip is the node of the
    // refined cell nearest to the station.
    const auto dir = sweepDataDir("sweep", testsupport::simpleDipFile());
    struct Case {
        const char* square;
        int firstIsocline;  // floor(station dip) + 1
    };
    const Case cases[] = {
        {"EO50ME", 71},  // 50.18 N: dip 70.2, isoclines 71 to 79
        {"EO58MH", 79},  // 58.31 N: dip 78.2, only the isocline of 79; D = 80 ends the sweeps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        const RunResult run = slowF3(dir, c.square);
        ASSERT_EQ(run.status, 0);
        ASSERT_GT(run.state.timingSeconds, 1.0f);
        std::set<int> rows;  // pixel rows of isocline points
        for (int y = 14; y <= 262; ++y)
            for (int x = 20; x <= 619; ++x)
                if (run.pixel(x, y) == 3) rows.insert(y);
        ASSERT_FALSE(rows.empty());
        // The map runs from 70 N (row 14) to 10 N, 249 rows for 60 degrees.
        const double northernmost = 70.0 - (*rows.begin() - 14) * 60.0 / 249.0;
        const double southernmost = 70.0 - (*rows.rbegin() - 14) * 60.0 / 249.0;
        EXPECT_NEAR(southernmost, c.firstIsocline - 20, 0.5) << "the first isocline scanned";
        EXPECT_NEAR(northernmost, 59.0, 0.5) << "the isocline of 79 is the last: 80 is never scanned";
    }
    std::filesystem::remove_all(dir);
}

// A dip table of `plateau` degrees up to 50 N and one degree more from 51 N:
// the one isocline above the plateau's whole degree lies between 50 and 51 N,
// and the next one is found nowhere, which ends the sweeps after one isocline.
std::vector<std::uint8_t> plateauDipFile(float plateau) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 56; ++i) {
        for (int j = 0; j < 81; ++j) {
            const float dip = 10 + i <= 50 ? plateau : plateau + 1.0f;
            const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(dip * 300.0f)));
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    return bytes;
}

TEST(AuSweep, IsoclinesBelow71AreTracedInColourOneFrom71InColourFive) {
    struct Case {
        float plateau;     // the station dip
        int locusColour;   // of the one isocline scanned: 70 below 71, 71 from 71 on
        int otherColour;
    };
    const Case cases[] = {{69.8f, 1, 5}, {70.2f, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plateau);
        const auto dir = sweepDataDir("plateau", plateauDipFile(c.plateau));
        const RunResult run = slowF3(dir, "EN44MA");  // 44.02 N, 90.96 W
        ASSERT_EQ(run.status, 0);
        int locus = 0;
        int other = 0;
        for (int y = 14; y <= 262; ++y) {
            for (int x = 20; x <= 619; ++x) {
                locus += run.pixel(x, y) == c.locusColour;
                other += run.pixel(x, y) == c.otherColour;
            }
        }
        EXPECT_GT(locus, 1000);
        EXPECT_EQ(other, 0);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace

