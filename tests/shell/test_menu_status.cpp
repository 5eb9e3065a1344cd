// The status line and the pointer read-out at the menu: the height a drawing
// was made at, and the position under the pointer as it moves.
#include <gtest/gtest.h>

#include "../support/ScriptRun.h"
#include "map/MapFrame.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

RunResult keyboard(const std::string& body) {
    testsupport::RunOptions options;
    options.mouse = false;
    return runScript(body, dataDir(), options);
}

TEST(MenuStatus, F8OverADrawingNamesTheHeightItWasDrawnAtUntilF5) {
    const std::string f3 = "key F3\ntype FN31PR\nenter\n";
    struct Case {
        const char* what;
        std::string script;
        const char* shown;
    };
    const Case cases[] = {
        {"F8 on an empty map", "key F8\n", "Scattering height: 120 km"},
        {"F8 over F3's drawing", f3 + "key F8\n", "Height 120 (drawn at 110)"},
        {"twice", f3 + "key F8\nkey F8\n", "Height  90 (drawn at 110)"},
        {"round to the drawing's height", f3 + "key F8\nkey F8\nkey F8\nkey F8\n", "Scattering height: 110 km"},
        {"another drawing at the new height", f3 + "key F8\n" + f3, "Height 120 (drawn at 110)"},
        {"F5", f3 + "key F8\nkey F5\n", "Scattering height: 120 km"},
        {"F5, then a drawing and F8", f3 + "key F8\nkey F5\n" + f3 + "key F8\n", "Height  90 (drawn at 120)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = keyboard(c.script);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.text(1, 55, 25), c.shown);
    }
}

TEST(MenuStatus, ThePointerReadOutFollowsThePointerOverTheMapAtTheMenu) {
    const RunResult still = runScript("", dataDir());
    EXPECT_EQ(still.text(1, 1, 40), std::string(40, ' ')) << "nothing before the pointer moves";
    const RunResult run = runScript("move 300 100\nmove 410 150\n", dataDir());
    ASSERT_EQ(run.status, 0);
    const map::PixelPosition there = map::pixelToGeo(410, 150, run.state.mapFrame);
    EXPECT_EQ(run.text(1, 1, 5), "Lat.:");
    EXPECT_NE(run.row(1).substr(0, 40).find(there.gridSquare), std::string::npos) << run.row(1);
    EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "the menu stays";
}

}  // namespace
