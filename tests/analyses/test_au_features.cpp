// F3, F4 and F6 end to end on the bundled map and dip table.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "../export/PcxDecode.h"
#include "../support/ScriptRun.h"
#include "map/MapFile.h"
#include "scatter/DipTable.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

const std::filesystem::path dataDir = QUORVANE_DATA_DIR;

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
    for (const char* file : {"map.esp", "magdipv2.dat"}) std::filesystem::copy_file(dataDir / file, dir / file);
    return dir;
}

class AuFeatures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bare = new RunResult(runScript("key k\n", dataDir));
        std::vector<std::uint8_t> bytes;
        table = new scatter::DipTable;
        ASSERT_TRUE(map::readWholeFile((dataDir / "magdipv2.dat").string(), bytes));
        ASSERT_TRUE(scatter::parseDipTable(bytes, *table));
    }
    static void TearDownTestSuite() {
        delete bare;
        delete table;
    }
    static RunResult* bare;
    static scatter::DipTable* table;

    static RunResult keyboard(const std::string& body, const std::filesystem::path& dir = dataDir) {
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

TEST_F(AuFeatures, F4RefusesOtherKIndicesWithoutAskingForAStation) {
    for (const char* reply : {"7.5", "2", "10", "", "0", "-7", "3.5"}) {
        SCOPED_TRACE(reply);
        const RunResult run = keyboard(std::string("key F4\ntype ") + reply + "\nenter\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.row(20).substr(0, 40), std::string(40, ' ')) << "no station prompt";
        EXPECT_EQ(run.text(23, 30, 26), "F4: AU (S. bound. @ K-idx)");
        EXPECT_EQ(run.state.pictureBaseName, "F-A");
        EXPECT_FALSE(run.state.analysisRunning);
    }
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
    for (const char* script : {"key F3\ntype JO62\nenter\n", "key F4\ntype 5\nenter\ntype JO62\nenter\n",
                               "key F3\ntype 1N31PR\nenter\n", "key F4\ntype 5\nenter\ntype RR99XX\nenter\n"}) {
        SCOPED_TRACE(script);
        const RunResult run = keyboard(script);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text(21, 1, 39), "Station outside the magnetic data area.");
        EXPECT_EQ(run.text(25, 2, 26), "F3: AU (max. working area)");
        EXPECT_FALSE(run.state.analysisRunning);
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

    const auto golden = std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests" / "golden" / "f3_fn31pr.pcx";
    if (const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::filesystem::copy_file(dir / "FN31PRau.PCX", golden, std::filesystem::copy_options::overwrite_existing);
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
    EXPECT_EQ(run.text(20, 1, 32), std::string(32, ' ')) << "the export message erased";
    EXPECT_TRUE(run.pointerVisible);
    EXPECT_TRUE(run.state.analysisRunning);
    std::filesystem::remove_all(dir);
}

}  // namespace
