// Start-up, the menu, the key loop and the exits of a run, seen on the screen
// model the way a user sees them.
#include <gtest/gtest.h>

#include <set>

#include "../support/ScriptRun.h"
#include "kernel/DataFiles.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

// Colours found in the pixels of one text cell.
std::set<int> cellColours(const RunResult& run, int row, int col) {
    std::set<int> colours;
    for (int y = 14 * (row - 1); y < 14 * row; ++y)
        for (int x = 8 * (col - 1); x < 8 * col; ++x) colours.insert(run.pixel(x, y));
    return colours;
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::makeDataDir("startup"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(StartUp, ShowsStatusLineMenuAndFrame) {
    const RunResult run = runScript("", dir);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.text(1, 55, 25), "Scattering height: 110 km");
    struct Case {
        int row, col;
        std::string text;
    };
    const Case cases[] = {
        {23, 2, "F1: Plot Isoflection Locii"}, {24, 2, "F2: FAI Path Analysis"},
        {25, 2, "F3: AU (max. working area)"}, {23, 30, "F4: AU (S. bound. @ K-idx)"},
        {24, 30, "F5: Clear Map           "},  {25, 30, "F6: Create PCX graphic"},
        {23, 57, "F7: Set User Location"},     {24, 57, "F8: Adj. Scattering Hgt."},
        {25, 57, "F10: End Program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run.text(c.row, c.col, static_cast<int>(c.text.size())), c.text);
        EXPECT_TRUE(cellColours(run, c.row, c.col + 1).count(7)) << "menu text in colour 7";
    }
    // The frame in colour 3: box, two rows of lines, two column lines.
    const std::pair<int, int> framePixels[] = {{4, 307}, {639, 307}, {4, 349}, {639, 349}, {300, 321},
                                               {300, 335}, {228, 340}, {444, 315}, {4, 330}, {639, 330}};
    for (auto [x, y] : framePixels) EXPECT_EQ(run.pixel(x, y), 3) << x << "," << y;
    // The map is drawn in its rectangle: land west of 100 W, sea east of it.
    EXPECT_EQ(run.pixel(20, 14), 7);
    EXPECT_EQ(run.pixel(619, 262), 0);
    EXPECT_EQ(run.state.mapFrame.lonPerPixel, 70.0f / 600.0f);
    EXPECT_EQ(run.state.mapFrame.latPerPixel, 0.2f);
    EXPECT_FALSE(run.state.keyboardEntry);
    EXPECT_TRUE(run.state.mousePresent);
}

TEST_F(StartUp, WithoutMouseStartsInKeyboardMode) {
    testsupport::RunOptions options;
    options.mouse = false;
    const RunResult run = runScript("", dir, options);
    EXPECT_TRUE(run.state.keyboardEntry);
    EXPECT_FALSE(run.state.mousePresent);
}

TEST_F(StartUp, KTogglesKeyboardMarkAndBack) {
    const RunResult once = runScript("key k\n", dir);
    EXPECT_EQ(once.text(20, 76, 4), "kybd");
    EXPECT_TRUE(once.state.keyboardEntry);
    const RunResult twice = runScript("key K\nkey k\n", dir);
    EXPECT_EQ(twice.text(20, 76, 4), "    ");
    EXPECT_FALSE(twice.state.keyboardEntry);
    for (int x = 600; x < 632; ++x)
        for (int y = 266; y < 280; ++y) ASSERT_EQ(twice.pixel(x, y), 0) << "kybd erased";
}

TEST_F(StartUp, QAndF10EndTheRunWithStatusZero) {
    for (const char* script : {"key q\nkey k\n", "key Q\n", "key F10\nkey k\n"}) {
        SCOPED_TRACE(script);
        const RunResult run = runScript(script, dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.state.keyboardEntry) << "nothing after the end is read";
    }
}

TEST_F(StartUp, OtherKeysAreIgnoredAtTheMenu) {
    const RunResult run = runScript("key x\nkey F9\nkey Esc\ntype hello\nkey Enter\n", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text(1, 55, 25), "Scattering height: 110 km");
    EXPECT_EQ(run.row(20), std::string(80, ' '));
}

TEST_F(StartUp, F8StepsThroughTheHeights) {
    struct Case {
        int presses;
        std::string line;
        float height;
    };
    const Case cases[] = {{1, "Scattering height: 120 km", 120},
                          {2, "Scattering height:  90 km", 90},
                          {3, "Scattering height: 100 km", 100},
                          {4, "Scattering height: 110 km", 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        std::string script;
        for (int k = 0; k < c.presses; ++k) script += "key F8\n";
        const RunResult run = runScript(script, dir);
        EXPECT_EQ(run.text(1, 55, 25), c.line);
        EXPECT_EQ(run.state.scatterGeometry.height, c.height);
    }
}

TEST_F(StartUp, F5RedrawsTheBareMapAndTheMenu) {
    // Scribble over the map and the prompt rows through a key that draws
    // nothing itself, then check F5 restores everything.
    const RunResult run = runScript("key k\nkey F5\n", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text(20, 76, 4), "kybd") << "keyboard mark shown again";
    EXPECT_EQ(run.text(23, 2, 26), "F1: Plot Isoflection Locii");
    EXPECT_EQ(run.state.pictureBaseName, "F-A");
    EXPECT_EQ(run.pixel(20, 14), 7);
    EXPECT_EQ(run.pixel(300, 100), 0);
}

TEST_F(StartUp, TimingThatSpansMidnightIsNegative) {
    // The clock reads noon, then (half a day later) midnight, which it shows as 0.
    testsupport::RunOptions options;
    options.clockStep = 43200;
    const RunResult run = runScript("", dir, options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.state.timingSeconds, -43200.0f);
}

TEST(StartUpFiles, MissingMapFileIsReportedAndEndsTheRun) {
    const auto dir = testsupport::makeTempDir("nomap");
    testsupport::writeFile(dir / "magdipv2.dat", testsupport::simpleDipFile());
    const RunResult run = runScript("key k\n", dir);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.beeps, 1);
    EXPECT_EQ(run.text(21, 1, 18), "MAP.ESP not found.");
    EXPECT_EQ(run.text(22, 1, 51), "MAP.ESP must be in the same directory as TULVEN.EXE");
    EXPECT_TRUE(cellColours(run, 21, 1).count(4)) << "the message is red";
    EXPECT_EQ(run.text(5, 36, 8), "Quorvane") << "over the title screen";
    // The maps that could be named instead, and the regions.
    EXPECT_EQ(run.row(17).substr(0, 50), "Bundled maps: map, east, west, europe, australia  ");
    EXPECT_EQ(run.text(19, 1, 42), "Regions (made from the world atlas): world");
    EXPECT_EQ(run.state.dataFileReport.size(), 5u);
    std::filesystem::remove_all(dir);
}

TEST(StartUpFiles, NotFoundLinesNameTheUsersOwnMapsAndEveryFolder) {
    const auto dir = testsupport::makeTempDir("ownmaps");
    for (const char* name : {"Alps.ESP", "map.esp", "notes.txt", "zz.esp"}) testsupport::writeFile(dir / name, {1});
    std::filesystem::create_directory(dir / "folder.esp");
    const std::string longFolder = "/nowhere/" + std::string(300, 'x');
    const std::vector<std::string> lines = kernel::notFoundLines("EAST.ESP", {dir.string(), longFolder}, true);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "EAST.ESP not found.");
    EXPECT_EQ(lines[2], "Searched: " + dir.string() + ", " + longFolder) << "uncut";
    EXPECT_EQ(lines[3], "Bundled maps: map, east, west, europe, australia; also found: alps, zz");
    EXPECT_EQ(kernel::notFoundLines("MAGDIPV2.DAT", {dir.string()}, false).size(), 3u) << "no maps for the dip table";
    std::filesystem::remove_all(dir);
}

TEST(StartUpFiles, MissingDipTableIsReportedOverTheMap) {
    const auto dir = testsupport::makeTempDir("nodip");
    testsupport::writeFile(dir / "map.esp", testsupport::simpleMapFile());
    const RunResult run = runScript("", dir);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.beeps, 1);
    EXPECT_EQ(run.text(21, 1, 23), "MAGDIPV2.DAT not found.");
    EXPECT_EQ(run.text(22, 1, 56), "MAGDIPV2.DAT must be in the same directory as TULVEN.EXE");
    EXPECT_EQ(run.pixel(20, 30), 7) << "the map is drawn";
    std::filesystem::remove_all(dir);
}

