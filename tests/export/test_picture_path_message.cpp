// The export message with the full path, as the desktop launcher asks for it
// (Platform::fullPicturePaths); without it the message names the file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/ScriptRun.h"

namespace {

struct PathRun {
    int status = -1;
    display::Screen screen;
};

PathRun exportWithFullPaths(const std::filesystem::path& dir) {
    const auto parsed = platform::parseScript("key F6\n", "full-path");
    testsupport::InDirectory in(dir);
    platform::ScriptPlatform io(parsed.commands, platform::ScriptOptions{false, 0});
    io.fullPicturePaths = true;
    kernel::Program program(io);
    PathRun run;
    run.status = app::runProgram(program);
    run.screen = io.screen;
    return run;
}

TEST(PicturePathMessage, FailedExportLeavesTheFullPathOnTheScreen) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing: no disk can be made full";
    const auto dir = testsupport::makeDataDir("fullpath-fail");
    std::filesystem::create_symlink("/dev/full", dir / "F-A.PCX");
    const PathRun run = exportWithFullPaths(dir);
    EXPECT_EQ(run.status, 0);
    const std::string message = "Creating PCX file: " + (std::filesystem::canonical(dir) / "F-A.PCX").string();
    const std::string shown = display::textRow(run.screen, 20) + display::textRow(run.screen, 21);
    EXPECT_EQ(shown.substr(0, message.size()), message);
    std::filesystem::remove_all(dir);
}

TEST(PicturePathMessage, SavedExportErasesTheWholeMessage) {
    const auto dir = testsupport::makeDataDir("fullpath-ok");
    const PathRun run = exportWithFullPaths(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "F-A.PCX"));
    const std::size_t length = ("Creating PCX file: " + (std::filesystem::canonical(dir) / "F-A.PCX").string()).size();
    const std::string shown = display::textRow(run.screen, 20) + display::textRow(run.screen, 21);
    EXPECT_EQ(shown.substr(0, length), std::string(length, ' '));
    std::filesystem::remove_all(dir);
}

}  // namespace
