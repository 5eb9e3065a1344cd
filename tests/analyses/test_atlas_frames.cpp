// Maps made from the world atlas, end to end: F2 in exact mode on Japan, New
// Zealand and a Pacific frame across 180 degrees, every mark checked against
// the independent field table; the read-out and clicks on both sides of 180
// degrees; zoom, pan and Home through a script; saving a frame as a map
// file; and the command line's frames and its bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/IndependentField.h"
#include "../support/IndependentFootprint.h"
#include "../support/ScriptRun.h"
#include "map/Atlas.h"
#include "map/Frames.h"
#include "map/MapFrame.h"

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

testsupport::RunOptions frameOptions(const map::MapRect& rect, bool mouse = false, bool exact = true) {
    testsupport::RunOptions options;
    options.mouse = mouse;
    options.map.fromAtlas = true;
    options.map.rect = rect;
    options.map.name = "FRAME";
    options.map.atlas = atlas();
    if (exact) {
        options.field.kindGiven = true;
        options.field.kind = scatter::FieldModelKind::Exact;
    }
    options.field.epochGiven = true;
    options.field.epoch = 2026.0;
    return options;
}

// A text row as the screen holds it: 80 columns.
std::string padded(std::string text) {
    text.resize(display::textColumns, ' ');
    return text;
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

map::MapRect region(const char* name) {
    const map::NamedRegion* r = map::findRegion(name);
    EXPECT_NE(r, nullptr) << name;
    return r ? r->rect : map::MapRect{};
}

// --- F2 on new frames ---------------------------------------------------------

struct PairCase {
    const char* frame;
    const char* first;
    const char* second;
};
const PairCase pairCases[] = {
    {"japan", "PM95", "PM53"},          // Tokyo and Fukuoka
    {"new-zealand", "RF72", "RE66"},    // Auckland and Christchurch, on a frame across 180
    {"pacific", "RH91", "AH16"},        // Fiji west of 180, a station east of it
};

constexpr double independentToleranceDeg = 0.85;

TEST(AtlasFrames, F2MarksMeetTheReflectionConditionOfAnIndependentModel) {
    for (const PairCase& c : pairCases) {
        SCOPED_TRACE(std::string(c.frame) + " " + c.first + "-" + c.second);
        const testsupport::RunOptions options = frameOptions(region(c.frame));
        const RunResult bare = runScript("", dataDir, options);
        const RunResult run = runScript(std::string("key F2\ntype ") + c.first + "\nenter\ntype " + c.second +
                                            "\nenter\n",
                                        dataDir, options);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.state.fieldModel, scatter::FieldModelKind::Exact);
        const auto& s0 = run.state.stations[0];
        const auto& s1 = run.state.stations[1];
        std::size_t marks = 0, eastOf180 = 0, westOf180 = 0;
        for (const auto& [x, y, colour] : changes(run, bare)) {
            if (colour != 4 && colour != 1) continue;
            ++marks;
            const map::ViewPosition p = map::viewPixelToGeo(run.state.mapFrame, x, y);
            (p.longitude > 180 ? eastOf180 : westOf180) += 1;
            // The condition is met somewhere in the mark's pixel.
            const auto footprint = testsupport::independentFootprint(run.state.mapFrame, x, y, s0, s1);
            ASSERT_TRUE(footprint) << "mark at " << p.latitude << ", " << p.longitude << " outside the table";
            EXPECT_TRUE(testsupport::meetsTheCondition(*footprint, independentToleranceDeg))
                << "mark at " << p.latitude << ", " << p.longitude << ": centre " << footprint->front();
        }
        EXPECT_GT(marks, 40u);
        if (std::string(c.frame) == "pacific") {
            // The stations stand on both sides of 180 degrees, and so do the marks.
            EXPECT_GT(s0.longitude, 170.0f);
            EXPECT_LT(s1.longitude, -170.0f);
            EXPECT_GT(eastOf180, 10u);
            EXPECT_GT(westOf180, 10u);
        }
        EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
    }
}

