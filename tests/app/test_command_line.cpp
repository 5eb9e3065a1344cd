// Bad command lines, one table: each ends the program at once with status 2,
// nothing on standard output, and one line on standard error naming what is
// wrong (followed by the usage for a line that is wrong in its form; a bad
// value gets the line alone). Nothing is written in the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// As --help and the manual page show it.
const std::string usage =
    "usage: quorvane [OPTION]... [MAP]\n"
    "       quorvane --script FILE [OPTION]... [MAP]\n";

TEST(CommandLine, BadCommandLinesEndWithStatusTwoAndOneLine) {
    struct Case {
        const char* arguments;
        const char* line;  // the line on standard error, without "quorvane: "
        bool withUsage;    // the usage follows it
    };
    const Case cases[] = {
        {"--colour red", "unknown option --colour", true},
        {"-x", "unknown option -x", true},
        {"europe australia", "only one map name can be given", true},
        {"--script", "--script needs a value", true},
        {"--exit-text", "--exit-text needs a value", true},
        {"--clock-step soon", "--clock-step needs a number of seconds", true},
        {"--clock-step -1", "--clock-step needs a number of seconds", true},
        {"--scale huge", "--scale needs sharp or integer", true},
        {"--field", "--field needs a value", true},
        {"--field foo", "--field takes exact (or wmm) or table, not \"foo\"", false},
        {"--field EXACT", "--field takes exact (or wmm) or table, not \"EXACT\"", false},
        {"--epoch x", "--epoch needs a decimal year such as 2026.5, not \"x\"", false},
        {"--epoch ''", "--epoch needs a value that is not empty", true},
        {"--epoch 1990", "--epoch 1990 lies outside the span of the field model WMM2025, 2025.0 to 2030.0", false},
        {"--field exact --epoch 2024.99",
         "--epoch 2024.99 lies outside the span of the field model WMM2025, 2025.0 to 2030.0", false},
        {"--script none.qvs --epoch 2031 europe",
         "--epoch 2031 lies outside the span of the field model WMM2025, 2025.0 to 2030.0", false},
        {"--spot-age 0", "--spot-age takes whole minutes from 1 to 1440", false},
        {"--spot-age 1441", "--spot-age takes whole minutes from 1 to 1440", false},
        {"--spot-age half", "--spot-age takes whole minutes from 1 to 1440", false},
    };
    const fs::path dir = testsupport::makeTempDir("command-line");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        testsupport::ProgramRun run;
        run.dir = dir;
        run.arguments = c.arguments;
        run.capture = testsupport::ProgramRun::Capture::Errors;
        const auto errors = testsupport::runProgram(run);
        EXPECT_EQ(errors.status, 2);
        EXPECT_EQ(errors.output, "quorvane: " + std::string(c.line) + "\n" + (c.withUsage ? usage : ""));
        run.capture = testsupport::ProgramRun::Capture::Output;
        EXPECT_EQ(testsupport::runProgram(run).output, "") << "nothing on standard output";
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

}  // namespace
