// The page's spots (app/PageSpots.h): pasted lines and a log given to the
// page go through the readers of --spots and --adif into the same board,
// so that row 20 counts them and the spot page (D) lists them as it lists
// the files' spots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/PageSpots.h"
#include "app/SpotFeed.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"
#include "tests/support/ScriptRun.h"

namespace {

const std::string fixtures = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/";

struct Shown {
    testsupport::RunResult run;
    std::vector<std::string> page;  // the spot page's text rows
};

// The spot page (D) after `before` has given the program its spots.
Shown spotPage(const std::function<void(kernel::Program&)>& before) {
    const auto dir = testsupport::makeBundledDataDir("page-spots");
    testsupport::RunOptions options;
    options.mouse = false;
    options.before = before;
    Shown shown;
    shown.run = testsupport::runScript("key D\ntext " + (dir / "page.txt").string() + "\nkey x\n", dir, options);
    shown.page = testsupport::linesOf(testsupport::readText(dir / "page.txt"));
    return shown;
}

TEST(PageSpots, PastedLinesAndAGivenLogAreListedAsTheFilesSpotsAre) {
    const std::string lines = testsupport::readText(fixtures + "opening.txt");
    const std::string log = testsupport::readText(fixtures + "contest.adi");
    std::vector<std::string> said;
    const Shown pasted = spotPage([&](kernel::Program& program) {
        said.push_back(app::takePageSpots(program, lines));
        said.push_back(app::takePageSpots(program, log));
    });
    ASSERT_EQ(pasted.run.status, 0);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "6 spots read, 3 lines not read, 1 spot on HF or without a band left out.");
    EXPECT_EQ(said[1], "9 spots read, 1 spot on HF or without a band left out.");

    std::unique_ptr<app::SpotFeed> feed;
    const Shown files = spotPage([&](kernel::Program& program) {
        app::SpotSources sources;
        sources.spotFile = fixtures + "opening.txt";
        sources.adifFile = fixtures + "contest.adi";
        feed = app::startSpots(program, sources, true);
    });
    ASSERT_EQ(pasted.page.size(), 25u);
    ASSERT_EQ(files.page.size(), 25u);
    // The heading names the sources; every spot's row is the same.
    EXPECT_EQ(pasted.page[0].substr(0, 50), "Spots, newest first     Spots 15, 5 AU, 3 not read");
    EXPECT_NE(pasted.page[0].find("page ok"), std::string::npos) << pasted.page[0];
    for (std::size_t row = 1; row < files.page.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(pasted.page[row], files.page[row]);
    }
}

TEST(PageSpots, ThePagesCallReadsTheFileItWroteAndRemovesIt) {
    const auto dir = testsupport::makeBundledDataDir("page-spots-call");
    std::string said, saidAfter;
    bool leftBehind = true;
    testsupport::RunOptions options;
    options.before = [&](kernel::Program& program) {
        // The run works in `dir`: the page's file is written there.
        { std::ofstream(app::pageSpotsFile) << testsupport::readText(fixtures + "opening.txt"); }
        app::acceptPageSpots(&program);
        said = qv_take_spots();
        leftBehind = std::filesystem::exists(app::pageSpotsFile);
    };
    options.after = [&](kernel::Program&) {
        app::acceptPageSpots(nullptr);
        { std::ofstream(app::pageSpotsFile) << "DX de G4FRE: 50125.0 EA7KW IO91<ES>IM76 1844Z\n"; }
        saidAfter = qv_take_spots();
    };
    const testsupport::RunResult run = testsupport::runScript("key Q\n", dir, options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(said, "6 spots read, 3 lines not read, 1 spot on HF or without a band left out.");
    EXPECT_FALSE(leftBehind);
    EXPECT_EQ(run.text(20, 31, 40), "Spots 6, 2 AU, 3 not read, page ok      ");
    // Once the program has ended, nothing is taken.
    EXPECT_EQ(saidAfter, "Quorvane is not running: no spots taken.");
}

// PSK Reporter's messages as the page's WebSocket brings them, one a line:
// each read by the reader of --pskreporter, the connection's state on row 20.
TEST(PageSpots, PskReportersMessagesFromThePageAreReadAsTheBrokersAre) {
    const auto dir = testsupport::makeBundledDataDir("page-psk");
    std::string topics, said;
    testsupport::RunOptions options;
    options.before = [&](kernel::Program& program) {
        app::acceptPageSpots(&program);
        topics = qv_psk_topics();
        qv_psk_state(0, 0);
        qv_psk_state(1, 0);
        {
            std::ofstream out(app::pagePskFile);
            out << R"({"sq":1,"f":144360000,"md":"MSK144","rp":3,"t":1773858840,"sc":"OH8K","sl":"KP24","rc":"SM2CEW","rl":"KP15","b":"2m"})" "\n"
                << R"({"sq":2,"f":50313000,"md":"FT8","rp":-12,"t":1773858900,"sc":"EA7KW","sl":"IM76","rc":"G4FRE","rl":"IO91","b":"6m"})" "\n"
                << "this is not JSON {\n"
                << R"({"sq":4,"md":"FT8"})" "\n";
        }
        said = qv_take_psk();
    };
    options.after = [&](kernel::Program&) { app::acceptPageSpots(nullptr); };
    const testsupport::RunResult run = testsupport::runScript("key Q\n", dir, options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.text(20, 31, 40), "Spots 2, 2 not read, psk ok             ");
    EXPECT_EQ(said, "PSK Reporter: 2 spots read, 2 messages not read");
    EXPECT_FALSE(std::filesystem::exists(dir / app::pagePskFile));
    EXPECT_EQ(topics,
              "pskr/filter/v2/6m/#\npskr/filter/v2/4m/#\npskr/filter/v2/2m/#\npskr/filter/v2/1.25m/#\n"
              "pskr/filter/v2/70cm/#\npskr/filter/v2/23cm/#\n");
}

}  // namespace
