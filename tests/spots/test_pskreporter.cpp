// PSK Reporter's reports over MQTT: the reader of one message (the feed's
// field names: sc, sl, rc, rl, f in Hz, md, rp, t), the topics followed,
// and the program against a real mosquitto broker started by the test on a
// free loopback port, publishing reports shaped as the feed's and messages
// that are not, of the bands and squares followed and of others.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SpotFeed.h"
#include "spots/Band.h"
#include "spotnet/Mqtt.h"
#include "spotnet/PskReport.h"
#include "tests/support/Loopback.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"
#include "tests/support/ScriptRun.h"

namespace {

using testsupport::shellQuoted;

TEST(PskReports, OneMessageIsOneSpot) {
    const std::optional<spots::Spot> spot = spotnet::readPskReport(
        R"({"sq":30142870791,"f":144360000,"md":"MSK144","rp":3,"t":1773858840,"sc":"OH8K","sl":"KP24ab","rc":"SM2CEW","rl":"KP15","sa":224,"ra":284,"b":"2m"})");
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->dx, "OH8K");
    EXPECT_EQ(spot->dxSquare, "KP24AB");
    EXPECT_EQ(spot->spotter, "SM2CEW");
    EXPECT_EQ(spot->spotterSquare, "KP15");
    EXPECT_EQ(spot->band, spots::Band::TwoMetres);
    EXPECT_DOUBLE_EQ(spot->frequencyKhz, 144360.0);
    EXPECT_EQ(spot->mode, "MSK144");
    EXPECT_EQ(spot->said, spots::Propagation::MeteorScatter);
    EXPECT_EQ(spot->comment, "3 dB");
    EXPECT_EQ(spot->date, "20260318");  // 1773858840 is 2026-03-18 18:34:00 UTC
    EXPECT_EQ(spot->minuteOfDay, 18 * 60 + 34);
}

TEST(PskReports, MessagesThatAreNotReportsAreRefused) {
    const char* const refused[] = {
        "",
        "not json {",
        "[1,2,3]",
        R"({"f":50313000,"sc":"EA7KW"})",                            // no receiver
        R"({"f":"50313000","sc":"EA7KW","rc":"G4FRE"})",             // the frequency a string
        R"({"f":14074000,"sc":"EA7KW","rc":"G4FRE"})",               // HF
        R"({"f":50313000,"sc":"EA7 KW","rc":"G4FRE"})",              // not a call
        R"({"f":-5,"sc":"EA7KW","rc":"G4FRE"})",
    };
    for (const char* message : refused) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(spotnet::readPskReport(message));
    }
    EXPECT_FALSE(spotnet::readPskReport(std::string(spotnet::maxPskMessageBytes + 1, ' ') + R"({"f":50313000,"sc":"A1A","rc":"B1B"})"));
    // Squares that are none are left out; the report is kept.
    const std::optional<spots::Spot> spot = spotnet::readPskReport(R"({"f":50313000,"sc":"EA7KW","rc":"G4FRE","sl":"ZZ99","rl":7})");
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->dxSquare, "");
    EXPECT_EQ(spot->spotterSquare, "");
}

TEST(PskReports, TheTopicsAreTheBandsAndWithASquareItsSendersAndReceivers) {
    const std::vector<std::string> bands = {"6m", "4m", "2m", "1.25m", "70cm", "23cm"};
    std::vector<std::string> everything, ofTheSquare;
    for (const std::string& band : bands) {
        everything.push_back("pskr/filter/v2/" + band + "/#");
        ofTheSquare.push_back("pskr/filter/v2/" + band + "/+/+/+/JO62/#");
        ofTheSquare.push_back("pskr/filter/v2/" + band + "/+/+/+/+/JO62/#");
    }
    EXPECT_EQ(spotnet::pskReporterTopics(), everything);
    EXPECT_EQ(spotnet::pskReporterTopics("JO62"), ofTheSquare);
    EXPECT_EQ(spotnet::pskReporterTopics("jo62qm"), ofTheSquare);  // the topics carry 4 characters
    for (const char* none : {"", "J", "ZZ99", "JO6", "JO62/#", "+"}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(spotnet::pskReporterTopics(none), everything);
    }
}

