// F1 and F2 end to end on the bundled map and dip table.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "../support/Golden.h"
#include "../support/ScriptRun.h"
#include "geodesy/SphericalGeometry.h"
#include "base/Format.h"
#include "ui/ScatterDrawing.h"
#include "scatter/AreaSearch.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

// Links to the bundled data in a temporary folder: the runs never work in the source tree.
const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

using testsupport::changes;
using testsupport::Mark;
using testsupport::withColour;

class FaiFeatures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bare = new RunResult(runScript("key k\n", dataDir())); }
    static void TearDownTestSuite() { delete bare; }
    static RunResult* bare;

    static RunResult keyboard(const std::string& body, bool mouse = false) {
        testsupport::RunOptions options;
        options.mouse = mouse;
        return runScript((mouse ? "key k\n" : "") + body, dataDir(), options);
    }
};
RunResult* FaiFeatures::bare = nullptr;

TEST_F(FaiFeatures, F2MarksTheCommonScatterPointsAndNamesThePicture) {
    const RunResult run = keyboard("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n");
    ASSERT_EQ(run.status, 0);
    const auto marks = changes(run, *bare);
    const auto close = withColour(marks, 4);
    const auto near = withColour(marks, 1);
    EXPECT_GT(close.size(), 20u);
    EXPECT_GT(near.size(), 20u);
    EXPECT_EQ(run.state.pictureBaseName, "FN31EM79");
    EXPECT_EQ(run.state.stations[0].gridSquare, "FN31PR");
    EXPECT_EQ(run.state.stations[1].gridSquare, "EM79UT");
    EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
    EXPECT_EQ(run.row(22), std::string(80, ' '));
    EXPECT_EQ(run.row(21), std::string(80, ' '));
    // Every mark lies between the stations' longitudes, north of the southern one.
    for (const auto& [x, y, colour] : close) {
        EXPECT_GT(x, 300);
        EXPECT_LT(x, 560);
    }
    EXPECT_EQ(testsupport::compareWithGolden(run.screen, "f2_fn31pr_em79ut.png"), "");
}

// With the mouse entry (the default), typing a square instead of clicking
// takes it as typed: F2 runs as in keyboard mode, and the mode stays.
TEST_F(FaiFeatures, F2TakesTypedSquaresInMouseModeToo) {
    const std::string typed = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";
    const RunResult keyboardMode = keyboard(typed);
    const RunResult mouseMode = runScript(typed, dataDir());
    EXPECT_FALSE(mouseMode.state.keyboardEntry);
    EXPECT_EQ(mouseMode.state.stations[0].gridSquare, "FN31PR");
    EXPECT_EQ(mouseMode.state.stations[1].gridSquare, "EM79UT");
    EXPECT_EQ(mouseMode.state.pictureBaseName, "FN31EM79");
    EXPECT_EQ(changes(mouseMode, *bare), changes(keyboardMode, *bare));
    EXPECT_EQ(mouseMode.text(20, 53, 27), "Click on Scatterer Location") << "the clicks follow";
    // One station clicked, the other typed.
    const RunResult mixed = runScript("key F2\nclick 511 131\ntype em79ut\nenter\n", dataDir());
    EXPECT_EQ(mixed.state.stations[0].gridSquare.substr(0, 4), "FN31");
    EXPECT_EQ(mixed.state.stations[1].gridSquare, "EM79UT");
    EXPECT_EQ(mixed.text(20, 53, 27), "Click on Scatterer Location");
}

