// A DX cluster followed over telnet: a small node (tests/spots/cluster_node.py)
// started by the test on 127.0.0.1 speaks the login and sends recorded lines,
// drops the connection in the middle of a line, closes at once, never
// prompts, or floods; the program logs in with its call, reconnects after
// its back-off and misses nothing sent after it came back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "spotnet/Cluster.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Loopback.h"
#include "tests/support/Scratch.h"

namespace {

using testsupport::shellQuoted;

struct NodeRun {
    int status = -1;
    std::string output, errors, nodeLog;
};

// The node with `behaviours`, then `quorvane spots --cluster` against it
// with `arguments`. The node's port is waited for (up to 180 s); the
// program has 240 s.
NodeRun runAgainstNode(const std::string& behaviours, const std::string& arguments) {
    const auto dir = testsupport::makeTempDir("cluster");
    const std::string node = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/cluster_node.py";
    const std::string command =
        "cd " + shellQuoted(dir.string()) + " && (python3 " + shellQuoted(node) + " port node.log " + behaviours +
        " >/dev/null 2>&1 &) && i=0 && until [ -s port ] || [ $i -ge 1800 ]; do sleep 0.1; i=$((i+1)); done && "
        "env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 240 " + shellQuoted(QUORVANE_BINARY) +
        " spots --cluster 127.0.0.1:$(cat port) --call G4TST " + arguments + " > out.txt 2> err.txt; echo $?";
    const testsupport::ProcessOutcome outcome = testsupport::runShellCommand(command);
    NodeRun run;
    run.status = std::atoi(outcome.output.c_str());
    run.output = testsupport::readText(dir / "out.txt");
    run.errors = testsupport::readText(dir / "err.txt");
    // The node writes its last line when the program has left: wait for it.
    for (int k = 0; k < 600 && testsupport::readText(dir / "node.log").find("end ") == std::string::npos; ++k)
        testsupport::runShellCommand("sleep 0.1");
    run.nodeLog = testsupport::readText(dir / "node.log");
    return run;
}

// The heard calls of the text output, in order.
std::vector<std::string> callsOf(const std::string& text) {
    std::vector<std::string> calls;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string time, band, spotter, square, dx;
        words >> time >> band >> spotter >> square >> dx;
        calls.push_back(dx);
    }
    return calls;
}

TEST(Cluster, ItReconnectsAfterADropInMidLineAndMissesNothingSentAfter) {
    const NodeRun run = runAgainstNode("first,second", "--until 6");
    ASSERT_EQ(run.status, 0) << run.errors;
    // Three spots before the drop, the half line not taken, all three after.
    EXPECT_EQ(callsOf(run.output), (std::vector<std::string>{"OH8K", "SM5EPO", "OK1DFC", "EA7KW", "EA4LU", "GM4JR"}));
    EXPECT_NE(run.output.find("EA7KW        IM76    Es "), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("quorvane: cluster closed, retry 1s\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.nodeLog, "login G4TST\nend first\nlogin G4TST\nend second\n");
}

TEST(Cluster, ANodeThatClosesAtOnceOrNeverPromptsIsTriedAgainWithALongerWait) {
    const NodeRun run = runAgainstNode("close,silent,second", "--until 3 --format csv");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("quorvane: cluster closed, retry 1s\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("quorvane: cluster no login, retry 2s\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find(",EA7KW,IM76,Es,"), std::string::npos) << run.output;
    EXPECT_EQ(run.nodeLog, "end close\nend silent\nlogin G4TST\nend second\n");
}

TEST(Cluster, MegabytesWithoutANewlineAreOneLineNotReadAndTheNextLineIsTaken) {
    const NodeRun run = runAgainstNode("flood", "--until 1");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(callsOf(run.output), std::vector<std::string>{"GM4FVM"});
    // The greeting after the login and the flood.
    EXPECT_NE(run.errors.find("quorvane: 1 line not read\nquorvane: 1 line not read\n"), std::string::npos) << run.errors;
}

TEST(Cluster, AClusterWithNothingListeningIsRetried) {
    const int port = testsupport::freeLoopbackPort();
    ASSERT_GT(port, 0);
    testsupport::ProgramRun run;
    run.dir = testsupport::makeTempDir("cluster-refused");
    // It tries for ever: the time limit ends it, after the first try at least.
    run.arguments = "spots --cluster 127.0.0.1:" + std::to_string(port) + " --call G4TST";
    run.limitSeconds = 10;
    run.capture = testsupport::ProgramRun::Capture::Errors;
    const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
    EXPECT_NE(outcome.output.find("quorvane: cluster cannot connect, retry 1s\n"), std::string::npos) << outcome.output;
}

TEST(Cluster, AddressesAndLoginPrompts) {
    struct Address {
        const char* text;
        bool ok;
        const char* host;
        const char* port;
    };
    const Address addresses[] = {{"127.0.0.1:7300", true, "127.0.0.1", "7300"}, {"[::1]:7300", true, "::1", "7300"},
                                 {"dxc.example.org:41112", true, "dxc.example.org", "41112"},
                                 {"127.0.0.1", false, "", ""}, {"127.0.0.1:0", false, "", ""}, {"127.0.0.1:65536", false, "", ""},
                                 {":7300", false, "", ""}, {"::1:7300", false, "", ""}, {"host name:23", false, "", ""}};
    for (const Address& a : addresses) {
        SCOPED_TRACE(a.text);
        spotnet::ClusterAddress address;
        std::string error;
        ASSERT_EQ(spotnet::parseClusterAddress(a.text, address, error), a.ok) << error;
        if (!a.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(address.host, a.host);
        EXPECT_EQ(address.port, a.port);
    }
    EXPECT_TRUE(spotnet::isLoginPrompt("login: "));
    EXPECT_TRUE(spotnet::isLoginPrompt("Please enter your call: "));
    EXPECT_TRUE(spotnet::isLoginPrompt("Callsign:"));
    EXPECT_FALSE(spotnet::isLoginPrompt("DX de G4ABC:"));
    EXPECT_FALSE(spotnet::isLoginPrompt("Hello, this is the test node"));
    EXPECT_EQ(spotnet::backoffSeconds(0), 1);
    EXPECT_EQ(spotnet::backoffSeconds(3), 8);
    EXPECT_EQ(spotnet::backoffSeconds(40), 60);
}

}  // namespace
