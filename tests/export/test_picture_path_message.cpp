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

// A path too long for its row loses its start to "...": the message stays on
// row 20, and neither it nor its blanking touches the rows below (the menu).
TEST(PicturePathMessage, ALongPathIsCutAndTheMenuStays) {
    const auto base = testsupport::makeDataDir("fullpath-long");
    const std::filesystem::path dir = base / std::string(60, 'p') / std::string(60, 'q');
    std::filesystem::create_directories(dir);
    for (const char* file : {"map.esp", "magdipv2.dat"}) std::filesystem::copy_file(base / file, dir / file);
    const std::string fullName = (std::filesystem::canonical(dir) / "F-A.PCX").string();

    // Saved: the row is blanked, the menu below is as it was.
    PathRun run = exportWithFullPaths(dir);
    EXPECT_TRUE(std::filesystem::exists(dir / "F-A.PCX"));
    EXPECT_EQ(display::textRow(run.screen, 20).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(display::textRow(run.screen, 24).substr(0, 22), " F2: FAI Path Analysis");

    // Failed: the message stays, cut with "...", ending in the file's name.
    std::filesystem::remove(dir / "F-A.PCX");
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing";
    std::filesystem::create_symlink("/dev/full", dir / "F-A.PCX");
    run = exportWithFullPaths(dir);
    const std::string row = display::textRow(run.screen, 20);
    const std::string expected = "Creating PCX file: ..." + fullName.substr(fullName.size() - 57);
    EXPECT_EQ(row.substr(0, expected.size()), expected);
    EXPECT_EQ(expected.size(), 79u);
    EXPECT_EQ(display::textRow(run.screen, 21).substr(0, 9), "DISK FULL");
    EXPECT_EQ(display::textRow(run.screen, 24).substr(0, 22), " F2: FAI Path Analysis");
    std::filesystem::remove_all(base);
}

}  // namespace
