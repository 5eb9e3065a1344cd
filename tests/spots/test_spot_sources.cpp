// The spot sources of a run with a screen: a file of cluster lines and an
// ADIF log read before a script's first command, counted on row 20 by
// class with each source's state; a cluster without a call refused.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/SpotFeed.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"
#include "tests/support/ScriptRun.h"

namespace {

const std::string fixtures = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/";

testsupport::RunResult runWithSources(const app::SpotSources& sources, const std::string& script = "key Q\n") {
    const auto dir = testsupport::makeBundledDataDir("spot-sources");
    std::unique_ptr<app::SpotFeed> feed;
    testsupport::RunOptions options;
    options.before = [&](kernel::Program& program) { feed = app::startSpots(program, sources, true); };
    return testsupport::runScript(script, dir, options);
}

TEST(SpotSources, RowTwentyCountsTheSpotsOfAFileAndALog) {
    app::SpotSources sources;
    sources.spotFile = fixtures + "opening.txt";
    testsupport::RunResult run = runWithSources(sources);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.text(20, 31, 40), "Spots 6, 2 AU, 3 not read, file ok      ");
    sources.adifFile = fixtures + "contest.adx";
    run = runWithSources(sources);
    EXPECT_EQ(run.text(20, 31, 40), "Spots 15, 5 AU, 3 not read, file ok, adi");
}

TEST(SpotSources, AFileThatCannotBeReadIsSaidOnRowTwenty) {
    app::SpotSources sources;
    sources.spotFile = fixtures + "no-such-file.txt";
    const testsupport::RunResult run = runWithSources(sources);
    EXPECT_EQ(run.text(20, 31, 40), "Spots 0, file unreadable                ");
}

TEST(SpotSources, WithoutSourcesRowTwentyIsLeftAlone) {
    const testsupport::RunResult run = runWithSources(app::SpotSources{});
    EXPECT_EQ(run.text(20, 31, 40), std::string(40, ' '));
}

TEST(SpotSources, AClusterNeedsACallAndAnAddress) {
    const auto dir = testsupport::makeTempDir("spot-sources-usage");
    { std::ofstream(dir / "quit.qvs") << "key Q\n"; }
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--cluster 127.0.0.1:7300", "quorvane: a cluster needs the call to log in with (--call CALL, or call = in quorvane.conf)\n"},
        {"--cluster 127.0.0.1 --call G4TST", "quorvane: a cluster is HOST:PORT or [ADDRESS]:PORT, not \"127.0.0.1\"\n"},
        {"--cluster 127.0.0.1:7300 --call 'G4 TST'",
         "quorvane: --call takes a call sign (letters, digits, / and -), not \"G4 TST\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        testsupport::ProgramRun run;
        run.dir = dir;
        run.arguments = std::string("--script quit.qvs ") + c.arguments;
        run.capture = testsupport::ProgramRun::Capture::Errors;
        const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.output, c.message);
    }
}

}  // namespace