// Nothing marked: both field models say why on row 21, under the menu. A
// search that ran to its end shows 100 % while the clicks are awaited,
// whatever columns it skipped.
TEST_F(FaiFeatures, F2EndsItsProgressAt100AndSaysWhyNothingIsMarkedInBothModels) {
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "table");
        testsupport::RunOptions options;
        options.mouse = false;
        if (exact) {
            options.field.kindGiven = options.field.epochGiven = true;
            options.field.kind = scatter::FieldModelKind::Exact;
            options.field.epoch = 2026.0;
        }
        const RunResult far = runScript("key F2\ntype FN31PR\nenter\ntype DM79\nenter\n", dataDir(), options);
        ASSERT_EQ(far.status, 0);
        EXPECT_EQ(far.row(21), "No common scatter region: the stations are 2714 km apart, over 2 x 1175 km." +
                                   std::string(5, ' '));
        EXPECT_EQ(far.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
        options.mouse = true;
        for (const char* second : {"FN42", "EM79UT", "EN61"}) {
            SCOPED_TRACE(second);
            const RunResult found = runScript(std::string("key k\nkey F2\ntype FN31PR\nenter\ntype ") + second + "\nenter\n",
                                              dataDir(), options);
            ASSERT_FALSE(found.state.results.marks.empty());
            EXPECT_EQ(found.text(20, 53, 27), "Click on Scatterer Location");
            EXPECT_EQ(found.text(23, 2, 14), "100% completed");
        }
    }
}

TEST_F(FaiFeatures, F2MarksDoNotDependOnTheOrderOfTheStations) {
    const RunResult forward = keyboard("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n");
    const RunResult backward = keyboard("key F2\ntype em79ut\nenter\ntype fn31pr\nenter\n");
    EXPECT_EQ(changes(forward, *bare), changes(backward, *bare));
    EXPECT_EQ(backward.state.pictureBaseName, "EM79FN31");
}

TEST_F(FaiFeatures, F2PictureNameSequence) {
    const std::string f2 = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";
    const std::string other = "key F2\ntype fn31\nenter\ntype en61\nenter\n";
    EXPECT_EQ(keyboard(f2).state.pictureBaseName, "FN31EM79");
    EXPECT_EQ(keyboard(f2 + f2).state.pictureBaseName, "F-A");
    EXPECT_EQ(keyboard(f2 + f2 + other).state.pictureBaseName, "FN31EN61");
    EXPECT_EQ(keyboard(f2 + "key F5\n" + other).state.pictureBaseName, "FN31EN61");
    // A 4-character entry keeps its 4 characters and two blanks.
    const RunResult four = keyboard(other);
    EXPECT_EQ(four.state.stations[0].gridSquare, "FN31  ");
}