// A mosquitto broker on a free loopback port of its own, ended with the test.
struct Broker {
    std::filesystem::path dir;
    int port = 0;
    std::string skipped;  // why there is none (mosquitto not installed)
    explicit Broker(const std::string& name) {
        if (testsupport::runShellCommand("command -v mosquitto >/dev/null && command -v mosquitto_pub >/dev/null").status != 0) {
            skipped = "needs mosquitto and mosquitto_pub (Debian mosquitto, mosquitto-clients)";
            return;
        }
        dir = testsupport::makeTempDir(name);
        port = testsupport::freeLoopbackPort();
        // Every subscription logged, so that a test can wait for the program's.
        std::ofstream(dir / "broker.conf") << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
                                            << "log_dest stderr\nlog_type all\n";
        testsupport::runShellCommand("cd " + shellQuoted(dir.string()) + " && (mosquitto -c broker.conf >broker.out 2>&1 & echo $! > broker.pid)");
    }
    ~Broker() {
        if (!dir.empty()) testsupport::runShellCommand("kill $(cat " + shellQuoted((dir / "broker.pid").string()) + ") 2>/dev/null");
    }
    bool up() const {
        if (port <= 0) return false;
        for (int k = 0; k < 1800; ++k) {
            if (testsupport::acceptingOnLoopback(port)) return true;
            testsupport::runShellCommand("sleep 0.1");
        }
        return false;
    }
    std::string log() const { return testsupport::readText(dir / "broker.out"); }
    // Waits (up to 180 s) until the broker has logged `text`.
    bool logged(const std::string& text) const {
        for (int k = 0; k < 1800; ++k) {
            if (log().find(text) != std::string::npos) return true;
            testsupport::runShellCommand("sleep 0.1");
        }
        return false;
    }
    testsupport::ProcessOutcome publish(const std::string& topic, const std::string& message, bool retained = false) const {
        return testsupport::runShellCommand("mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port) + (retained ? " -r" : "") + " -t " +
                                            shellQuoted(topic) + " -m " + shellQuoted(message) + " 2>&1");
    }
};

struct Publication {
    const char* topic;
    const char* message;
};

// Retained, so that the program receives them whenever it subscribes.
const Publication publications[] = {
    {"pskr/filter/v2/2m/MSK144/OH8K/SM2CEW/KP24/KP15/224/284",
     R"({"sq":1,"f":144360000,"md":"MSK144","rp":3,"t":1773858840,"sc":"OH8K","sl":"KP24","rc":"SM2CEW","rl":"KP15","b":"2m"})"},
    {"pskr/filter/v2/6m/FT8/EA7KW/G4FRE/IM76/IO91/281/223",
     R"({"sq":2,"f":50313000,"md":"FT8","rp":-12,"t":1773858900,"sc":"EA7KW","sl":"IM76","rc":"G4FRE","rl":"IO91","b":"6m"})"},
    {"pskr/filter/v2/4m/FT8/GM4FVM/OZ1FF/IO85/JO65/279/221",
     R"({"sq":3,"f":70154000,"md":"FT8","rp":-3,"t":1773858960,"sc":"GM4FVM","sl":"IO85","rc":"OZ1FF","rl":"JO65","b":"4m"})"},
    {"pskr/filter/v2/6m/FT8/BAD1/BAD2/JO01/JO02/1/2", "this is not JSON {"},
    {"pskr/filter/v2/2m/FT8/BAD3/BAD4/JO01/JO02/1/2", R"({"sq":4,"md":"FT8"})"},
    {"pskr/filter/v2/20m/FT8/HF1/HF2/JO01/JO02/1/2",
     R"({"sq":5,"f":14074000,"md":"FT8","sc":"HF1","rc":"HF2"})"},  // a band not subscribed to
};