// --- The read-out and clicks across 180 degrees ---------------------------------

// Row 1 while a station is picked: "Lat.: ... Long.: ... \GRID\".
struct ReadOut {
    double latitude = 0, longitude = 0;
    std::string grid;
};
ReadOut readOut(const RunResult& run) {
    const std::string row = run.row(1);
    ReadOut out;
    const std::size_t lat = row.find("Lat.:"), lon = row.find("Long.:");
    EXPECT_NE(lat, std::string::npos) << row;
    EXPECT_NE(lon, std::string::npos) << row;
    if (lat == std::string::npos || lon == std::string::npos) return out;
    out.latitude = std::atof(row.c_str() + lat + 5);
    out.longitude = std::atof(row.c_str() + lon + 6);
    const std::size_t grid = row.find_first_not_of(' ', row.find('\xF8', lon) + 1);
    out.grid = row.substr(grid, 6);
    return out;
}

TEST(AtlasFrames, ReadOutAndClicksOnBothSidesOf180AreValid) {
    // The Pacific frame: 160 E to 140 W (220 on the map), 10 N to 30 S.
    const testsupport::RunOptions options = frameOptions(region("pacific"), true);
    // A valid 6-character grid square: two field letters A-R, two digits, two subsquare letters A-X.
    auto validGrid = [](const std::string& g) {
        auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
        return g.size() == 6 && in(g[0], 'A', 'R') && in(g[1], 'A', 'R') && in(g[2], '0', '9') &&
               in(g[3], '0', '9') && in(g[4], 'A', 'X') && in(g[5], 'A', 'X');
    };
    struct Case {
        int x, y;
        double longitude;  // expected, within a pixel's width
        const char* field;
    };
    // The exact model (an atlas frame's own) reads out with the view's
    // arithmetic, the point a click evaluates: 599 steps across 60 degrees.
    const double perColumn = 60.0 / 599;
    const Case cases[] = {
        {20, 100, 160.0, "R"},                                 // the left edge
        {20 + 190, 100, 160.0 + 190 * perColumn, "R"},         // 179.03 E
        {20 + 210, 100, 160.0 + 210 * perColumn - 360, "A"},   // 178.97 W
        {619, 100, -140.0, "C"},                               // the right edge: 140 W, where square C begins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << ", " << c.y);
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        const RunResult moved = runScript("key F1\nmove " + at + "\n", dataDir, options);
        ASSERT_EQ(moved.state.fieldModel, scatter::FieldModelKind::Exact);
        const ReadOut r = readOut(moved);
        EXPECT_NEAR(r.longitude, c.longitude, 0.002);
        EXPECT_GE(r.longitude, -180.0);
        EXPECT_LE(r.longitude, 180.0);
        EXPECT_TRUE(validGrid(r.grid)) << r.grid;
        EXPECT_EQ(r.grid.substr(0, 1), c.field);
        // A click picks the position read out: F1 draws its loci around it.
        const RunResult clicked = runScript("key F1\nclick " + at + "\n", dataDir, options);
        EXPECT_EQ(clicked.status, 0);
        EXPECT_EQ(clicked.state.entryText, r.grid);
        EXPECT_GT(changes(clicked, runScript("", dataDir, options)).size(), 100u);
    }
}

