// The spot sources of a run with a screen: a file of cluster lines and an
// ADIF log read before a script's first command, counted on row 20 by
// class with each source's state; a cluster without a call refused; the
// window's mailbox bounded against a burst from the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpotFeed.h"
#include "kernel/SpotBoard.h"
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

spots::Spot spotOf(const std::string& call) {
    spots::Spot spot;
    spot.dx = call;
    spot.spotter = "G4FRE";
    spot.frequencyKhz = 144300;
    spot.band = spots::Band::TwoMetres;
    return spot;
}

kernel::SpotReport liveReport(std::size_t source, std::vector<spots::Spot> spots, long notRead = 0,
                              std::optional<std::string> state = std::nullopt) {
    kernel::SpotReport report;
    report.source = source;
    report.spots = std::move(spots);
    report.notRead = notRead;
    report.state = std::move(state);
    return report;
}

// 10,000 spots from the network before the key loop takes any: the mailbox
// never holds more than its bound, lets the oldest go and counts them; the
// states and the lines not read are kept; a file's spots are all kept.
TEST(SpotMailbox, ABurstFromTheNetworkKeepsTheNewestWithinTheBoundAndCountsTheRest) {
    kernel::SpotMailbox mailbox;
    mailbox.spotBound = kernel::spotsKept;
    kernel::postLiveSpotReport(mailbox, liveReport(1, {}, 0, "connecting"));
    kernel::postLiveSpotReport(mailbox, liveReport(1, {}, 0, "ok"));
    std::size_t most = 0;
    for (int k = 0; k < 10000; ++k) {
        kernel::postLiveSpotReport(mailbox, liveReport(1, {spotOf("C" + std::to_string(k))}, k % 1000 == 0 ? 1 : 0));
        most = std::max(most, mailbox.spots.size() + mailbox.posted.reports.size());
    }
    EXPECT_EQ(most, kernel::spotsKept);
    std::vector<spots::Spot> file;
    for (int k = 0; k < 600; ++k) file.push_back(spotOf("F" + std::to_string(k)));
    kernel::postSpotReport(mailbox, liveReport(0, std::move(file), 0, "ok"));

    const std::vector<kernel::SpotReport> taken = kernel::takeSpotReports(mailbox);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].source, 0u);  // the file's, whole
    EXPECT_EQ(taken[0].spots.size(), 600u);
    EXPECT_EQ(taken[1].source, 1u);  // the network source's last state
    EXPECT_EQ(taken[1].state, "ok");
    EXPECT_TRUE(taken[1].spots.empty());
    const kernel::SpotReport& burst = taken[2];
    ASSERT_EQ(burst.spots.size(), kernel::spotsKept);
    EXPECT_EQ(burst.spots.front().dx, "C9500");
    EXPECT_EQ(burst.spots.back().dx, "C9999");
    EXPECT_EQ(burst.dropped, 9500);
    EXPECT_EQ(burst.notRead, 10);
    EXPECT_FALSE(burst.state);
    EXPECT_TRUE(kernel::takeSpotReports(mailbox).empty());

    kernel::SpotBoard board;
    board.sourceNames = {"file", "cluster"};
    board.sourceStates = {"", ""};
    for (const kernel::SpotReport& report : taken) kernel::takeSpotReport(board, report);
    EXPECT_EQ(board.recent.front().dx, "C9999");
    EXPECT_EQ(kernel::spotStatus(board), "Spots 1100, 10 not read, 9500 dropped, file ok, cluster ok");
}

// Without a bound (`quorvane spots`, which writes each report as it comes)
// every report is kept as posted, in order.
TEST(SpotMailbox, WithoutABoundEveryReportIsKeptInOrder) {
    kernel::SpotMailbox mailbox;
    for (int k = 0; k < 3000; ++k) kernel::postLiveSpotReport(mailbox, liveReport(0, {spotOf("C" + std::to_string(k))}));
    kernel::postLiveSpotReport(mailbox, liveReport(0, {}, 0, "closed, retry 1s"));
    const std::vector<kernel::SpotReport> taken = kernel::takeSpotReports(mailbox);
    ASSERT_EQ(taken.size(), 3001u);
    EXPECT_EQ(taken[2999].spots.at(0).dx, "C2999");
    EXPECT_EQ(taken[3000].state, "closed, retry 1s");
}

// The window: a burst that overran the mailbox said on row 20.
TEST(SpotMailbox, RowTwentySaysHowManySpotsABurstLetGo) {
    const auto dir = testsupport::makeBundledDataDir("spot-burst");
    testsupport::RunOptions options;
    options.before = [&](kernel::Program& program) {
        kernel::SpotBoard& board = program.spots;
        board.sourceNames = {"cluster"};
        board.sourceStates = {""};
        board.mailbox = std::make_shared<kernel::SpotMailbox>();
        board.mailbox->spotBound = kernel::spotsKept;
        kernel::postLiveSpotReport(*board.mailbox, liveReport(0, {}, 0, "ok"));
        for (int k = 0; k < 10000; ++k) kernel::postLiveSpotReport(*board.mailbox, liveReport(0, {spotOf("C" + std::to_string(k))}));
    };
    const testsupport::RunResult run = testsupport::runScript("key Q\n", dir, options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.text(20, 31, 40), "Spots 500, 9500 dropped, cluster ok     ");
}

// The settings file's spot sources in a window run, each where the command
// line names none of its own; a script run takes only the command line.
TEST(SpotSources, TheSettingsFileNamesTheSourcesTheCommandLineDoesNot) {
    spaceweather::SkySettings settings;
    settings.spotFile = "conf-spots.txt";
    settings.adifFile = "conf-log.adi";
    settings.cluster = "127.0.0.1:7300";
    settings.call = "G4CNF";
    settings.pskReporter = "127.0.0.1:1883";
    app::Options options;
    app::SpotSources sources = app::spotSourcesOf(options, &settings);
    EXPECT_EQ(sources.spotFile, "conf-spots.txt");
    EXPECT_EQ(sources.adifFile, "conf-log.adi");
    EXPECT_EQ(sources.cluster, "127.0.0.1:7300");
    EXPECT_EQ(sources.call, "G4CNF");
    EXPECT_TRUE(sources.pskReporter);
    EXPECT_EQ(sources.pskBroker, "127.0.0.1:1883");
    EXPECT_EQ(app::spotSourceNames(sources), (std::vector<std::string>{"file", "adif", "cluster", "psk"}));
    EXPECT_FALSE(app::spotSourcesOf(options, nullptr).any());
    // pskreporter = on: PSK Reporter's own broker; off: none.
    settings.pskReporter = "on";
    sources = app::spotSourcesOf(options, &settings);
    EXPECT_TRUE(sources.pskReporter);
    EXPECT_EQ(sources.pskBroker, spotnet::pskReporterBroker);
    settings.pskReporter = "off";
    EXPECT_FALSE(app::spotSourcesOf(options, &settings).pskReporter);
    // The command line wins.
    settings.pskReporter = "127.0.0.1:1883";
    options.spotFile = "-";
    options.adifFile = "log.adx";
    options.cluster = "[::1]:7373";
    options.call = "G4CMD";
    options.pskBroker = "127.0.0.1:11883";
    sources = app::spotSourcesOf(options, &settings);
    EXPECT_EQ(sources.spotFile, "-");
    EXPECT_EQ(sources.adifFile, "log.adx");
    EXPECT_EQ(sources.cluster, "[::1]:7373");
    EXPECT_EQ(sources.call, "G4CMD");
    EXPECT_EQ(sources.pskBroker, "127.0.0.1:11883");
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
