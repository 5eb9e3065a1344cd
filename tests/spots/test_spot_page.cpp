// The spot page (D at the menu) through the headless script runner: a file
// of cluster lines and an ADIF log read, the user's location set by F7,
// the page's text and its picture (a golden, re-made by README's command),
// and the screen as it was after a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/SpotFeed.h"
#include "tests/support/Golden.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"
#include "tests/support/ScriptRun.h"

namespace {

const std::string fixtures = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/";

struct PageRun {
    testsupport::RunResult run;
    std::vector<std::string> page;
    std::filesystem::path shot;
};

PageRun showPage(const app::SpotSources& sources, const std::string& before) {
    const auto dir = testsupport::makeBundledDataDir("spot-page");
    PageRun result;
    result.shot = dir / "page.png";
    std::unique_ptr<app::SpotFeed> feed;
    testsupport::RunOptions options;
    options.mouse = false;
    options.mapName = "europe";
    options.before = [&](kernel::Program& program) {
        if (sources.any()) feed = app::startSpots(program, sources, true);
    };
    result.run = testsupport::runScript(
        before + "key D\ntext " + (dir / "page.txt").string() + "\nscreenshot " + result.shot.string() + "\nkey x\n", dir, options);
    result.page = testsupport::linesOf(testsupport::readText(dir / "page.txt"));
    return result;
}

TEST(SpotPage, TheLastSpotsNewestFirstWithTheCourseFromTheUsersLocation) {
    app::SpotSources sources;
    sources.spotFile = fixtures + "opening.txt";
    sources.adifFile = fixtures + "contest.adi";
    const PageRun shown = showPage(sources, "key F7\ntype JO62\nenter\n");
    ASSERT_EQ(shown.run.status, 0);
    ASSERT_EQ(shown.page.size(), 25u);
    EXPECT_EQ(shown.page[0], "Spots, newest first     Spots 15, 5 AU, 3 not read, file ok, adif ok            ");
    EXPECT_EQ(shown.page[2], "UTC   Band  Spotter    Square Heard      Square Class  km    QTF  You km brg Aim");
    // The log came last: its last contact first; the course from JO62 (F7).
    EXPECT_EQ(shown.page[3], "21:50 6m    -          EM28   W7GJ       DN27   Es     1899  -    7843   326 317");
    EXPECT_EQ(shown.page[4], "18:45 70cm  -          JN88   DL7QY      JO62QM TR     514   330  22     90  -  ");
    EXPECT_EQ(shown.page[13], "18:47 2m    G3WOS      IO91   EA4LU      JM19   Es?    1368  -    1634   212 232");
    EXPECT_EQ(shown.page[17], "18:34 2m    SM2CEW     KP15   OH8K       KP24   AU     145   20   1498   23  -  ");
    EXPECT_EQ(shown.page[18], std::string(80, ' '));
    // The chosen spot (the newest at first): where it was reflected, the
    // heading of that point from F7's location in the last column (Aim).
    EXPECT_EQ(shown.page[23].substr(0, 26), "W7GJ Es reflected near 43.");
    EXPECT_EQ(shown.page[24], "                           Press any key to return. Up/Down a spot, R aims at it");
    // A key puts the map screen back, the spot status on row 20.
    EXPECT_EQ(shown.run.text(20, 31, 40), "Spots 15, 5 AU, 3 not read, file ok, adi");
    // The picture as drawn; re-made by README's command after an intended change.
    const std::string name = "spots_page_opening.png";
    if (testsupport::updatingGoldens()) {
        ADD_FAILURE() << testsupport::remakeGoldenFile(shown.shot, name);
        return;
    }
    EXPECT_TRUE(testsupport::readText(shown.shot) == testsupport::readText(testsupport::goldenPath(name)))
        << "the spot page differs from " << name << "; re-make with QUORVANE_UPDATE_GOLDEN=1 after an intended change";
}

TEST(SpotPage, WithoutALocationOrASourceThePageSaysWhatIsMissing) {
    const PageRun shown = showPage(app::SpotSources{}, "");
    ASSERT_EQ(shown.run.status, 0);
    ASSERT_EQ(shown.page.size(), 25u);
    EXPECT_EQ(shown.page[0].substr(0, 64), "Spots, newest first     no spot source (--spots, --cluster, ...)");
    EXPECT_EQ(shown.page[2].substr(66, 10), "F7 for you");
    EXPECT_EQ(shown.page[3].substr(0, 13), "No spots yet.");
}

}  // namespace