// F2's clicked scatterer on both sides of 180 degrees: a click on a close
// (red) mark gives both stations' result lines, also on a mark whose centre
// lies furthest from the condition (it is met elsewhere in the pixel).
TEST(AtlasFrames, ClickOnACloseMarkEitherSideOf180GivesItsLines) {
    const testsupport::RunOptions options = frameOptions(region("pacific"), true);
    const std::string f2 = "key k\nkey F2\ntype RH91\nenter\ntype AH16\nenter\n";
    const RunResult bare = runScript("", dataDir, options);
    const RunResult run = runScript(f2, dataDir, options);
    const int seam = 20 + 200;  // 180 degrees: (180 - 160) / 60 * 600 columns in
    std::vector<std::pair<int, int>> west, east;
    for (const auto& [x, y, colour] : changes(run, bare))
        if (colour == 4) (x < seam - 1 ? west : x > seam + 1 ? east : west).emplace_back(x, y);
    ASSERT_FALSE(west.empty());
    ASSERT_FALSE(east.empty());
    // The red mark of each side whose centre is furthest from the condition.
    auto furthest = [&](const std::vector<std::pair<int, int>>& marks) {
        std::pair<int, int> worst = marks.front();
        double largest = -1;
        for (const auto& [x, y] : marks) {
            const map::ViewPosition p = map::viewPixelToGeo(run.state.mapFrame, x, y);
            const auto d = testsupport::independentDeviation(p.latitude, p.longitude, run.state.stations[0],
                                                             run.state.stations[1]);
            if (d && std::fabs(*d) > largest) largest = std::fabs(*d), worst = {x, y};
        }
        return worst;
    };
    for (const auto& [x, y] : {west[west.size() / 2], east[east.size() / 2], furthest(west), furthest(east)}) {
        SCOPED_TRACE(testing::Message() << "click at " << x << ", " << y);
        const RunResult clicked =
            runScript(f2 + "click " + std::to_string(x) + " " + std::to_string(y) + "\n", dataDir, options);
        EXPECT_EQ(clicked.text(21, 1, 29), "RH91   bearing to scatterer: ");
        EXPECT_EQ(clicked.text(22, 1, 29), "AH16   bearing to scatterer: ");
    }
}

// A station typed east of 180 degrees is marked on the map, not off it.
TEST(AtlasFrames, AStationEastOf180IsDrawnOnTheMap) {
    const testsupport::RunOptions options = frameOptions(region("pacific"));
    const RunResult bare = runScript("", dataDir, options);
    const RunResult run = runScript("key F7\ntype AH16\nenter\n", dataDir, options);
    ASSERT_EQ(run.status, 0);
    // AH16: 177 W (183 on the map), 13.5 S: column 20 + 23 * 600 / 60.
    int near = 0;
    for (const auto& [x, y, colour] : changes(run, bare)) near += std::abs(x - 250) < 8 && std::abs(y - 14 - 145) < 8;
    EXPECT_GT(near, 4);
}

// --- Zoom, pan and Home -------------------------------------------------------------

TEST(AtlasFrames, ZoomPanAndHomeGiveTheExpectedFrames) {
    // Japan: 50 N to 25 N, 122 E to 152 E. Without a mouse, zoom keeps the
    // middle of the frame in place.
    const testsupport::RunOptions options = frameOptions(region("japan"), false, false);
    struct Step {
        const char* keys;
        map::MapRect frame;  // top, bottom, left, right
    };
    const Step steps[] = {
        {"", {50, 25, 122, 152}},
        {"key +\n", {44, 31, 130, 145}},                 // half: 15 x 13 about 137 E, 37.5 N
        {"key +\nkey right\n", {44, 31, 134, 149}},      // a quarter of 15 east, rounded: 4
        {"key +\nkey right\nkey up\n", {47, 34, 134, 149}},
        {"key +\nkey right\nkey up\nkey -\n", {54, 28, 127, 157}},  // twice, about 141.5 E, 40.5 N
        {"key pgup\nkey pgdn\n", {51, 25, 123, 153}},  // twice 15 x 13 about 137.5 E, 37.5 N
        {"key +\nkey right\nkey -\nkey home\n", {50, 25, 122, 152}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        const RunResult run = runScript(s.keys, dataDir, options);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.state.mapRect, s.frame);
        EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
        // With a mouse the keys zoom about the pointer; wherever the frame
        // went, the read-out at the map's corner pixels is its corners.
        const RunResult mouse = runScript(std::string(s.keys) + "key F1\nmove 20 14\n", dataDir,
                                          frameOptions(region("japan"), true, false));
        const ReadOut topLeft = readOut(mouse);
        EXPECT_NEAR(topLeft.latitude, mouse.state.mapRect.top, 0.001);
        EXPECT_NEAR(topLeft.longitude, mouse.state.mapRect.left, 0.001);
        const ReadOut bottomRight = readOut(runScript(std::string(s.keys) + "key F1\nmove 619 262\n", dataDir,
                                                      frameOptions(region("japan"), true, false)));
        const map::MapRect& m = mouse.state.mapRect;
        if (mouse.state.fieldModel == scatter::FieldModelKind::Exact) {
            // The exact model (an atlas frame's own) reads out with the
            // view's arithmetic, the point a click evaluates: the last
            // pixel is the frame's corner.
            EXPECT_NEAR(bottomRight.latitude, m.bottom, 0.001);
            EXPECT_NEAR(bottomRight.longitude, m.right, 0.001);
        } else {
            EXPECT_NEAR(bottomRight.latitude, m.bottom + (m.top - m.bottom) / 249.0, 0.001);
            EXPECT_NEAR(bottomRight.longitude, m.right - (m.right - m.left) / 600.0, 0.001);
        }
    }
    // Home gives back exactly the start screen (with a mouse: in keyboard
    // mode Home, like F5, shows the "kybd" mark).
    const testsupport::RunOptions withMouse = frameOptions(region("japan"), true, false);
    const RunResult home = runScript("move 400 100\nkey +\nkey left\nkey -\nkey -\nkey home\n", dataDir, withMouse);
    const RunResult begun = runScript("move 400 100\n", dataDir, withMouse);
    EXPECT_EQ(home.state.mapRect, begun.state.mapRect);
    EXPECT_TRUE(home.screen.pixels == begun.screen.pixels);
    EXPECT_TRUE(home.screen.text == begun.screen.text);
}