TEST(PskReports, TheProgramReadsABrokersReportsAndCountsTheMessagesThatAreNot) {
    const Broker broker("pskreporter");
    if (!broker.skipped.empty()) GTEST_SKIP() << broker.skipped;
    const std::filesystem::path& dir = broker.dir;
    const int port = broker.port;
    ASSERT_TRUE(broker.up()) << broker.log();
    for (const Publication& p : publications) {
        const testsupport::ProcessOutcome published = broker.publish(p.topic, p.message, true);
        ASSERT_EQ(published.status, 0) << published.output;
    }
    const std::string command = "cd " + shellQuoted(dir.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 240 " +
                                shellQuoted(QUORVANE_BINARY) + " spots --pskreporter-broker 127.0.0.1:" + std::to_string(port) +
                                " --until 3 --format csv > out.csv 2> err.txt; echo $?";
    ASSERT_EQ(testsupport::runShellCommand(command).output, "0\n") << testsupport::readText(dir / "err.txt");
    // The three reports, in whatever order the broker sent them.
    const testsupport::ProcessOutcome rows = testsupport::runShellCommand(
        "python3 -c 'import csv,sys\nfor r in csv.DictReader(open(sys.argv[1], newline=\"\")): print(\"|\".join([r[\"dx\"], r[\"dx_square\"], r[\"spotter\"], r[\"band\"], r[\"class\"], r[\"mode\"]]))' " +
        shellQuoted((dir / "out.csv").string()) + " | sort");
    EXPECT_EQ(rows.output, "EA7KW|IM76|G4FRE|6m|Es|FT8\nGM4FVM|IO85|OZ1FF|4m|-|FT8\nOH8K|KP24|SM2CEW|2m|MS|MSK144\n");
    const std::string errors = testsupport::readText(dir / "err.txt");
    EXPECT_NE(errors.find("quorvane: psk ok\n"), std::string::npos) << errors;
    // The message that is not JSON and the one without calls or frequency,
    // each counted once (the order of their arrival is the broker's).
    std::size_t notRead = 0;
    for (std::size_t at = errors.find("1 line not read"); at != std::string::npos; at = errors.find("1 line not read", at + 1)) ++notRead;
    EXPECT_LE(notRead, 2u) << errors;
}

// `quorvane spots --pskreporter --from JO62`: only the reports of the bands
// followed whose sender or receiver is in JO62 come. The messages are
// published one after the other once the program has subscribed (the
// broker's log says so), so the first three it writes are the first three
// that reached it. Each message's own fields would make it a spot of JO62
// on 2 m: only its topic keeps it out.
TEST(PskReports, OnlyTheReportsOfTheUsersSquareOnTheBandsFollowedCome) {
    const Broker broker("pskreporter-square");
    if (!broker.skipped.empty()) GTEST_SKIP() << broker.skipped;
    ASSERT_TRUE(broker.up()) << broker.log();
    const std::filesystem::path& dir = broker.dir;
    const std::string command = "cd " + shellQuoted(dir.string()) + " && (env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 240 " +
                                shellQuoted(QUORVANE_BINARY) + " spots --pskreporter-broker 127.0.0.1:" + std::to_string(broker.port) +
                                " --from jo62 --until 3 --format csv > out.csv 2> err.txt; echo $? > status) </dev/null >/dev/null 2>&1 &";
    testsupport::runShellCommand(command);
    ASSERT_TRUE(broker.logged("pskr/filter/v2/23cm/+/+/+/+/JO62/#")) << broker.log() << testsupport::readText(dir / "err.txt");
    const auto report = [](const char* call, int sequence) {
        return std::string(R"({"sq":)") + std::to_string(sequence) + R"(,"f":144174000,"md":"FT8","sc":")" + call +
               R"(","sl":"JO62","rc":"DL1ABC","rl":"JO62","b":"2m"})";
    };
    const struct {
        const char* topic;
        const char* call;
    } sent[] = {
        {"pskr/filter/v2/2m/FT8/FAR1/G4FRE/IO91/IO92/223/223", "FAR1"},     // both squares elsewhere
        {"pskr/filter/v2/20m/FT8/HF1/DL1ABC/JO62/JO62/230/230", "HF1"},     // the square, on a band not followed
        {"pskr/filter/v2/2m/FT8/SENDER/G4FRE/JO62/IO91/230/223", "SENDER"},  // the sender in the square
        {"pskr/filter/v2/2m/FT8/BOTH/DL1ABC/JO62/JO62/230/230", "BOTH"},    // both: once, though two of the topics carry it
        {"pskr/filter/v2/6m/FT8/FAR2/OZ1FF/IM76/JO65/281/221", "FAR2"},
        {"pskr/filter/v2/6m/FT8/RECEIVER/DL1ABC/IM76/JO62/281/230", "RECEIVER"},  // the receiver in the square
    };
    int sequence = 0;
    for (const auto& message : sent) {
        const testsupport::ProcessOutcome published = broker.publish(message.topic, report(message.call, ++sequence));
        ASSERT_EQ(published.status, 0) << published.output;
    }
    for (int k = 0; k < 2400 && testsupport::readText(dir / "status").empty(); ++k) testsupport::runShellCommand("sleep 0.1");
    ASSERT_EQ(testsupport::readText(dir / "status"), "0\n") << testsupport::readText(dir / "err.txt") << broker.log();
    const testsupport::ProcessOutcome calls = testsupport::runShellCommand(
        "python3 -c 'import csv,sys\nfor r in csv.DictReader(open(sys.argv[1], newline=\"\")): print(r[\"dx\"])' " +
        shellQuoted((dir / "out.csv").string()));
    EXPECT_EQ(calls.output, "SENDER\nBOTH\nRECEIVER\n") << testsupport::readText(dir / "err.txt");
}

