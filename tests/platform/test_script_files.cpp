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

TEST(ScriptFile, OddFilesAndLinesAreRefusedWithOneLine) {
    const fs::path dir = testsupport::makeTempDir("scriptfiles");
    fs::create_directories(dir / "folder.qvs");
    ASSERT_EQ(::mkfifo((dir / "fifo.qvs").c_str(), 0600), 0);
    { std::ofstream(dir / "huge.qvs") << "key F8\n"; }
    fs::resize_file(dir / "huge.qvs", 50u << 20);  // sparse: 50 MB of nothing after one line
    std::ofstream(dir / "long.qvs") << "key F8\ntype " << std::string(5000, 'x') << "\n";
    std::ofstream(dir / "escape.qvs") << "key \x1b[31mred\n";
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
        EXPECT_EQ(outcome.output, "quorvane: " + c.message + "\n");
    }
    fs::remove_all(dir);
}

TEST(ScriptFile, AnEscapedFileName) {
    const auto parsed = platform::parseScript("jump\n", "a\nb.qvs");
    EXPECT_EQ(parsed.error, "a\\x0Ab.qvs:1: unknown command \"jump\"");
}

}  // namespace