TEST(AtlasFrames, ZoomKeepsThePointerOverTheSamePlace) {
    const testsupport::RunOptions options = frameOptions(region("japan"), true, false);
    for (const auto& [x, y] : {std::pair{150, 60}, std::pair{500, 200}, std::pair{320, 140}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        const std::string at = "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        const ReadOut before = readOut(runScript("key F1\n" + at, dataDir, options));
        const ReadOut after = readOut(runScript(at + "key +\nkey F1\n" + at, dataDir, options));
        // Whole-degree frames: the place moves by less than a degree.
        EXPECT_NEAR(after.latitude, before.latitude, 1.0);
        EXPECT_NEAR(after.longitude, before.longitude, 1.0);
    }
}

// The pointer stays where it is while the frame changes under it: the
// read-out names the place under it on the new frame, as a move there would.
TEST(AtlasFrames, TheReadOutIsReadAgainOnEveryNewFrame) {
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "table");
        const testsupport::RunOptions options = frameOptions(region("japan"), true, exact);
        const std::string at = "move 300 120\n";
        const std::string before = runScript(at, dataDir, options).text(1, 1, 40);
        ASSERT_EQ(before.substr(0, 5), "Lat.:");
        for (const char* keys : {"key right\n", "key left\n", "key up\n", "key down\n", "key +\n", "key -\n",
                                 "key +\nkey home\n"}) {
            SCOPED_TRACE(keys);
            const RunResult run = runScript(at + keys, dataDir, options);
            ASSERT_EQ(run.status, 0);
            const RunResult moved = runScript(at + keys + "move 301 120\nmove 300 120\n", dataDir, options);
            EXPECT_EQ(run.text(1, 1, 40), moved.text(1, 1, 40));
            if (run.state.mapRect != region("japan")) {
                EXPECT_NE(run.text(1, 1, 40), before);
            }
        }
    }
    // A read-out that is not shown (the pointer has not moved) stays away.
    const RunResult still = runScript("key right\n", dataDir, frameOptions(region("japan"), true, false));
    EXPECT_EQ(still.text(1, 1, 40), std::string(40, ' '));
}