TEST_F(FaiFeatures, ACancelledPickForgetsItsStationACancelledTypedEntryKeepsIt) {
    const std::string f2 = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nmove 300 100\nrclick 300 100\n";
    const RunResult typed = keyboard(f2 + "key F2\nenter\n", true);
    ASSERT_EQ(typed.status, 0);
    EXPECT_EQ(typed.state.stations[0].gridSquare, "FN31PR");
    EXPECT_EQ(typed.state.stations[1].gridSquare, "EM79UT");
    // Picked: the first station's record is left blank, the second untouched.
    const RunResult picked = keyboard(f2 + "key k\nkey F2\nmove 300 100\nrclick 300 100\n", true);
    ASSERT_EQ(picked.status, 0);
    EXPECT_EQ(picked.state.stations[0].gridSquare, "      ");
    EXPECT_EQ(picked.state.stations[1].gridSquare, "EM79UT");
    EXPECT_EQ(picked.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
    EXPECT_FALSE(picked.pointerVisible);
}

TEST_F(FaiFeatures, F2WithStationsTooFarApartFindsNoSolution) {
    platform::ScriptPlatform io({}, {});
    kernel::Program program(io, testsupport::fixedField());
    {
        testsupport::InDirectory in(dataDir());
        app::startUp(program);
    }
    auto& state = program.state;
    state.stations[0] = {41.724998f, -72.708336f, "FN31PR"};
    state.stations[1] = {39.5f, -105.0f, "DM79MM"};
    state.analysisRunning = true;
    const auto before = io.screen.pixels;
    EXPECT_FALSE(ui::searchScatterArea(program));
    EXPECT_EQ(display::textRow(io.screen, 22).substr(0, 12), "No solution.");
    int changed = 0;
    for (std::size_t k = 0; k < before.size(); ++k) changed += before[k] != io.screen.pixels[k] && k / 640 < 263;
    EXPECT_EQ(changed, 0) << "nothing marked on the map";
}

TEST_F(FaiFeatures, F10DuringTheSearchKeepsTheMarksMadeSoFar) {
    const std::string stations = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";
    const auto full = changes(keyboard(stations), *bare);
    std::size_t previous = 0;
    bool partial = false;
    for (int steps : {300, 1500, 4000}) {
        SCOPED_TRACE(steps);
        const RunResult stopped =
            keyboard("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nsteps " + std::to_string(steps) + "\nkey F10\n");
        EXPECT_EQ(stopped.status, 0);
        EXPECT_EQ(stopped.text(24, 2, 21), "F2: FAI Path Analysis") << "F2 ended normally";
        const auto marks = changes(stopped, *bare);
        for (const Mark& mark : marks) {
            if (std::get<2>(mark) != 15) {
                EXPECT_TRUE(full.count(mark)) << std::get<0>(mark) << "," << std::get<1>(mark);
            }
        }
        EXPECT_GE(marks.size(), previous);
        previous = marks.size();
        if (marks.size() < full.size() && !withColour(marks, 4).empty()) partial = true;
    }
    EXPECT_TRUE(partial) << "one of the stops fell in the middle of the marking";
}

TEST_F(FaiFeatures, ClickedScattererReportsBearingElevationAndDistance) {
    const RunResult first = keyboard("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n", true);
    ASSERT_EQ(first.text(20, 53, 27), "Click on Scatterer Location");
    ASSERT_EQ(first.text(25, 49, 32), "Click Right Mouse Button to Exit");
    // A close mark in the middle of the marked band.
    auto close = withColour(changes(first, *bare), 4);
    ASSERT_FALSE(close.empty());
    auto it = close.begin();
    std::advance(it, close.size() / 2);
    const auto [x, y, colour] = *it;
    const std::string click = "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
    const RunResult clicked = keyboard("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n" + click, true);

    const map::PixelPosition scatterer = map::pixelToGeo(x, y, clicked.state.mapFrame);
    struct Station {
        int row;
        std::string grid;
        double latitude, longitude;
    };
    const Station stations[] = {{21, "FN31PR", 41.724998, -72.708336}, {22, "EM79UT", 39.808334, -84.291664}};
    for (const Station& station : stations) {
        SCOPED_TRACE(station.grid);
        const std::string line = clicked.row(station.row);
        ASSERT_EQ(line.substr(0, 29), station.grid + " bearing to scatterer: ");
        // An independent great circle in double precision (radius 6365 km,
        // layer 110 km): the initial bearing and the slant range.
        const double d2r = M_PI / 180.0;
        const double p1 = station.latitude * d2r, l1 = station.longitude * d2r;
        const double p2 = scatterer.point.latitude * d2r, l2 = scatterer.point.longitude * d2r;
        const double bearing = std::fmod(std::atan2(std::sin(l2 - l1) * std::cos(p2),
                                                    std::cos(p1) * std::sin(p2) -
                                                        std::sin(p1) * std::cos(p2) * std::cos(l2 - l1)) /
                                                 d2r + 360.0,
                                         360.0);
        const double central = std::acos(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(l2 - l1));
        const double slant = std::sqrt(6365.0 * 6365.0 + 6475.0 * 6475.0 - 2 * 6365.0 * 6475.0 * std::cos(central));
        const double elevation = std::atan2(std::cos(central) - 6365.0 / 6475.0, std::sin(central)) / d2r;
        const int shownBearing = std::stoi(line.substr(29, 3));
        const int shownElevation = std::stoi(line.substr(40, 2));
        const int shownKm = std::stoi(line.substr(46, 4));
        EXPECT_NEAR(shownBearing, bearing, 1.0);
        EXPECT_NEAR(shownElevation, elevation, 1.0);
        EXPECT_NEAR(shownKm, slant, 1.0);
        EXPECT_EQ(line.substr(32, 8), "\xF8 El. = ");
        EXPECT_EQ(line.substr(42, 4), "\xF8 @ ");
        EXPECT_EQ(line.substr(50, 4), " km.");
    }

    // A click far from every mark blanks the two lines.
    const RunResult far = keyboard("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n" + click + "click 60 240\n", true);
    EXPECT_EQ(far.row(21), std::string(80, ' '));
    EXPECT_EQ(far.row(22), std::string(80, ' '));

    // Stations picked with a finger: the loop says that a long press (the
    // right button of a touch screen) ends it; with the mouse, the right button.
    struct Case {
        std::string picks;
        std::string hint;
    };
    const Case cases[] = {
        {"tap 511 131\ntap 419 139\n", "Touch and Hold to Exit          "},
        {"tap 511 131\nclick 419 139\n", "Click Right Mouse Button to Exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picks);
        const RunResult picked = runScript("key F2\n" + c.picks, dataDir());
        ASSERT_EQ(picked.text(20, 53, 27), "Click on Scatterer Location");
        EXPECT_EQ(picked.text(25, 49, 32), c.hint);
    }

    // The right button ends the loop; nothing of it stays on the screen.
    const RunResult ended = keyboard("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n" + click + "rclick 60 240\n", true);
    EXPECT_EQ(ended.row(21), std::string(80, ' '));
    EXPECT_EQ(ended.text(24, 2, 21), "F2: FAI Path Analysis");
    EXPECT_FALSE(ended.pointerVisible);
    EXPECT_FALSE(ended.state.analysisRunning);
}

TEST_F(FaiFeatures, F1DrawsThirteenLociInTheirColoursAndThePartnerLocus) {
    const RunResult run = keyboard("key F1\ntype EN61\nenter\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.state.entryText, "EN61MM");
    const auto marks = changes(run, *bare);
    for (int colour = 0; colour <= 6; ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_GT(withColour(marks, colour).size(), 20u) << "locus pair in colour " << colour;
    }
    EXPECT_LT(withColour(marks, 15).size(), 40u) << "only the scatterer's marker is white";
    EXPECT_EQ(run.text(23, 2, 26), "F1: Plot Isoflection Locii");
    EXPECT_FALSE(run.state.analysisRunning);

    // With the user in range (EM79UT, about 300 km from EN61) the partner
    // locus is drawn in white, last, over the coloured ones.
    const RunResult withUser = keyboard("key F7\ntype EM79UT\nenter\nkey F1\ntype EN61\nenter\n");
    const auto userMarks = changes(withUser, *bare);
    EXPECT_GT(withColour(userMarks, 15).size(), withColour(marks, 15).size() + 60);
    EXPECT_EQ(testsupport::compareWithGolden(withUser.screen, "f1_en61_user_em79ut.png"), "");

    // A user far away (FN31PR, over 1400 km) gets no partner locus.
    const RunResult farUser = keyboard("key F7\ntype FN31PR\nenter\nkey F1\ntype EN61\nenter\n");
    EXPECT_LT(withColour(changes(farUser, *bare), 15).size(), 80u);
}

TEST_F(FaiFeatures, F10DuringF1StopsBetweenPairs) {
    const RunResult stopped = keyboard("key F7\ntype EM79UT\nenter\nkey F1\ntype EN61\nenter\nsteps 1\nkey F10\n");
    EXPECT_EQ(stopped.status, 0) << "the first F10 only stops F1";
    const auto marks = changes(stopped, *bare);
    EXPECT_GT(withColour(marks, 0).size(), 20u) << "the 90 degree locus was finished";
    for (int colour = 1; colour <= 6; ++colour) EXPECT_TRUE(withColour(marks, colour).empty()) << colour;
    EXPECT_LT(withColour(marks, 15).size(), 60u) << "no partner locus";
    EXPECT_EQ(stopped.text(23, 2, 26), "F1: Plot Isoflection Locii");

    // A second F10, at the menu, ends the program.
    const RunResult ended =
        keyboard("key F1\ntype EN61\nenter\nsteps 1\nkey F10\nkey F10\nkey F7\ntype FN31PR\nenter\n");
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.state.userLocation.latitude, 0) << "nothing after the second F10 ran";
}

TEST_F(FaiFeatures, MalformedSquaresNeverCrashOrHang) {
    const char* scripts[] = {
        "key F1\ntype 1N31PR\nenter\n",
        "key F1\ntype ZZ99ZZ\nenter\n",
        "key F1\ntype JO62QM\nenter\n",
        "key F2\ntype 1N31PR\nenter\ntype FN31PR\nenter\n",
        "key F2\ntype ZZ99ZZ\nenter\ntype AA00AA\nenter\n",
        "key F2\ntype JO62QM\nenter\ntype IO91WM\nenter\n",
        "key F2\ntype FN31P\nenter\ntype F\nenter\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const RunResult run = keyboard(std::string(script) + "key F5\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text(24, 30, 13), "F5: Clear Map") << "back at the menu";
    }
}

}  // namespace

