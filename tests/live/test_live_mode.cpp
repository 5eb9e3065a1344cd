// Live mode (L) end to end: while a position is picked, the analysis for the
// pointer's position is drawn and follows the pointer; it never stays on the
// map, never reaches the results record and never reaches F6's picture.
//
// "The same stage": a live hover shows what a plain pick at that pixel draws
// once its analysis has run, while the pick's own prompts stay on the prompt
// rows (20 to 25). So a hover's screen is compared, pixel for pixel, with
// the screen of a plain run clicked at the same pixel once the analysis has
// drawn: F1 and F2 over text rows 1 to 19 (the read-out row and the map:
// F2 waiting for its first scatterer, F1 back at the menu), F3 and F4 over
// the map and the rows below it down to row 19 (their plain run has blanked
// the read-out). The prompt rows differ by nature: one run picks, the other
// has gone on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../export/PcxDecode.h"
#include "../support/ScriptRun.h"

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::runScript;

namespace {

const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

// Screen pixels of grid squares on the bundled map (70 N to 10 N, 130 W to 60 W).
const std::string fn31 = "511 131";   // FN31, the first station of F2
const std::string em79 = "419 139";   // EM79

struct Area {
    int top = 0, bottom = 265;  // pixel rows
    int left = 0, right = 639;
};
constexpr Area aboveThePrompts{0, 265};
constexpr Area mapAndBelow{14, 265};
constexpr Area mapRectangle{14, 262, 20, 619};
// The cells of the "live" mark, row 20, columns 71 to 74.
constexpr Area liveMark{266, 279, 560, 591};

int differences(const display::Screen& a, const display::Screen& b, Area area, const Area* except = nullptr) {
    int count = 0;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x) {
            if (except && y >= except->top && y <= except->bottom && x >= except->left && x <= except->right) continue;
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
        }
    return count;
}

int wholeScreenDifferences(const display::Screen& a, const display::Screen& b) {
    return differences(a, b, Area{0, display::screenHeightPx - 1, 0, display::screenWidthPx - 1});
}

RunOptions withField(bool exact) {
    RunOptions options;
    if (exact) {
        options.field.kindGiven = true;
        options.field.kind = scatter::FieldModelKind::Exact;
        options.field.epochGiven = true;
        options.field.epoch = 2026.0;
    }
    return options;
}

bool nothingRecorded(const RunResult& run) {
    const formats::ResultRecord& r = run.state.results;
    return r.marks.empty() && r.loci.empty() && r.isoclinePoints.empty() && r.stations.empty();
}