TEST(AtlasFrames, ZoomStopsAtTheWholeWorldAndAtOneGridSquare) {
    struct Case {
        const char* what;
        map::MapRect start;
        const char* key;
    };
    const Case cases[] = {
        {"the whole world", {90, -90, -180, 180}, "key -\n"},
        {"one grid square", {42, 41, -72, -70}, "key +\n"},
        {"the north pole", {90, 60, 0, 40}, "key up\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = runScript(c.key, dataDir, frameOptions(c.start));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.state.mapRect, c.start);
        EXPECT_EQ(run.beeps, 1);
        EXPECT_NE(run.row(21).find("The map"), std::string::npos) << run.row(21);
    }
}

// From a bundled map, zoom makes maps from the atlas; Home gives the bundled picture back.
TEST(AtlasFrames, ZoomFromABundledMapAndBack) {
    testsupport::RunOptions options;
    options.mouse = false;
    options.mapName = "east";
    const RunResult start = runScript("", dataDir, options);
    const RunResult zoomed = runScript("key +\n", dataDir, options);
    EXPECT_EQ(zoomed.state.mapRect, (map::MapRect{48, 33, -90, -70}));
    EXPECT_TRUE(zoomed.state.mapFromAtlas);
    const RunResult home = runScript("key +\nkey left\nkey home\n", dataDir, options);
    int differing = 0;
    for (int y = 14; y <= 262; ++y)
        for (int x = 20; x <= 619; ++x) differing += home.pixel(x, y) != start.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(home.state.fieldModel, start.state.fieldModel);
}

// --- Saving a frame -------------------------------------------------------------------

TEST(AtlasFrames, SavedFrameOpensByNameAsItWasShown) {
    const auto dir = testsupport::makeTempDir("save-frame");
    std::filesystem::copy_file(dataDir / "magdipv2.dat", dir / "magdipv2.dat");
    for (const char* frame : {"japan", "pacific"}) {
        SCOPED_TRACE(frame);
        const testsupport::RunOptions options = frameOptions(region(frame), false, false);
        const std::string name = std::string("my-") + frame;
        const RunResult saved = runScript("key w\ntype " + name + "\nenter\n", dir, options);
        ASSERT_EQ(saved.status, 0);
        EXPECT_EQ(saved.row(21), padded("Saved " + (std::filesystem::canonical(dir) / (name + ".esp")).string()));
        ASSERT_TRUE(std::filesystem::exists(dir / (name + ".esp")));
        testsupport::RunOptions reopen;
        reopen.mouse = false;
        reopen.field = options.field;
        reopen.mapName = name;
        const RunResult opened = runScript("", dir, reopen);
        ASSERT_EQ(opened.status, 0);
        EXPECT_EQ(opened.state.mapRect, region(frame));
        const RunResult shown = runScript("", dir, options);
        for (int y = 14; y <= 262; ++y)
            for (int x = 20; x <= 619; ++x)
                ASSERT_EQ(opened.pixel(x, y), shown.pixel(x, y)) << x << ", " << y;
    }
    // The script command does the same.
    const RunResult scripted = runScript("savemap by-script\n", dir, frameOptions(region("alaska")));
    EXPECT_EQ(scripted.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "by-script.esp"));
    EXPECT_NE(runScript("savemap ../x\n", dir, frameOptions(region("alaska"))).parseError, "");
    // A name that is not one is refused, nothing written.
    const RunResult bad = runScript("key w\ntype ../x\nenter\n", dir, frameOptions(region("japan")));
    EXPECT_EQ(bad.beeps, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "x.esp"));
    std::filesystem::remove_all(dir);
}