namespace {

TEST(FaiSearchGuards, AMapLessThan25DegreesHighIsScannedOnItsTrueRows) {
    // latPerPixel rounds down to 0 on such a map; the search must neither
    // stand still nor give up.
    const auto dir = testsupport::makeTempDir("lowmap");
    testsupport::writeFile(dir / "map.esp", testsupport::mapFileBytes(50, 30, -100, -60, [](int, int) { return 7; }));
    std::vector<std::uint8_t> dip;
    ASSERT_TRUE(map::readWholeFile((std::filesystem::path(QUORVANE_DATA_DIR) / "magdipv2.dat").string(), dip));
    testsupport::writeFile(dir / "magdipv2.dat", dip);
    testsupport::RunOptions options;
    options.mouse = false;
    const RunResult run = runScript("key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n", dir, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.state.mapFrame.latPerPixel, 0.0f);
    int marks = 0;
    for (int y = 14; y <= 262; ++y)
        for (int x = 20; x <= 619; ++x) marks += run.pixel(x, y) == 4 || run.pixel(x, y) == 1;
    EXPECT_GT(marks, 20);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A scatterer due north of a station, within half a degree of its meridian:
// its bearing rounds to 0 or to 360, and prints as 0 (a whole degree from 0
// to 359). EM12KX and EM69 have marks north of EM12KX on both sides of its
// meridian.
TEST(FaiClicks, ABearingThatRoundsTo360IsPrintedAs0) {
    const std::string f2 = "key k\nkey F2\ntype EM12KX\nenter\ntype EM69\nenter\n";
    const RunResult searched = runScript(f2, dataDir());
    ASSERT_EQ(searched.status, 0);
    const scatter::StationRecord& station = searched.state.stations[0];
    std::string clicks;
    for (const formats::ResultMark& mark : searched.state.results.marks)
        if (std::fabs(mark.at.longitude - station.longitude) < 0.5 && mark.at.latitude > station.latitude)
            clicks += "click " + std::to_string(mark.pixelX) + " " + std::to_string(mark.pixelY) + "\n";
    ASSERT_FALSE(clicks.empty());
    const RunResult run = runScript(f2 + clicks, dataDir());
    int dueNorth = 0;
    for (const formats::ResultScatterer& answer : run.state.results.scatterers) {
        if (answer.lines.empty()) continue;
        const std::string& line = answer.lines[0];
        ASSERT_EQ(line.substr(0, 29), "EM12KX bearing to scatterer: ");
        const std::string bearing = line.substr(29, 3);
        EXPECT_NE(bearing, "360") << line;
        dueNorth += bearing == "  0";
    }
    EXPECT_GT(dueNorth, 0);
}

// A click on any pixel F2 marked gives both stations' lines, for a point of
// that pixel where the condition holds, whether or not the position the
// read-out names there meets it. The marked pixels are read from the record
// the program keeps of its marks (the pixels it coloured); all of a pair's
// marks are clicked in one run. The default (table) model on the North
// America map for three pairs, and the exact model for one.
TEST(FaiClicks, EveryMarkedPixelAnswersAClickWithItsLines) {
    struct Case {
        const char* first;
        const char* second;
        bool exact;
    };
    const Case cases[] = {
        {"FN31PR", "EM79UT", false},
        {"FN20XR", "EN61DU", false},
        {"EM12KX", "EM48TP", false},
        {"FN31PR", "EM79UT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "-" + c.second + (c.exact ? " exact" : " table"));
        testsupport::RunOptions options;
        if (c.exact) {
            options.field.kindGiven = options.field.epochGiven = true;
            options.field.kind = scatter::FieldModelKind::Exact;
            options.field.epoch = 2026.0;
        }
        const std::string f2 = std::string("key k\nkey F2\ntype ") + c.first + "\nenter\ntype " + c.second + "\nenter\n";
        const RunResult searched = runScript(f2, dataDir(), options);
        ASSERT_EQ(searched.status, 0);
        ASSERT_EQ(searched.state.results.exactField, c.exact);
        std::set<std::pair<int, int>> pixels;
        for (const formats::ResultMark& mark : searched.state.results.marks) {
            pixels.insert({mark.pixelX, mark.pixelY});
            const int shown = searched.pixel(mark.pixelX, mark.pixelY);
            EXPECT_TRUE(shown == 4 || shown == 1) << "mark at " << mark.pixelX << ", " << mark.pixelY;
        }
        ASSERT_GT(pixels.size(), 100u);

        std::string clicks;
        for (const auto& [x, y] : pixels) clicks += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
        const RunResult run = runScript(f2 + clicks, dataDir(), options);
        ASSERT_EQ(run.status, 0);
        const std::vector<formats::ResultScatterer>& answers = run.state.results.scatterers;
        ASSERT_EQ(answers.size(), pixels.size());
        const map::MapFrame& frame = run.state.mapFrame;
        const map::ViewPosition origin = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop);
        const double halfLongitude = (map::viewPixelToGeo(frame, frame.viewLeft + 1, frame.viewTop).longitude -
                                      origin.longitude) / 2;
        const double halfLatitude = (origin.latitude -
                                     map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + 1).latitude) / 2;
        std::size_t k = 0, byThePointer = 0;
        std::optional<std::pair<int, int>> byThePixel;
        for (const auto& [x, y] : pixels) {
            SCOPED_TRACE(testing::Message() << "click at " << x << ", " << y);
            const formats::ResultScatterer& answer = answers[k++];
            EXPECT_TRUE(answer.reflects);
            ASSERT_EQ(answer.lines.size(), 2u);
            EXPECT_EQ(answer.lines[0].substr(0, 29), std::string(c.first) + " bearing to scatterer: ");
            EXPECT_EQ(answer.lines[1].substr(0, 29), std::string(c.second) + " bearing to scatterer: ");
            // The point answered lies in the clicked pixel (as the view draws
            // it; the table's read-out position may lie a little outside).
            const map::PixelPosition pointer = map::pixelToGeo(x, y, frame);
            const bool atThePointer = !c.exact && answer.at.latitude == double(pointer.point.latitude) &&
                                      answer.at.longitude == double(pointer.point.longitude);
            byThePointer += atThePointer;
            if (!atThePointer) {
                const map::ViewPosition centre = map::viewPixelToGeo(frame, x, y);
                EXPECT_LE(std::fabs(answer.at.latitude - centre.latitude), halfLatitude * 1.0001);
                EXPECT_LE(std::fabs(answer.at.longitude - centre.longitude), halfLongitude * 1.0001);
                if (!byThePixel) byThePixel = std::pair{x, y};
            }
            // Within half a degree, or a mark's 0.75 where no point of the
            // pixel comes closer.
            EXPECT_LT(std::fabs(answer.deviationDeg), 0.75f);
        }
        if (!c.exact) {
            EXPECT_GT(byThePointer, 0u) << "clicks whose read-out position reflects keep it";
            ASSERT_TRUE(byThePixel) << "clicks answered by a point of the pixel";
        } else {
            ASSERT_TRUE(byThePixel);
        }

        // R after such a click turns the antenna (no "click a scatterer first").
        testsupport::RunOptions withRotator = options;
        std::string notice = "not run";
        withRotator.before = [](kernel::Program& program) {
            program.rotator.configured = true;
            program.rotator.request.model = 1;
        };
        withRotator.after = [&notice](kernel::Program& program) { notice = program.rotator.notice; };
        const auto [x, y] = *byThePixel;
        const RunResult aimed =
            runScript(f2 + "click " + std::to_string(x) + " " + std::to_string(y) + "\nkey r\n", dataDir(), withRotator);
        EXPECT_EQ(aimed.status, 0);
        EXPECT_EQ(notice, "");
        EXPECT_EQ(aimed.text(20, 38, 4), "Rot ");
    }
}

}  // namespace