TEST(LiveMode, LSwitchesItAndMarksRowTwenty) {
    const RunResult on = runScript("key L\n", dataDir());
    EXPECT_TRUE(on.state.liveMode);
    EXPECT_EQ(on.text(20, 71, 4), "live");
    const RunResult off = runScript("key L\nkey l\n", dataDir());
    EXPECT_FALSE(off.state.liveMode);
    EXPECT_EQ(off.row(20), std::string(80, ' '));
    // Off at start: nothing of it on the screen.
    EXPECT_EQ(wholeScreenDifferences(off.screen, runScript("", dataDir()).screen), 0);
    // The help page lists it on K's line, and still fits its 25 rows.
    const auto dir = testsupport::makeTempDir("live-help");
    runScript("key F9\ntext " + (dir / "help.txt").string() + "\n", dataDir());
    std::ifstream help(dir / "help.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(help, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 25u);
    bool listed = false;
    for (const std::string& row : rows) listed = listed || row.find("K L  typed squares or clicks; live") != std::string::npos;
    EXPECT_TRUE(listed);
    EXPECT_EQ(rows[23].rfind("Dip table ", 0), 0u) << rows[23];
    EXPECT_NE(rows[24].find("Press any key to return."), std::string::npos);
    EXPECT_EQ(rows[24].find("Dip table"), std::string::npos);
}

struct Case {
    const char* name;
    bool exact;
    std::string start;  // the keys up to the pick
    std::string at;     // the pixel the pointer hovers over, then clicks
    Area compared;
    std::string elsewhere = "330 160";  // where the pointer goes on to
};

class LiveHover : public ::testing::TestWithParam<Case> {};

TEST_P(LiveHover, ShowsWhatAPlainPickThereDrawsAndLeavesNothingBehind) {
    const Case& c = GetParam();
    const RunOptions options = withField(c.exact);
    const RunResult before = runScript("key L\n" + c.start, dataDir(), options);
    const RunResult hover = runScript("key L\n" + c.start + "move " + c.at + "\n", dataDir(), options);
    const RunResult plain = runScript(c.start + "click " + c.at + "\n", dataDir(), options);
    ASSERT_EQ(hover.status, 0);
    ASSERT_EQ(plain.status, 0);
    // The hover draws the analysis...
    EXPECT_GT(differences(hover.screen, before.screen, mapRectangle), 50);
    // ...exactly as the plain pick there draws it...
    EXPECT_EQ(differences(hover.screen, plain.screen, c.compared), 0);
    // ...and records nothing of it.
    EXPECT_TRUE(nothingRecorded(hover));
    // Elsewhere and back: the same screen again, nothing left behind.
    const RunResult back = runScript("key L\n" + c.start + "move " + c.at + "\nmove " + c.elsewhere + "\nmove " + c.at +
                                         "\n",
                                     dataDir(), options);
    EXPECT_EQ(wholeScreenDifferences(back.screen, hover.screen), 0);
    // A click fixes it as a plain pick does (the "live" mark aside).
    const RunResult fixed = runScript("key L\n" + c.start + "move " + c.elsewhere + "\nclick " + c.at + "\n", dataDir(),
                                      options);
    EXPECT_EQ(differences(fixed.screen, plain.screen, Area{0, 349, 0, 639}, &liveMark), 0);
    EXPECT_EQ(fixed.state.results.marks.size(), plain.state.results.marks.size());
    EXPECT_EQ(fixed.state.results.loci.size(), plain.state.results.loci.size());
    EXPECT_EQ(fixed.state.results.isoclinePoints.size(), plain.state.results.isoclinePoints.size());
}

INSTANTIATE_TEST_SUITE_P(
    Analyses, LiveHover,
    ::testing::Values(Case{"F1", false, "key F1\n", "388 132", aboveThePrompts},
                      Case{"F1exact", true, "key F1\n", "388 132", aboveThePrompts},
                      Case{"F2", false, "key F2\nclick " + fn31 + "\n", em79, aboveThePrompts},
                      Case{"F2exact", true, "key F2\nclick " + fn31 + "\n", em79, aboveThePrompts},
                      Case{"F3", false, "key F3\n", "470 120", mapAndBelow},
                      Case{"F3exact", true, "move 283 60\nkey F3\n", "277 55", mapAndBelow, "290 62"},
                      Case{"F4", false, "key F4\ntype 5\nenter\n", "470 120", mapAndBelow}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// F2's second station hovered too far from the first (the pointer low on
// the map): the reason stands on row 21, as after a click there, and the
// menu's frame (its top line is the last pixel row of text row 22) stays
// whole. Both field models.
TEST(LiveMode, F2TooFarApartSaysWhyAboveTheMenuFrame) {
    constexpr Area menuTopLine{307, 307, 0, 639};
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "table");
        const RunOptions options = withField(exact);
        const std::string start = "key F2\nclick " + fn31 + "\n";
        const RunResult before = runScript("key L\n" + start, dataDir(), options);
        const RunResult hover = runScript("key L\n" + start + "move 511 262\n", dataDir(), options);
        ASSERT_EQ(hover.status, 0);
        EXPECT_EQ(differences(hover.screen, before.screen, menuTopLine), 0);
        EXPECT_EQ(hover.row(22), std::string(80, ' '));
        EXPECT_EQ(hover.text(21, 1, 43), "No common scatter region: the stations are ");
        // Back over a position in reach: the reason goes with the hover.
        const RunResult back = runScript("key L\n" + start + "move 511 262\nmove " + em79 + "\n", dataDir(), options);
        EXPECT_EQ(back.row(21), std::string(80, ' '));
        EXPECT_TRUE(nothingRecorded(hover));
    }
}

TEST(LiveMode, F1OverThreePositionsThenCancelledLeavesTheMapAsBefore) {
    const std::string moves = "key F1\nmove 388 132\nmove 330 160\nmove 450 90\n";
    const RunResult before = runScript("key L\n", dataDir());
    for (const char* cancel : {"key Esc\n", "rclick 450 90\n"}) {
        SCOPED_TRACE(cancel);
        const RunResult live = runScript("key L\n" + moves + cancel, dataDir());
        const RunResult plain = runScript(moves + cancel, dataDir());
        EXPECT_EQ(differences(live.screen, before.screen, mapRectangle), 0);
        EXPECT_EQ(differences(live.screen, plain.screen, Area{0, 349, 0, 639}, &liveMark), 0);
        EXPECT_TRUE(nothingRecorded(live));
        EXPECT_EQ(live.state.entryText, "");
    }
}

TEST(LiveMode, F10DuringTheLivePickEndsTheFeatureAndTakesTheLiveDrawingAway) {
    // F10 while the pick waits ends F1, as it does without live mode: the
    // live drawing goes with it, the screen is the plain run's and nothing
    // is recorded.
    const std::string pick = "key F1\nmove 388 132\nkey F10\nmove 392 134\n";
    const RunResult live = runScript("key L\n" + pick, dataDir());
    const RunResult plain = runScript(pick, dataDir());
    EXPECT_EQ(differences(live.screen, plain.screen, Area{0, 349, 0, 639}, &liveMark), 0);
    EXPECT_TRUE(nothingRecorded(live));
    EXPECT_TRUE(live.state.results.loci.empty());
}

TEST(LiveMode, F6DuringAHoverSavesOnlyWhatWasFixed) {
    const auto liveDir = testsupport::makeTempDir("live-f6");
    const auto plainDir = testsupport::makeTempDir("plain-f6");
    for (const char* file : {"map.esp", "magdipv2.dat"}) {
        std::filesystem::copy_file(dataDir() / file, liveDir / file);
        std::filesystem::copy_file(dataDir() / file, plainDir / file);
    }
    const std::string pick = "key F2\nclick " + fn31 + "\nmove " + em79 + "\nkey F6\n";
    const RunResult live = runScript("key L\n" + pick, liveDir);
    const RunResult plain = runScript(pick, plainDir);
    const pcxtest::DecodedPcx livePicture = pcxtest::decodePcx(pcxtest::readBytes(liveDir / "F-A.PCX"));
    const pcxtest::DecodedPcx plainPicture = pcxtest::decodePcx(pcxtest::readBytes(plainDir / "F-A.PCX"));
    ASSERT_EQ(livePicture.error, "");
    ASSERT_EQ(plainPicture.error, "");
    ASSERT_EQ(livePicture.colours.size(), plainPicture.colours.size());
    int differing = 0;
    for (int y = 0; y < livePicture.height; ++y)
        for (int x = 0; x < livePicture.width; ++x) {
            const bool inMark = y >= liveMark.top && y <= liveMark.bottom && x >= liveMark.left && x <= liveMark.right;
            if (!inMark && livePicture.colour(x, y) != plainPicture.colour(x, y)) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // After the picture the hover's result is back on the screen.
    const RunResult hover = runScript("key L\nkey F2\nclick " + fn31 + "\nmove " + em79 + "\n", dataDir());
    EXPECT_EQ(differences(live.screen, hover.screen, mapRectangle), 0);
    EXPECT_GT(differences(live.screen, plain.screen, mapRectangle), 50);
}

TEST(LiveMode, TypedEntryIsUnchanged) {
    // Live mode acts on mouse picks only: grid squares typed give the same run.
    const std::string typed = "key k\nkey F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";
    const RunResult live = runScript("key L\n" + typed, dataDir());
    const RunResult plain = runScript(typed, dataDir());
    EXPECT_EQ(differences(live.screen, plain.screen, Area{0, 349, 0, 639}, &liveMark), 0);
    EXPECT_EQ(live.state.results.marks.size(), plain.state.results.marks.size());
}

}  // namespace