// A saved map hides nothing that `quorvane NAME` opens today: a name that
// starts like an option, a bundled map's or a region's (any case) is
// refused with one line, nothing written, and a script's run then ends
// with status 3.
TEST(AtlasFrames, ASavedMapNeverTakesTheNameOfAnotherMap) {
    const auto dir = testsupport::makeTempDir("save-refused");
    std::filesystem::copy_file(dataDir / "magdipv2.dat", dir / "magdipv2.dat");
    struct Case {
        const char* name;
        const char* says;
        bool lost;  // kept for a script's status (a malformed name is the script parser's error)
    };
    const Case cases[] = {
        {"-dash", "A map name cannot start with - (quorvane would take it for an option).", false},
        {"europe", "europe is a bundled map: saved, it would hide it. Choose another name.", true},
        {"MAP", "MAP is a bundled map: saved, it would hide it. Choose another name.", true},
        {"World", "World is a region: saved, it would hide it. Choose another name.", true},
        {"new_zealand", "new_zealand is a region: saved, it would hide it. Choose another name.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runScript(std::string("key w\ntype ") + c.name + "\nenter\n", dir,
                                        frameOptions(region("japan"), false, false));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.beeps, 1);
        EXPECT_EQ(run.row(21), padded(c.says));
        EXPECT_EQ(run.state.mapSaveFailure, c.lost ? c.says : "");
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename(), "magdipv2.dat") << "nothing written";
    }
    // A map of the user's data folder, which the working folder comes before.
    const auto userData = testsupport::makeTempDir("save-user-data");
    std::filesystem::copy_file(dataDir / "east.esp", userData / "LAKES.esp");
    testsupport::RunOptions withUserData = frameOptions(region("japan"), false, false);
    withUserData.before = [&](kernel::Program& program) { program.platform.dataFolders = {".", userData.string()}; };
    const RunResult hiding = runScript("savemap lakes\n", dir, withUserData);
    EXPECT_EQ(hiding.state.mapSaveFailure, "A map lakes is in " + userData.string() + ": choose another name.");
    EXPECT_FALSE(std::filesystem::exists(dir / "lakes.esp"));
    std::filesystem::remove_all(userData);
    EXPECT_EQ(runScript("savemap -dash\n", dir).parseError,
              "test-script:1: savemap takes a name that does not start with -");
    EXPECT_EQ(runScript("savemap " + std::string(33, 'a') + "\n", dir).parseError,
              "test-script:1: savemap takes a name of at most 32 characters");
    std::filesystem::remove_all(dir);
}

// A map of the name in the working folder (any case of its letters, as
// `quorvane NAME` finds it) is replaced only after Y; a script never
// replaces it.
TEST(AtlasFrames, ASavedMapReplacesAFileOnlyWhenTheUserSaysSo) {
    const auto dir = testsupport::makeTempDir("save-replace");
    std::filesystem::copy_file(dataDir / "magdipv2.dat", dir / "magdipv2.dat");
    const auto mine = dir / "mine.esp";
    ASSERT_EQ(runScript("savemap mine\n", dir, frameOptions(region("japan"), false, false)).status, 0);
    const std::string japan = readAll(mine);
    ASSERT_FALSE(japan.empty());
    testsupport::RunOptions asking = frameOptions(region("alaska"), false, false);
    asking.before = [](kernel::Program& program) { program.platform.asksBeforeReplacing = true; };

    const RunResult scripted = runScript("savemap MINE\n", dir, frameOptions(region("alaska"), false, false));
    EXPECT_EQ(scripted.state.mapSaveFailure, "mine.esp exists: not replaced (save under another name).");
    EXPECT_EQ(scripted.row(21), padded(scripted.state.mapSaveFailure));
    EXPECT_EQ(readAll(mine), japan);

    const RunResult kept = runScript("key w\ntype Mine\nenter\ntext question.txt\nkey n\n", dir, asking);
    EXPECT_NE(readAll(dir / "question.txt").find("\nmine.esp exists. Replace it? (Y/N)"), std::string::npos)
        << readAll(dir / "question.txt");
    EXPECT_EQ(kept.row(21), padded("Not saved: mine.esp kept."));
    EXPECT_EQ(kept.state.mapSaveFailure, "");
    EXPECT_EQ(readAll(mine), japan);

    const RunResult replaced = runScript("key w\ntype mine\nenter\nkey y\n", dir, asking);
    EXPECT_EQ(replaced.row(21), padded("Saved " + std::filesystem::canonical(mine).string()));
    EXPECT_NE(readAll(mine), japan);
    std::vector<std::string> maps;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".esp") maps.push_back(entry.path().filename().string());
    EXPECT_EQ(maps, std::vector<std::string>{"mine.esp"}) << "the one file replaced, no second by another case";
    std::filesystem::remove_all(dir);
}