// A session's topics changed while it runs (the window's user location set
// by F7): the reports of the old square stop, those of the new one come.
TEST(PskReports, ASessionFollowsTheSquareItIsGivenWhileItRuns) {
    const Broker broker("pskreporter-move");
    if (!broker.skipped.empty()) GTEST_SKIP() << broker.skipped;
    ASSERT_TRUE(broker.up()) << broker.log();
    std::mutex mutex;
    std::vector<std::string> heard;
    std::string nextSquare;  // set: the session is to follow this square
    std::atomic<bool> stop{false};
    spotnet::MqttEvents events;
    events.message = [&](std::string_view payload, bool) {
        const std::optional<spots::Spot> spot = spotnet::readPskReport(payload);
        const std::lock_guard<std::mutex> lock(mutex);
        heard.push_back(spot ? spot->dx : "?");
    };
    events.newTopics = [&]() -> std::optional<std::vector<std::string>> {
        const std::lock_guard<std::mutex> lock(mutex);
        if (nextSquare.empty()) return std::nullopt;
        std::vector<std::string> topics = spotnet::pskReporterTopics(nextSquare);
        nextSquare.clear();
        return topics;
    };
    spotnet::ClusterAddress address{"127.0.0.1", std::to_string(broker.port)};
    spotnet::ClusterLimits limits;
    limits.connectSeconds = 180;
    std::thread session([&] { spotnet::runMqttSession(address, spotnet::pskReporterTopics("IO91"), limits, stop, events); });
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join() {
            stop = true;
            thread.join();
        }
    } join{stop, session};
    const auto report = [](const char* call) {
        return std::string(R"({"f":50313000,"md":"FT8","sc":")") + call + R"(","rc":"G4FRE"})";
    };
    const auto heardNow = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return heard;
    };
    const auto waitFor = [&](std::size_t count) {
        for (int k = 0; k < 1800 && heardNow().size() < count; ++k) testsupport::runShellCommand("sleep 0.1");
        return heardNow().size() >= count;
    };
    ASSERT_TRUE(broker.logged("pskr/filter/v2/23cm/+/+/+/+/IO91/#")) << broker.log();
    ASSERT_EQ(broker.publish("pskr/filter/v2/6m/FT8/OLD1/G4FRE/IM76/IO91/1/1", report("OLD1")).status, 0);
    ASSERT_TRUE(waitFor(1));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        nextSquare = "JO62";
    }
    ASSERT_TRUE(broker.logged("pskr/filter/v2/23cm/+/+/+/+/JO62/#")) << broker.log();
    // The old topics were left before the new were taken, on the same
    // connection: the broker has done both.
    ASSERT_EQ(broker.publish("pskr/filter/v2/6m/FT8/OLD2/G4FRE/IM76/IO91/1/1", report("OLD2")).status, 0);
    ASSERT_EQ(broker.publish("pskr/filter/v2/6m/FT8/NEW1/G4FRE/IM76/JO62/1/1", report("NEW1")).status, 0);
    ASSERT_TRUE(waitFor(2)) << broker.log();
    EXPECT_EQ(heardNow(), (std::vector<std::string>{"OLD1", "NEW1"}));
}