TEST(StartUpFiles, ShortDipTableIsRefused) {
    const auto dir = testsupport::makeTempDir("shortdip");
    testsupport::writeFile(dir / "map.esp", testsupport::simpleMapFile());
    auto dip = testsupport::simpleDipFile();
    dip.resize(9071);
    testsupport::writeFile(dir / "magdipv2.dat", dip);
    const RunResult run = runScript("", dir);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.text(21, 1, 46), "MAGDIPV2.DAT is too short: 9071 of 9072 bytes.");
    std::filesystem::remove_all(dir);
}

TEST(StartUpFiles, MapNameFromTheCommandLineIgnoresCase) {
    const auto dir = testsupport::makeTempDir("mapname");
    testsupport::writeFile(dir / "magdipv2.dat", testsupport::simpleDipFile());
    testsupport::writeFile(dir / "east.esp", testsupport::mapFileBytes(50, 20, -100, -60, [](int, int) { return 7; }));
    testsupport::RunOptions options;
    options.mapName = "east";
    const RunResult found = runScript("", dir, options);
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.state.mapFrame.leftLongitude, -100);
    EXPECT_EQ(found.state.dataFileName, "magdipv2.dat");

    options.mapName = "west";
    const RunResult missing = runScript("", dir, options);
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.text(21, 1, 19), "WEST.ESP not found.");
    std::filesystem::remove_all(dir);
}

TEST(StartUpFiles, TitleLinesAreCentred) {
    const auto dir = testsupport::makeTempDir("title");
    const RunResult run = runScript("", dir);  // no map: the title stays on the screen
    EXPECT_EQ(run.text(5, 36, 8), "Quorvane");
    EXPECT_EQ(run.text(6, 8, 65), "A program for the assessment of E-layer field-aligned propagation");
    EXPECT_EQ(run.text(8, 36, 9), "Ver. 1.01");
    EXPECT_TRUE(cellColours(run, 8, 37).count(15));
    EXPECT_TRUE(cellColours(run, 5, 37).count(12));
    std::filesystem::remove_all(dir);
}

}  // namespace