// --- Every bundled map, made from the atlas -----------------------------------------

TEST(AtlasFrames, EveryBundledMapMadeFromTheAtlasIsTheBundledPicture) {
    for (const char* name : {"map", "east", "west", "europe", "australia"}) {
        SCOPED_TRACE(name);
        testsupport::RunOptions bundled;
        bundled.mouse = false;
        bundled.mapName = name == std::string("map") ? "" : name;
        const RunResult fromFile = runScript("", dataDir, bundled);
        ASSERT_EQ(fromFile.status, 0);
        const RunResult fromAtlas = runScript("", dataDir, frameOptions(fromFile.state.mapRect, false, false));
        ASSERT_EQ(fromAtlas.status, 0);
        int differing = 0;
        for (int y = 14; y <= 262; ++y)
            for (int x = 20; x <= 619; ++x) differing += fromFile.pixel(x, y) != fromAtlas.pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(fromAtlas.state.mapFrame.latPerPixel, fromFile.state.mapFrame.latPerPixel);
        EXPECT_EQ(fromAtlas.state.mapFrame.lonPerPixel, fromFile.state.mapFrame.lonPerPixel);
    }
}

// --- The command line -----------------------------------------------------------------

struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs the program in `where` with no data folder but that one.
Outcome runBinary(const std::string& arguments, const std::filesystem::path& where = dataDir) {
    const auto dir = testsupport::makeTempDir("atlas-cli");
    const std::string errors = (dir / "stderr.txt").string();
    const std::string command = "cd '" + where.string() + "' && XDG_DATA_HOME=/nonexistent HOME=/nonexistent " +
                                std::string(QUORVANE_BINARY) + " " + arguments + " 2>" + errors + " >/dev/null";
    Outcome out;
    const int raw = std::system(command.c_str());
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    out.errors.assign(std::istreambuf_iterator<char>(in), {});
    return out;
}

// After a save the message names the full path and the command that opens
// the map from any folder; that command opens it. A script whose savemap
// would replace a file ends with status 3, the reason on standard error.
TEST(AtlasFrames, TheSavedMapOpensByTheCommandNamedFromAnyFolder) {
    const auto dir = testsupport::makeTempDir("save-where");
    const auto elsewhere = testsupport::makeTempDir("save-elsewhere");
    for (const auto& folder : {dir, elsewhere})
        for (const char* file : {"magdipv2.dat", "world.atlas"})
            std::filesystem::create_symlink(dataDir / file, folder / file);
    const RunResult saved = runScript("savemap mine\n", dir, frameOptions(region("japan"), false, false));
    ASSERT_EQ(saved.status, 0);
    const std::string full = (std::filesystem::canonical(dir) / "mine").string();
    EXPECT_EQ(saved.row(22), padded("Open it with: quorvane " + full));
    std::ofstream(elsewhere / "nothing.qvs") << "";
    const Outcome opened = runBinary(full + " --script nothing.qvs", elsewhere);
    EXPECT_EQ(opened.status, 0) << opened.errors;
    EXPECT_EQ(opened.errors, "");

    std::ofstream(dir / "again.qvs") << "savemap mine\n";
    const Outcome again = runBinary("--region alaska --script again.qvs", dir);
    EXPECT_EQ(again.status, 3);
    EXPECT_EQ(again.errors, "quorvane: mine.esp exists: not replaced (save under another name).\n");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(elsewhere);
}

