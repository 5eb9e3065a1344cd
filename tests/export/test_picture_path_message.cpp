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

PathRun exportWithFullPaths(const std::filesystem::path& dir, const std::string& script = "key F6\n") {
    const auto parsed = platform::parseScript(script, "full-path");
    testsupport::InDirectory in(dir);
    platform::ScriptPlatform io(parsed.commands, platform::ScriptOptions{false, 0});
    io.fullPicturePaths = true;
    kernel::Program program(io, testsupport::fixedField());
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

// Saved: the row names the picture by its full path, nothing of the
// message before it left.
TEST(PicturePathMessage, SavedExportNamesTheFullPathAlone) {
    const auto dir = testsupport::makeDataDir("fullpath-ok");
    const PathRun run = exportWithFullPaths(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "F-A.PCX"));
    const std::string full = (std::filesystem::canonical(dir) / "F-A.PCX").string();
    const std::size_t length = ("Creating PCX file: " + full).size();
    std::string saved = "Saved " + full;
    saved.resize(length, ' ');
    const std::string shown = display::textRow(run.screen, 20) + display::textRow(run.screen, 21);
    EXPECT_EQ(shown.substr(0, length), saved);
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

    // Saved: the row names the picture, cut with "..." to its first 70
    // columns ("live" and "kybd" keep theirs), the rest of the message
    // blanked; the menu below is as it was.
    PathRun run = exportWithFullPaths(dir);
    EXPECT_TRUE(std::filesystem::exists(dir / "F-A.PCX"));
    const std::string saved = "Saved ..." + fullName.substr(fullName.size() - 61);
    EXPECT_EQ(display::textRow(run.screen, 20), saved + std::string(10, ' '));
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

// Ctrl+S (and E) names the captioned picture by its full path too, cut with
// "..." where the row is too short for it.
TEST(PicturePathMessage, CtrlSNamesTheCaptionedPictureByItsFullPath) {
    const auto base = testsupport::makeDataDir("fullpath-png");
    const std::filesystem::path deep = base / std::string(60, 'p') / std::string(60, 'q');
    std::filesystem::create_directories(deep);
    for (const char* file : {"map.esp", "magdipv2.dat"}) std::filesystem::copy_file(base / file, deep / file);
    for (const std::filesystem::path& dir : {base, deep}) {
        SCOPED_TRACE(dir.string());
        const PathRun run = exportWithFullPaths(dir, "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nkey Ctrl+S\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(std::filesystem::exists(dir / "FN31EM79.png"));
        const std::string fullName = (std::filesystem::canonical(dir) / "FN31EM79.png").string();
        const std::string expected =
            "Exported " + (fullName.size() <= 70 ? fullName : "..." + fullName.substr(fullName.size() - 67));
        EXPECT_EQ(display::textRow(run.screen, 20).substr(0, expected.size()), expected);
        EXPECT_LE(expected.size(), 79u);
    }
    std::filesystem::remove_all(base);
}

}  // namespace
