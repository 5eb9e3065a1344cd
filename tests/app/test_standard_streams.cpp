// Standard input, output and error as the shell hands them over: closed at
// start (`>&-`), or a reader of standard output that leaves early
// (`| head`). Every run has a time limit far beyond what it needs, so that
// a run that hangs fails instead of holding the test up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

constexpr int limitSeconds = 300;

// `line` run by sh in a folder holding the bundled data, the program's name
// first; what sh's standard output gets is collected.
testsupport::ProcessOutcome runLine(const fs::path& dir, const std::string& line) {
    const std::string binary = testsupport::shellQuoted(QUORVANE_BINARY);
    return testsupport::runShellCommand("cd " + testsupport::shellQuoted(dir.string()) +
                                        " && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL " +
                                        std::to_string(limitSeconds) + " " + binary + " " + line);
}

// Standard output closed at start: what would have been printed could not
// be seen, and the program says so in one line with status 3, at once (the
// computation is not run). Before, `fai` ended with 0 as if printed, and
// `au ... --format kml` waited for ever on a socket a library had opened on
// descriptor 1 at load time.
TEST(StandardStreams, ClosedStandardOutputIsAnOutputLost) {
    const fs::path dir = testsupport::makeBundledDataDir("closed-stdout");
    struct Case {
        const char* arguments;
        const char* line;  // on standard error
    };
    const Case cases[] = {
        {"fai FN31PR EM79UT", "quorvane: standard output is closed; nothing computed\n"},
        {"au FN31PR --region world --field exact --format kml", "quorvane: standard output is closed; nothing computed\n"},
        {"loci EN61 --format csv", "quorvane: standard output is closed; nothing computed\n"},
        {"--help", "quorvane: standard output is closed\n"},
        {"--version", "quorvane: standard output is closed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const testsupport::ProcessOutcome outcome = runLine(dir, std::string(c.arguments) + " 2>&1 >&-");
        EXPECT_FALSE(outcome.status == 137 || outcome.signal != 0) << "ended by the time limit or a signal";
        EXPECT_EQ(outcome.status, 3);
        EXPECT_EQ(outcome.output, c.line);
    }
    // A usage error stays one.
    const testsupport::ProcessOutcome usage = runLine(dir, "fai FN31PR 2>&1 >&-");
    EXPECT_EQ(usage.status, 2) << usage.output;
}

// Descriptors 0 to 2 closed at start are open (on /dev/null) before any
// library is loaded: a file named by them is /dev/null, never a socket that
// a library's load-time constructor opened and that took the free number.
TEST(StandardStreams, ClosedDescriptorsAreOpenOnDevNullFromTheStart) {
    const fs::path dir = testsupport::makeBundledDataDir("closed-descriptors");
    {
        std::ofstream script(dir / "f1.qvs");
        script << "key F1\ntype EN61\nenter\n";
    }
    struct Case {
        const char* name;
        const char* closing;
    };
    const Case cases[] = {
        {"/dev/stdin", "<&- 2>&1"},
        {"/dev/stdout", "2>&1 >&-"},
        {"/dev/stderr", "2>&-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closing);
        const testsupport::ProcessOutcome outcome =
            runLine(dir, std::string("--script f1.qvs --no-mouse --exit-text ") + c.name + " " + c.closing);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(outcome.output, "");
    }
    // Standard input and error closed leave the output where it belongs.
    const testsupport::ProcessOutcome open = runLine(dir, "fai FN31PR EM79UT 2>&1");
    ASSERT_EQ(open.status, 0);
    const testsupport::ProcessOutcome closed = runLine(dir, "fai FN31PR EM79UT <&- 2>&-");
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.output, open.output);
}

// A reader that leaves early (`| head`) ends the command line's output as
// it ends any program writing to a pipe: by SIGPIPE, status 141 in the
// shell, and nothing on standard error (not "could not be written").
TEST(StandardStreams, AReaderThatLeavesEarlyEndsTheOutputQuietly) {
    const fs::path dir = testsupport::makeBundledDataDir("broken-pipe");
    const std::string binary = testsupport::shellQuoted(QUORVANE_BINARY);
    // Some megabytes of CSV: far more than a pipe holds.
    const testsupport::ProcessOutcome outcome = testsupport::runShellCommand(
        "cd " + testsupport::shellQuoted(dir.string()) + " && { timeout -s KILL " + std::to_string(limitSeconds) + " " +
        binary + " au FN31PR --format csv 2>errors.txt; echo $? >status.txt; } | head -c 100");
    EXPECT_EQ(outcome.output.rfind("kind,name,", 0), 0u) << outcome.output;
    EXPECT_EQ(testsupport::readText(dir / "status.txt"), "141\n");
    EXPECT_EQ(testsupport::readText(dir / "errors.txt"), "");
}

}  // namespace