TEST(AtlasFrames, CommandLineFramesOpen) {
    const auto dir = testsupport::makeTempDir("atlas-cli-ok");
    // The help page names the frame the map was made for.
    std::ofstream(dir / "help.qvs") << "key F9\ntext " << (dir / "help.txt").string() << "\n";
    struct Case {
        const char* arguments;
        const char* frame;  // as the help page names it: N,S,W,E
    };
    const Case cases[] = {
        {"--frame 50,25,122,152", "50,25,122,152"},
        {"--frame -10,-50,150,-160", "-10,-50,150,-160"},
        {"--frame 45.5,30.2,-10.5,20", "46,30,-11,20"},     // rounded outward
        {"--centre PM95", "46,26,119,159"},                  // 40 x 20 around 139 E, 35.5 N
        {"--centre pm95 --span 10", "38,33,134,144"},
        {"japan", "50,25,122,152"},
        {"--region New_Zealand", "-30,-50,160,-175"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::remove(dir / "help.txt");
        const Outcome out = runBinary("--script " + (dir / "help.qvs").string() + " " + c.arguments);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.errors, "");
        std::ifstream in(dir / "help.txt");
        const std::string rows((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(rows.find(std::string("frame ") + c.frame + " of "), std::string::npos) << rows;
    }
    std::filesystem::remove_all(dir);
}

TEST(AtlasFrames, BadInputGivesOneLineAndStatus2) {
    const char* cases[] = {
        "--frame 50,25,122",          // three numbers
        "--frame 50,x,122,152",       // not a number
        "--frame 25,50,122,152",      // N <= S
        "--frame 95,25,122,152",      // beyond the pole
        "--frame 50,25,-200,152",     // beyond 180
        "--frame 50,25,10,10",        // no width
        "--centre ZZ99",              // not a grid square
        "--centre FN3",               // nor this
        "--centre FN31 --span 400",   // over 360 degrees
        "--centre FN31 --span x",
        "--span 20",                  // without --centre
        "--region atlantis",          // no such region
        "--frame 50,25,122,152 --centre FN31",
        "--frame 50,25,122,152 east",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        const Outcome out = runBinary(arguments);
        EXPECT_EQ(out.status, 2);
        EXPECT_EQ(std::count(out.errors.begin(), out.errors.end(), '\n'), 1) << out.errors;
    }
    // An unknown region lists the regions and the bundled maps.
    const Outcome unknown = runBinary("--region atlantis");
    EXPECT_NE(unknown.errors.find("japan"), std::string::npos);
    EXPECT_NE(unknown.errors.find("europe"), std::string::npos);
}

TEST(AtlasFrames, AMissingOrDamagedAtlasIsRefusedAndBundledMapsStillWork) {
    const auto dir = testsupport::makeTempDir("atlas-damaged");
    for (const char* file : {"east.esp", "magdipv2.dat"}) std::filesystem::copy_file(dataDir / file, dir / file);
    std::ofstream(dir / "menu.qvs") << "# nothing\n";
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(dataDir / "world.atlas", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Whole, but one line of more points than an atlas may hold (a crafted
    // one took seconds for every map).
    map::Atlas crowded;
    crowded.region = {-180, -90, 180, 90};
    crowded.borders = {map::Line(map::atlasMaxPoints + 1, map::Point{0, 0})};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> atlas;  // empty: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing", {}, "missing"},
        {"too many points", map::encodeAtlas(crowded), "refused: it holds more points than the 500000"},
        {"cut short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), "damaged"},
        {"not an atlas", std::vector<std::uint8_t>(100, 'x'), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "world.atlas");
        if (!c.atlas.empty()) testsupport::writeFile(dir / "world.atlas", c.atlas);
        const Outcome framed = runBinary("--frame 50,25,122,152", dir);
        EXPECT_EQ(framed.status, 2);
        EXPECT_EQ(std::count(framed.errors.begin(), framed.errors.end(), '\n'), 1) << framed.errors;
        EXPECT_NE(framed.errors.find(c.message), std::string::npos) << framed.errors;
        const Outcome bundled = runBinary("--script menu.qvs east", dir);
        EXPECT_EQ(bundled.status, 0);
        EXPECT_EQ(bundled.errors, "");
        // At the menu, zoom says why it cannot and the map stays.
        testsupport::RunOptions options;
        options.mouse = false;
        options.mapName = "east";
        const RunResult run = runScript("key +\n", dir, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.state.mapRect, (map::MapRect{55, 25, -100, -60}));
        EXPECT_NE(run.row(21).find("world atlas"), std::string::npos) << run.row(21);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
