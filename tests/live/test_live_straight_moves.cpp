// Live mode follows the pointer along a row or a column: a move that
// changes only x, or only y, draws the analysis for the new pixel and takes
// the old drawing away, so the screen is the one a hover straight at the new
// pixel gives.
#include <gtest/gtest.h>

#include <string>

#include "../support/ScriptRun.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::runScript;

int screenDifferences(const display::Screen& a, const display::Screen& b) {
    int count = 0;
    for (int y = 0; y < display::screenHeightPx; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST(LiveStraightMoves, AMoveAlongARowOrAColumnRedraws) {
    struct Case {
        const char* name;
        std::string start;  // the keys up to the pick
        std::string from, to;
    };
    const Case cases[] = {
        {"F1 along a row", "key F1\n", "388 132", "450 132"},
        {"F1 along a column", "key F1\n", "388 132", "388 90"},
        {"F2 along a row", "key F2\nclick 511 131\n", "419 139", "380 139"},
        {"F3 along a row", "key F3\n", "470 120", "420 120"},
        {"F4 along a column", "key F4\ntype 5\nenter\n", "470 120", "470 160"},
    };
    const auto& dir = testsupport::bundledDataDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult there = runScript("key L\n" + c.start + "move " + c.to + "\n", dir);
        const RunResult from = runScript("key L\n" + c.start + "move " + c.from + "\n", dir);
        const RunResult moved = runScript("key L\n" + c.start + "move " + c.from + "\nmove " + c.to + "\n", dir);
        ASSERT_EQ(moved.status, 0);
        // The two pixels give different drawings, so a drawing left behind shows.
        ASSERT_GT(screenDifferences(there.screen, from.screen), 50);
        EXPECT_EQ(screenDifferences(moved.screen, there.screen), 0);
    }
}

}  // namespace
