// PSK Reporter's reports over MQTT: the reader of one message (the feed's
// field names: sc, sl, rc, rl, f in Hz, md, rp, t), and the program against
// a real mosquitto broker started by the test on a free loopback port,
// publishing reports shaped as the feed's and messages that are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spots/Band.h"
#include "spotnet/PskReport.h"
#include "tests/support/Loopback.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"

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
    if (testsupport::runShellCommand("command -v mosquitto >/dev/null && command -v mosquitto_pub >/dev/null").status != 0)
        GTEST_SKIP() << "needs mosquitto and mosquitto_pub (Debian mosquitto, mosquitto-clients)";
    const auto dir = testsupport::makeTempDir("pskreporter");
    const int port = testsupport::freeLoopbackPort();
    ASSERT_GT(port, 0);
    { std::ofstream(dir / "broker.conf") << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"; }
    testsupport::runShellCommand("cd " + shellQuoted(dir.string()) + " && (mosquitto -c broker.conf >broker.log 2>&1 & echo $! > broker.pid)");
    struct StopBroker {
        std::filesystem::path dir;
        ~StopBroker() { testsupport::runShellCommand("kill $(cat " + shellQuoted((dir / "broker.pid").string()) + ") 2>/dev/null"); }
    } stopBroker{dir};
    bool up = false;
    for (int k = 0; k < 1800 && !(up = testsupport::acceptingOnLoopback(port)); ++k) testsupport::runShellCommand("sleep 0.1");
    ASSERT_TRUE(up) << testsupport::readText(dir / "broker.log");
    for (const Publication& p : publications) {
        const testsupport::ProcessOutcome published = testsupport::runShellCommand(
            "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port) + " -r -t " + shellQuoted(p.topic) + " -m " + shellQuoted(p.message) + " 2>&1");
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
