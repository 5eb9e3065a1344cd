// The status line and the pointer read-out at the menu: the height a drawing
// was made at, and the position under the pointer as it moves.
#include <gtest/gtest.h>

#include "../support/ScriptRun.h"
#include "map/MapFrame.h"
#include "platform/headless/ScriptPlatform.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

// The mouse is off, so grid squares are typed rather than picked.
RunResult keyboard(const std::string& body) {
    testsupport::RunOptions options;
    options.mouse = false;
    return runScript(body, dataDir(), options);
}

// F8 over a drawing names the height it was drawn at, M the field model it
// was drawn with, in the height's place, until F5.
TEST(MenuStatus, F8AndMOverADrawingNameTheHeightAndModelItWasDrawnWithUntilF5) {
    // F3 drawn for FN31PR, at whatever height and field model are in force when it runs.
    const std::string f3 = "key F3\ntype FN31PR\nenter\n";
    struct Case {
        const char* what;
        std::string script;
        const char* shown;
    };
    // The default height is 110: one F8 gives 120, a second 90, and four bring it back to 110,
    // where the "drawn at" note gives way to the plain line. M names the model a drawing was made
    // by (Dip unless M came before F3), F8 after M shows both, and F5 clears the drawing and with
    // it the note.
    const Case cases[] = {
        {"F8 on an empty map", "key F8\n", "Scattering height: 120 km"},
        {"F8 over F3's drawing", f3 + "key F8\n", "Height 120 (drawn at 110)"},
        {"twice", f3 + "key F8\nkey F8\n", "Height  90 (drawn at 110)"},
        {"round to the drawing's height", f3 + "key F8\nkey F8\nkey F8\nkey F8\n", "Scattering height: 110 km"},
        {"another drawing at the new height", f3 + "key F8\n" + f3, "Height 120 (drawn at 110)"},
        {"F5", f3 + "key F8\nkey F5\n", "Scattering height: 120 km"},
        {"F5, then a drawing and F8", f3 + "key F8\nkey F5\n" + f3 + "key F8\n", "Height  90 (drawn at 120)"},
        {"M on an empty map", "key m\n", "Scattering height: 110 km"},
        {"M over a drawing from the dip table", f3 + "key m\n", "Height 110 (drawn by Dip)"},
        {"M over a drawing from WMM", "key m\n" + f3 + "key m\n", "Height 110 (drawn by WMM)"},
        {"M back to the drawing's model", f3 + "key m\nkey m\n", "Scattering height: 110 km"},
        {"M and F8", f3 + "key m\nkey F8\n", "120 km (drawn 110 by Dip)"},
        {"M, F8 round to the drawing's height", f3 + "key m\nkey F8\nkey F8\nkey F8\nkey F8\n",
         "Height 110 (drawn by Dip)"},
        {"M, then F5", f3 + "key m\nkey F5\n", "Scattering height: 110 km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = keyboard(c.script);
        ASSERT_EQ(run.status, 0);
        // The status text sits in row 1 from column 55, 25 characters wide.
        EXPECT_EQ(run.text(1, 55, 25), c.shown);
    }
}

TEST(MenuStatus, ThePointerReadOutFollowsThePointerOverTheMapAtTheMenu) {
    // Row 1's first 40 columns stay blank until the pointer moves.
    const RunResult still = runScript("", dataDir());
    EXPECT_EQ(still.text(1, 1, 40), std::string(40, ' ')) << "nothing before the pointer moves";
    const RunResult run = runScript("move 300 100\nmove 410 150\n", dataDir());
    ASSERT_EQ(run.status, 0);
    // The expected position comes from the last place the pointer moved to, (410, 150), through
    // the run's own map frame; its grid square must appear in the read-out.
    const map::PixelPosition there = map::pixelToGeo(410, 150, run.state.mapFrame);
    EXPECT_EQ(run.text(1, 1, 5), "Lat.:");
    EXPECT_NE(run.row(1).substr(0, 40).find(there.gridSquare), std::string::npos) << run.row(1);
    EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "the menu stays";
}

}  // namespace

namespace {

// A run on a platform that asks before quitting, as the window and the page do.
RunResult askingRun(const std::string& script, bool asks = true) {
    // The run is built by hand instead of through runScript so that asksBeforeQuit can be set on
    // the platform; it works in a fresh temporary folder with links to both data files, kept as
    // the current directory for the whole run.
    RunResult result;
    const platform::ScriptParseResult parsed = platform::parseScript(script, "test-script");
    testsupport::InDirectory in(testsupport::makeTempDir("quitquestion"));
    for (const char* file : {"map.esp", "magdipv2.dat"})
        std::filesystem::create_symlink(dataDir() / file, std::filesystem::current_path() / file);
    platform::ScriptPlatform io(parsed.commands, platform::ScriptOptions{false, 0});
    io.asksBeforeQuit = asks;
    kernel::Program program(io, testsupport::fixedField());
    result.status = app::runProgram(program);
    result.screen = io.screen;
    result.state = program.state;
    return result;
}

TEST(QuitQuestion, QAndF10AskOnlyInAWindowWithADrawingNotSaved) {
    const std::string f3 = "key F3\ntype FN31PR\nenter\n";
    const std::string question = "The drawing has not been saved (F6). End the program? (Y/N)";
    struct Case {
        const char* what;
        std::string script;
        bool asks;
        bool ended;  // before the last "key k"
    };
    // ended tells whether Q or F10 ended the program before the closing K; an answer of N or Esc,
    // or a question never asked, leaves it running.
    const Case cases[] = {
        {"Q, nothing drawn", "key q\n", true, true},
        {"Q over a drawing, Y", f3 + "key q\nkey y\n", true, true},
        {"Q over a drawing, N", f3 + "key q\nkey n\n", true, false},
        {"F10 over a drawing, Esc", f3 + "key F10\nkey Esc\n", true, false},
        {"F10 over a drawing, Y", f3 + "key F10\nkey Y\n", true, true},
        {"saved with F6", f3 + "key F6\nkey q\n", true, true},
        {"saved with E", f3 + "key E\nkey G\nkey q\n", true, true},
        {"saved with Ctrl+S", f3 + "key Ctrl+S\nkey q\n", true, true},
        {"E cancelled saves nothing", f3 + "key E\nkey Esc\nkey q\nkey n\n", true, false},
        {"drawn again after F6, N", f3 + "key F6\n" + f3 + "key q\nkey n\n", true, false},
        {"cleared with F5", f3 + "key F5\nkey q\n", true, true},
        {"a script never asks", f3 + "key q\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a mouse typed entry is on; the last K at the menu turns it off.
        const RunResult run = askingRun(c.script + "key k\n", c.asks);
        EXPECT_EQ(run.status, 0);
        // Typed entry starts on without a mouse, so it is still on only when the program ended
        // before the closing K could turn it off.
        EXPECT_EQ(run.state.keyboardEntry, c.ended) << "the last K was read at the menu";
        if (!c.ended) {
            EXPECT_EQ(run.row(20).substr(0, 60), std::string(60, ' ')) << "the question is gone";
            EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis");
        }
    }
    // Q over an unsaved drawing with no answer yet leaves the question on row 20.
    const RunResult asking = askingRun(f3 + "key q\n");
    EXPECT_EQ(asking.row(20).substr(0, question.size()), question);
}

}  // namespace