// A run with a screen: the user's location set by F7 is the square whose
// reports the broker is asked for (the key loop tells the source).
TEST(PskReports, TheProgramAsksForTheReportsOfTheLocationOfF7) {
    const Broker broker("pskreporter-f7");
    if (!broker.skipped.empty()) GTEST_SKIP() << broker.skipped;
    ASSERT_TRUE(broker.up()) << broker.log();
    app::SpotSources sources;
    sources.pskReporter = true;
    sources.pskBroker = "127.0.0.1:" + std::to_string(broker.port);
    sources.limits.connectSeconds = 180;
    std::unique_ptr<app::SpotFeed> feed;
    std::vector<std::string> heard;
    testsupport::RunOptions options;
    options.mouse = false;
    options.before = [&](kernel::Program& program) { feed = app::startSpots(program, sources, true); };
    options.after = [&](kernel::Program& program) {
        ASSERT_TRUE(broker.logged("pskr/filter/v2/23cm/+/+/+/+/JO62/#")) << broker.log();
        ASSERT_EQ(broker.publish("pskr/filter/v2/6m/FT8/FAR/G4FRE/IM76/IO91/1/1", R"({"f":50313000,"sc":"FAR","rc":"G4FRE"})").status, 0);
        ASSERT_EQ(broker.publish("pskr/filter/v2/6m/FT8/NEAR/G4FRE/JO62/IO91/1/1", R"({"f":50313000,"sc":"NEAR","rc":"G4FRE"})").status, 0);
        for (int k = 0; k < 1800 && heard.empty(); ++k) {
            for (const kernel::SpotReport& report : kernel::takeSpotReports(*program.spots.mailbox))
                for (const spots::Spot& spot : report.spots) heard.push_back(spot.dx);
            if (heard.empty()) testsupport::runShellCommand("sleep 0.1");
        }
    };
    const auto dir = testsupport::makeBundledDataDir("pskreporter-f7-run");
    const testsupport::RunResult run = testsupport::runScript("key F7\ntype jo62\nenter\nkey Q\n", dir, options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"NEAR"});
}

TEST(PskReports, ABrokerThatIsNotThereIsRetried) {
    const int port = testsupport::freeLoopbackPort();
    ASSERT_GT(port, 0);
    testsupport::ProgramRun run;
    run.dir = testsupport::makeTempDir("pskreporter-refused");
    run.arguments = "spots --pskreporter-broker 127.0.0.1:" + std::to_string(port);
    run.limitSeconds = 10;
    run.capture = testsupport::ProgramRun::Capture::Errors;
    const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
    EXPECT_NE(outcome.output.find("quorvane: psk cannot connect, retry 1s\n"), std::string::npos) << outcome.output;
}

}  // namespace
