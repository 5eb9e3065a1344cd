// Function keys as events: a handler runs at the next step boundary of
// whatever runs, never interrupts itself, and ends by resuming the
// interrupted work or by abandoning it for the menu.
#include <gtest/gtest.h>

#include "../support/ScriptRun.h"
#include "ui/MapView.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

// Links to the bundled data in a temporary folder: the runs never work in the source tree.
const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }
const std::string f2Stations = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";

RunResult keyboard(const std::string& body, bool mouse = false) {
    testsupport::RunOptions options;
    options.mouse = mouse;
    return runScript((mouse ? "key k\n" : "") + body, dataDir(), options);
}

int countColour(const RunResult& run, int colour) {
    int n = 0;
    for (int y = 14; y <= 262; ++y)
        for (int x = 20; x <= 619; ++x) n += run.pixel(x, y) == colour;
    return n;
}

TEST(EventModel, F5DuringAnAnalysisClearsTheMapAndTheAnalysisDoesNotGoOn) {
    const RunResult run = keyboard("key F1\ntype EN61\nenter\nsteps 5\nkey F5\n");
    EXPECT_EQ(run.status, 0);
    for (int colour = 1; colour <= 6; ++colour) EXPECT_EQ(countColour(run, colour), 0) << colour;
    EXPECT_EQ(run.text(24, 30, 13), "F5: Clear Map");
    EXPECT_FALSE(run.state.analysisRunning);
}

TEST(EventModel, F8DuringAnAnalysisChangesTheHeightForTheRestOfIt) {
    const RunResult run = keyboard(f2Stations + "steps 200\nkey F8\n");
    EXPECT_EQ(run.state.scatterGeometry.height, 120);
    EXPECT_EQ(run.text(1, 55, 25), "Scattering height: 120 km");
    EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "F2 went on to its end";
    EXPECT_GT(countColour(run, 4), 0);
}

TEST(EventModel, QDuringAnAnalysisDoesNothing) {
    // Q waits in F2's scatterer loop as an ordinary key; the loop and the
    // program go on.
    const RunResult run = keyboard(f2Stations + "key q\nmove 300 100\nrclick 300 100\nkey F7\ntype FN31PR\nenter\n", true);
    EXPECT_EQ(run.status, 0);
    EXPECT_FLOAT_EQ(run.state.userLocation.latitude, 41.724998f) << "the F7 after the loop ran";
}

TEST(EventModel, FunctionKeysNoFeatureIsBoundToChangeNothing) {
    // F11 is the window's and the browser's own and F12 has no feature; a
    // script passes both on, and the dispatcher drops them, at the menu and
    // in the middle of an analysis.
    const RunResult plain = keyboard(f2Stations + "steps 200\n");
    const RunResult pressed = keyboard("key F11\nkey F12\n" + f2Stations + "steps 200\nkey F11\nkey F12\n");
    EXPECT_EQ(pressed.status, 0);
    EXPECT_EQ(pressed.text(24, 2, 21), "F2: FAI Path Analysis");
    EXPECT_EQ(pressed.screen.pixels, plain.screen.pixels);
    EXPECT_EQ(pressed.screen.text, plain.screen.text);
}

TEST(EventModel, AKeyNeverInterruptsItsOwnHandler) {
    // F2 pressed while F2 waits for a scatterer is acted on once the first
    // F2 has ended: the second then asks for its stations.
    const RunResult run = keyboard(f2Stations + "key F2\nrclick 300 100\n", true);
    EXPECT_EQ(run.text(20, 1, 39), "Enter Grid Square of first location: ? ");
    EXPECT_TRUE(run.state.analysisRunning);
}

TEST(EventModel, FunctionKeysDuringATypedEntryWaitForEnter) {
    // F8 typed while the grid square is typed changes the height only once
    // the entry has been ended; the entry itself is not cut short.
    const RunResult run = keyboard("key F7\ntype FN3\nkey F8\ntype 1PR\nenter\n");
    EXPECT_EQ(run.state.entryText, "FN31PR");
    EXPECT_EQ(run.state.scatterGeometry.height, 120);
}

