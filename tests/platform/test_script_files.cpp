// What --script accepts: a readable regular file of sane size with lines of
// sane length. Anything else is one line naming the file (and line) and
// status 2; names and arguments echoed are shortened, control bytes escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/headless/ScriptPlatform.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::shellQuoted;

// Every case runs the real program in the temporary folder and must end with status 2 and exactly
// one output line, so a hang, a second message or a partial run each fail it.
TEST(ScriptFile, OddFilesAndLinesAreRefusedWithOneLine) {
    const fs::path dir = testsupport::makeTempDir("scriptfiles");
    fs::create_directories(dir / "folder.qvs");
    // A FIFO has no writer here, so a run that opened it for reading would wait; the timedOut
    // check catches that instead of the test hanging.
    ASSERT_EQ(::mkfifo((dir / "fifo.qvs").c_str(), 0600), 0);
    { std::ofstream(dir / "huge.qvs") << "key F8\n"; }
    // 50u << 20 is 52,428,800 bytes, well over the 4,194,304-byte limit, so this is refused for
    // its size even though its only content is one good line.
    fs::resize_file(dir / "huge.qvs", 50u << 20);  // sparse: 50 MB of nothing after one line
    std::ofstream(dir / "long.qvs") << "key F8\ntype " << std::string(5000, 'x') << "\n";
    // The ESC byte must come back as the four characters \x1B, in upper-case hex, inside the
    // quoted key name.
    std::ofstream(dir / "escape.qvs") << "key \x1b[31mred\n";
    // A 300-byte unknown command is echoed as its first 40 bytes followed by "...".
    std::ofstream(dir / "verbose.qvs") << std::string(300, 'v') << "\n";

    struct Case {
        std::string script;
        std::string message;  // the whole output, one line
    };
    const std::string at = dir.string() + "/";
    const Case cases[] = {
        {at + "folder.qvs", at + "folder.qvs: not a regular file"},
        {at + "fifo.qvs", at + "fifo.qvs: not a regular file"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {at + "huge.qvs", at + "huge.qvs: larger than 4194304 bytes"},
        {at + "missing.qvs", at + "missing.qvs: cannot be read (No such file or directory)"},
        {at + "long.qvs", at + "long.qvs:2: line longer than 4096 bytes"},
        {at + "escape.qvs", at + "escape.qvs:1: unknown key \"\\x1B[31mred\""},
        {at + "verbose.qvs", at + "verbose.qvs:1: unknown command \"" + std::string(40, 'v') + "...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto outcome = testsupport::runProgramIn(dir, "--script " + shellQuoted(c.script), 60);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.status, 2);
        // Comparing the whole output, not just its start, proves that nothing else was printed.
        EXPECT_EQ(outcome.output, "quorvane: " + c.message + "\n");
    }
    fs::remove_all(dir);
}

TEST(ScriptFile, AnEscapedFileName) {
    // parseScript takes the script text and the file name apart, so a name holding a newline can
    // be tested without creating such a file.
    const auto parsed = platform::parseScript("jump\n", "a\nb.qvs");
    EXPECT_EQ(parsed.error, "a\\x0Ab.qvs:1: unknown command \"jump\"");
}

// A line is counted without the CR of a CRLF ending: 4,096 bytes and CRLF
// are taken, 4,097 are not.
TEST(ScriptFile, ALineOfTheLongestLengthEndingInCrLf) {
    // "# " plus 4,094 bytes is a comment line of exactly 4,096 bytes, the largest one accepted.
    const std::string longest = "# " + std::string(4094, 'c');
    EXPECT_EQ(platform::parseScript(longest + "\r\nkey F8\r\n", "crlf.qvs").error, "");
    EXPECT_EQ(platform::parseScript(longest + "c\r\n", "crlf.qvs").error, "crlf.qvs:1: line longer than 4096 bytes");

    const fs::path dir = fs::temp_directory_path() / ("quorvane-crlf-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The run needs the bundled map and data files beside the script, so they are linked into the
    // folder.
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::create_symlink(fs::path(QUORVANE_DATA_DIR) / file, dir / file);
    std::ofstream(dir / "crlf.qvs", std::ios::binary) << longest << "\r\nkey F8\r\n";
    const auto outcome = testsupport::runProgramIn(dir, "--script crlf.qvs --exit-text last.txt", 60);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // Finding this text in the saved final screen shows the run went past the 4,096-byte line and
    // executed the rest of the script.
    EXPECT_NE(testsupport::readText(dir / "last.txt").find("Scattering height: 120 km"), std::string::npos);
    fs::remove_all(dir);
}

// Options whose value is empty, and values echoed in messages: a usage
// error with status 2, the user's text shortened and its control bytes shown.
TEST(CommandLine, EmptyValuesAndEchoedValues) {
    const fs::path dir = fs::temp_directory_path() / ("quorvane-options-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "s.qvs") << "key F8\n";
    struct Case {
        std::string arguments;
        int status;
        std::string firstLine;
    };
    // Echoes are cut to 60 raw bytes before escaping. Here that is 2 + 4 (ESC[2J) + 2 = 8 bytes,
    // then 52 sevens, then "...".
    const std::string controlEpoch = "20\x1b[2J26" + std::string(5000, '7');
    const Case cases[] = {
        {"--script ''", 2, "quorvane: --script needs a value that is not empty"},
        {"--script s.qvs --exit-text ''", 2, "quorvane: --exit-text needs a value that is not empty"},
        {"--script s.qvs --exit-screenshot ''", 2, "quorvane: --exit-screenshot needs a value that is not empty"},
        {"--epoch " + shellQuoted(controlEpoch), 2,
         "quorvane: --epoch needs a decimal year such as 2026.5, not \"20\\x1B[2J26" + std::string(52, '7') + "...\""},
        {"--epoch ' 2026'", 2, "quorvane: --epoch needs a decimal year such as 2026.5, not \" 2026\""},
        {"--epoch " + std::string(300, '9'), 2,
         "quorvane: --epoch " + std::string(60, '9') + "... lies outside the span of the field model WMM2025, 2025.0 to 2030.0"},
    };
    for (const Case& c : cases) {
        // Some arguments are over 5,000 bytes, so the trace keeps only their first 80.
        SCOPED_TRACE(c.arguments.substr(0, 80));
        const auto outcome = testsupport::runProgramIn(dir, c.arguments, 60);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_EQ(outcome.output.substr(0, outcome.output.find('\n')), c.firstLine);
    }
    // Only s.qvs may remain, which shows that no refused run wrote an exit text or a screenshot.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing written";
    fs::remove_all(dir);
}

// The window's "cannot open display" message names DISPLAY shortened and
// with its control bytes shown (the demo then runs headless).
TEST(CommandLine, TheDisplayNameIsEchoedSafely) {
    const fs::path bundled = QUORVANE_DATA_DIR;
    if (!fs::exists(bundled / "demo.qvs")) GTEST_SKIP() << "no bundled demo";
    const fs::path dir = fs::temp_directory_path() / ("quorvane-display-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"map.esp", "magdipv2.dat", "demo.qvs"}) fs::create_symlink(bundled / file, dir / file);
    const std::string display = "\x1b]0;title\x07:" + std::string(5000, '9');
    const auto outcome = testsupport::runProgramIn(
        dir, "", 120, "unset WAYLAND_DISPLAY SDL_VIDEODRIVER; export DISPLAY=" + shellQuoted(display));
    const std::string firstLine = outcome.output.substr(0, outcome.output.find('\n'));
    EXPECT_EQ(firstLine.find('\x1b'), std::string::npos) << firstLine;
    EXPECT_EQ(firstLine.find('\x07'), std::string::npos) << firstLine;
    // The first line stays under 400 bytes even though DISPLAY alone is over 5,000.
    EXPECT_LT(firstLine.size(), 400u) << firstLine;
    // A display may really open on the host, so the echoed name is checked only when the message
    // appears.
    if (firstLine.find("cannot open display") != std::string::npos) {
        EXPECT_NE(firstLine.find("cannot open display \\x1B]0;title\\x07:999"), std::string::npos) << firstLine;
    }
    fs::remove_all(dir);
}

}  // namespace