TEST(EventModel, F5DuringATypedEntryRunsOnceTheEntryIsEnded) {
    // F5 typed while F2's first station is typed clears the map as soon as
    // Enter ends that entry, before F2 uses it: F2 is abandoned and never
    // asks for the second station, whose later keys fall on the menu and are
    // ignored.
    const RunResult run = keyboard("key F2\ntype FN31\nkey F5\ntype PR\nenter\ntype EM79UT\nenter\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.state.stations[0].gridSquare, "      ") << "F2 ended before it stored the station";
    EXPECT_EQ(run.state.stations[1].gridSquare, "      ") << "the second prompt never ran";
    EXPECT_EQ(run.state.pictureBaseName, "F-A");
    EXPECT_EQ(run.row(21), std::string(80, ' '));
    EXPECT_EQ(run.text(24, 30, 13), "F5: Clear Map");
    EXPECT_FALSE(run.state.analysisRunning);
}

TEST(EventModel, F10WhileAFeatureWaitsForItsEntryEndsTheFeatureNotTheProgram) {
    // Every wait for an entry, picked or typed: F10 ends the feature at once
    // (typed text is not waited out), the prompt rows are cleared, and the K
    // after it is read at the menu, so the program is still running.
    struct Case {
        const char* what;
        std::string script;
        bool mouse;
    };
    const Case cases[] = {
        {"F2's first pick", "key F2\nmove 300 100\nkey F10\n", true},
        {"F2's second pick", "key F2\nclick 300 100\nkey F10\n", true},
        {"F1's pick", "key F1\nkey F10\n", true},
        {"F3's pick", "key F3\nkey F10\n", true},
        {"F7's pick", "key F7\nkey F10\n", true},
        {"F2's first typed square", "key F2\ntype FN3\nkey F10\n", false},
        {"F7's typed square", "key F7\ntype FN3\nkey F10\n", false},
        {"F4's K-index", "key F4\ntype 5\nkey F10\n", false},
        {"F4's typed station", "key F4\ntype 5\nenter\nkey F10\n", false},
        {"Esc on an empty typed line", "key F1\nkey Esc\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RunOptions options;
        options.mouse = c.mouse;
        const RunResult before = runScript(c.script, dataDir(), options);
        const RunResult run = runScript(c.script + "key k\n", dataDir(), options);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.state.keyboardEntry, before.state.keyboardEntry) << "the K after F10 was read at the menu";
        EXPECT_FALSE(run.state.analysisRunning);
        EXPECT_EQ(run.row(21), std::string(80, ' '));
        EXPECT_EQ(run.row(20).substr(0, 60), std::string(60, ' ')) << "no prompt left";
        EXPECT_FALSE(run.pointerVisible);
    }
}

TEST(EventModel, F10TwiceDuringF2sFirstPickEndsF2ThenTheProgramAtTheMenu) {
    // The first F10 ends F2 and its pick: a click after it is no station.
    // The second lands at the menu, where F10 ends the program.
    const RunResult first = runScript("key F2\nmove 300 100\nkey F10\nclick 300 100\nclick 400 120\nkey k\n", dataDir());
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.state.stations[0].gridSquare, "      ") << "no station was taken";
    EXPECT_EQ(first.state.pictureBaseName, "F-A");
    EXPECT_TRUE(first.state.keyboardEntry) << "the K was read at the menu";
    const RunResult twice = runScript("key F2\nmove 300 100\nkey F10\nkey F10\nkey k\n", dataDir());
    EXPECT_EQ(twice.status, 0);
    EXPECT_FALSE(twice.state.keyboardEntry) << "the program ended at the second F10, before the K";
    EXPECT_EQ(twice.text(24, 2, 21), "F2: FAI Path Analysis") << "the menu was back";
}

TEST(EventModel, F10StopsAnAnalysisThenEndsTheProgram) {
    const RunResult stopped = keyboard(f2Stations + "key F10\nkey k\n", true);  // F10 in the scatterer loop
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(stopped.text(24, 2, 21), "F2: FAI Path Analysis");
    EXPECT_FALSE(stopped.state.keyboardEntry) << "the K after it was read at the menu";
    EXPECT_EQ(stopped.text(20, 76, 4), "    ");
    EXPECT_FALSE(stopped.pointerVisible);
}

TEST(EventModel, DrawMapAndKeepsOnlySharedColourBits) {
    platform::ScriptPlatform io({}, {});
    kernel::Program program(io, testsupport::fixedField());
    {
        testsupport::InDirectory in(dataDir());
        app::startUp(program);
    }
    display::Screen& screen = io.screen;
    const auto bare = screen.pixels;
    ui::drawMap(program, display::PutMode::And);
    EXPECT_EQ(screen.pixels, bare) << "and right after copy changes nothing";

    // A white line across the map vanishes into the map's own colours; a blue
    // one stays blue over odd map colours (grey land 7, light-blue grid 9) and
    // turns black over even ones (sea 0, borders 8).
    display::drawLine(screen, -125, 45, -65, 45, 15);
    ui::drawMap(program, display::PutMode::And);
    EXPECT_EQ(screen.pixels, bare);
    display::drawLine(screen, -125, 45, -65, 45, 1);
    const auto withLine = screen.pixels;
    ui::drawMap(program, display::PutMode::And);
    int checked = 0;
    for (std::size_t k = 0; k < bare.size(); ++k) {
        if (withLine[k] != 1 || bare[k] == 1) continue;
        ++checked;
        EXPECT_EQ(screen.pixels[k], (bare[k] & 1) ? 1 : 0);
    }
    EXPECT_GT(checked, 500);
}

}  // namespace
