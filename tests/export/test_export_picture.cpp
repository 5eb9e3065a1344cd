// F6 through whole runs of the program: the file it leaves, read back by our
// own decoder and by ImageMagick, and the three ways a failed export returns
// to the key loop.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "../support/ScriptRun.h"
#include "PcxDecode.h"
#include "formats/Pcx.h"
#include "kernel/ErrorHandler.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

constexpr int mapTop = 14;
constexpr int mapBottom = 262;

// A map in colours 0 to 14 with runs of many lengths, so that every plane and
// every kind of run shows up in the picture; colour 15 is left to the markers.
std::vector<std::uint8_t> colourfulMapFile() {
    return testsupport::mapFileBytes(70, 10, -130, -60, [](int x, int y) { return ((x / 5) + (y / 3)) % 15; });
}

// The program on a platform whose input is a list of steps: each wait for
// input takes the next step, which may queue keys or act on the world (the
// files) between two keys. The run ends when the steps are used up.
class StepPlatform final : public platform::Platform {
public:
    explicit StepPlatform(bool mouse) : mousePresent(mouse) {}

    std::deque<std::function<void()>> steps;
    bool mousePresent;
    bool pointerVisible = false;
    int beeps = 0;

    void pump() override {}
    bool waitForInput() override {
        if (steps.empty()) return false;
        const auto step = std::move(steps.front());
        steps.pop_front();
        step();
        return true;
    }
    bool mouseReset() override {
        pointerVisible = false;
        return mousePresent;
    }
    void mouseShow() override { pointerVisible = mousePresent; }
    void mouseHide() override { pointerVisible = false; }
    platform::MouseState mouseState() override {
        platform::MouseState state;
        state.x = 320;
        state.y = 150;
        return state;
    }
    void mouseSetRange(int, int, int, int) override {}
    void beep() override { ++beeps; }
    float secondsSinceMidnight() override { return 43200.0f; }
};

// What a run looked like at one moment.
struct Snapshot {
    std::unique_ptr<display::Screen> screen;
    bool pointerVisible = false;
    int beeps = 0;
    kernel::ProgramState state;

    std::string text(int row, int col, int length) const {
        return display::textRow(*screen, row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length));
    }
};

class StepRun {
public:
    explicit StepRun(bool mouse = true) : io(mouse), program(io) {}

    StepRun& key(const std::string& text) {
        io.steps.push_back([this, text] { io.input.keys.push_back(text); });
        return *this;
    }
    StepRun& type(const std::string& text) {
        io.steps.push_back([this, text] {
            for (char ch : text) io.input.keys.push_back(std::string(1, ch));
        });
        return *this;
    }
    StepRun& functionKey(int number) {
        io.steps.push_back([this, number] { io.input.functionKeys.push_back(number); });
        return *this;
    }
    StepRun& then(std::function<void()> action) {
        io.steps.push_back(std::move(action));
        return *this;
    }
    // Keeps the screen and the state as they are when the program next waits.
    StepRun& snapshot(Snapshot& into) {
        io.steps.push_back([this, &into] {
            into.screen = std::make_unique<display::Screen>(io.screen);
            into.pointerVisible = io.pointerVisible;
            into.beeps = io.beeps;
            into.state = program.state;
        });
        return *this;
    }
    int run(const std::filesystem::path& dir) {
        testsupport::InDirectory in(dir);
        return app::runProgram(program);
    }

    StepPlatform io;
    kernel::Program program;
};

std::set<int> cellColours(const display::Screen& screen, int row, int col) {
    std::set<int> colours;
    for (int y = 14 * (row - 1); y < 14 * row; ++y)
        for (int x = 8 * (col - 1); x < 8 * col; ++x) colours.insert(screen.pixel(x, y));
    return colours;
}

// The file holds exactly the screen's map area, by both readers.
void expectPictureOfScreen(const std::filesystem::path& file, const display::Screen& screen) {
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    const std::vector<std::uint8_t> bytes = pcxtest::readBytes(file);
    const auto header = formats::pcxHeader(0, mapTop, 639, mapBottom);
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin())) << "the header of the map area";
    const pcxtest::DecodedPcx pcx = pcxtest::decodePcx(bytes);
    ASSERT_EQ(pcx.error, "");
    EXPECT_EQ(pcx.width, 640);
    EXPECT_EQ(pcx.height, 249);
    EXPECT_EQ(pcxtest::compareWithScreen(pcx, screen, 0, mapTop), "");

    if (!pcxtest::convertAvailable()) {
        std::cout << "[  NOTE    ] ImageMagick's convert is not installed: the independent reading of " << file
                  << " was skipped\n";
        return;
    }
    const pcxtest::RgbPicture picture = pcxtest::convertToRgb(file, file.parent_path() / "convert-check.ppm");
    ASSERT_EQ(picture.error, "");
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 249);
    EXPECT_EQ(pcxtest::compareRgbWithScreen(picture, screen, 0, mapTop), "");
    std::filesystem::remove(file.parent_path() / "convert-check.ppm");
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

int countColour(const display::Screen& screen, int colour) {
    int count = 0;
    for (int y = mapTop; y <= mapBottom; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x) count += screen.pixel(x, y) == colour;
    return count;
}

class ExportRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeDataDir("export");
        testsupport::writeFile(dir / "map.esp", colourfulMapFile());
    }
    void TearDown() override {
        std::error_code ignored;
        if (std::filesystem::exists(dir, ignored))
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                         ignored);
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(ExportRun, F6AtTheMenuSavesTheMapAreaAndTheRunGoesOn) {
    struct Case {
        bool mouse;
        const char* script;
    };
    // A white marker from F7 first, so that the picture holds a drawing as well as the map.
    const Case cases[] = {
        {true, "key k\nkey F7\ntype FN31PR\nenter\nkey F6\nkey k\n"},
        {false, "key F7\ntype FN31PR\nenter\nkey F6\nkey k\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouse ? "with a mouse" : "without a mouse");
        std::filesystem::remove(dir / "F-A.PCX");
        testsupport::RunOptions options;
        options.mouse = c.mouse;
        const RunResult run = runScript(c.script, dir, options);
        ASSERT_EQ(run.status, 0);
        ASSERT_GT(countColour(run.screen, 15), 0) << "the marker is in the map area";
        expectPictureOfScreen(dir / "F-A.PCX", run.screen);
        EXPECT_EQ(run.text(20, 1, 70), padded("Saved F-A.PCX", 70)) << "the name stays";
        EXPECT_EQ(run.pointerVisible, c.mouse) << "the pointer is shown after F6 whenever there is a mouse";
        EXPECT_EQ(run.state.pointerShown, c.mouse);
        // The key after F6 was taken by the key loop: keyboard mode switched off again.
        EXPECT_FALSE(run.state.keyboardEntry);
        // The map view is set again.
        EXPECT_EQ(run.screen.viewport.x1, 20);
        EXPECT_EQ(run.screen.viewport.y1, mapTop);
        EXPECT_EQ(run.screen.viewport.x2, 619);
        EXPECT_EQ(run.screen.viewport.y2, mapBottom);
        EXPECT_TRUE(run.screen.world.set);
        // Nothing else in the folder.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
        EXPECT_EQ(files, 3) << "map.esp, magdipv2.dat and F-A.PCX";
    }
}

// An analysis's line on row 20 is longer than F6's message: it is cleared
// with it, and the name of the picture stays there afterwards ("kybd" too).
TEST_F(ExportRun, AfterAnAnalysisTheRowSaysOnlyThePictureSaved) {
    for (const char* file : {"map.esp", "magdipv2.dat"})
        std::filesystem::copy_file(testsupport::bundledDataDir() / file, dir / file,
                                   std::filesystem::copy_options::overwrite_existing);
    struct Case {
        const char* what;
        const char* script;
        const char* saved;
    };
    const Case cases[] = {
        {"F4", "key F4\ntype 5\nenter\ntype FN31PR\nenter\nkey F6\n", "Saved FN31PRau.PCX"},
        {"F3", "key F3\ntype FN31PR\nenter\nkey F6\n", "Saved FN31PRau.PCX"},
        {"F1", "key F1\ntype EN61\nenter\nkey F6\n", "Saved F-A.PCX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"FN31PRau.PCX", "F-A.PCX"}) std::filesystem::remove(dir / name);
        testsupport::RunOptions options;
        options.mouse = false;
        const RunResult run = runScript(c.script, dir, options);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.text(20, 1, 70), padded(c.saved, 70));
        EXPECT_EQ(run.text(20, 76, 4), "kybd");
    }
}

TEST_F(ExportRun, ASecondExportReplacesTheFirst) {
    testsupport::writeFile(dir / "F-A.PCX", std::vector<std::uint8_t>(200000, 0xC7));  // longer than any picture
    Snapshot first, second;
    std::vector<std::uint8_t> firstFile;
    StepRun run;
    run.functionKey(6).snapshot(first).then([&] { firstFile = pcxtest::readBytes(dir / "F-A.PCX"); });
    run.key("k").functionKey(7).type("FN31PR").key("\r").functionKey(6).snapshot(second);
    ASSERT_EQ(run.run(dir), 0);
    ASSERT_TRUE(first.screen && second.screen);

    const pcxtest::DecodedPcx before = pcxtest::decodePcx(firstFile);
    ASSERT_EQ(before.error, "") << "the old, longer file was cut to the new picture";
    EXPECT_EQ(pcxtest::compareWithScreen(before, *first.screen, 0, mapTop), "");
    EXPECT_EQ(countColour(*first.screen, 15), 0);

    expectPictureOfScreen(dir / "F-A.PCX", *second.screen);
    EXPECT_GT(countColour(*second.screen, 15), 0) << "the second picture holds the marker";
    EXPECT_EQ(first.text(20, 1, 17), "Replaced F-A.PCX ") << "never replaced unsaid";
    EXPECT_EQ(second.text(20, 1, 17), "Replaced F-A.PCX ");
    EXPECT_NE(pcxtest::readBytes(dir / "F-A.PCX"), firstFile);
}

TEST_F(ExportRun, AnExportDuringAMouseWaitLetsTheAnalysisGoOn) {
    // F7 waits for a click; F6 comes in the middle of that wait.
    const RunResult waiting = runScript("key F7\nkey F6\n", dir);
    ASSERT_EQ(waiting.status, 0);
    expectPictureOfScreen(dir / "F-A.PCX", waiting.screen);
    EXPECT_TRUE(waiting.pointerVisible) << "the pointer is shown again for the wait";
    EXPECT_TRUE(waiting.state.analysisRunning) << "F7 was still waiting when the run ended";

    std::filesystem::remove(dir / "F-A.PCX");
    const RunResult clicked = runScript("key F7\nkey F6\nclick 300 100\n", dir);
    ASSERT_EQ(clicked.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "F-A.PCX"));
    EXPECT_NE(clicked.state.userLocation.latitude, 0.0f) << "the click after the export was taken by F7";
    EXPECT_GT(countColour(clicked.screen, 15), 0) << "and marked";
}

TEST_F(ExportRun, DiskFullReturnsToTheKeyLoopAndTheNextExportWorks) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing: no disk can be made full";
    std::filesystem::create_symlink("/dev/full", dir / "F-A.PCX");
    Snapshot failed, saved, drawnAfter;
    StepRun run;
    // F6 in the middle of F7's wait for a click, with the pointer shown.
    run.functionKey(7).functionKey(6).snapshot(failed);
    run.then([&] { std::filesystem::remove(dir / "F-A.PCX"); }).functionKey(6).snapshot(saved);
    // An analysis started next draws in the right place.
    run.key("k").functionKey(7).type("FN31PR").key("\r").snapshot(drawnAfter);
    ASSERT_EQ(run.run(dir), 0);
    ASSERT_TRUE(failed.screen && saved.screen && drawnAfter.screen);

    EXPECT_EQ(failed.text(21, 1, 10), "DISK FULL ");
    EXPECT_TRUE(cellColours(*failed.screen, 21, 1).count(4)) << "in red";
    EXPECT_EQ(failed.text(20, 1, 26), "Creating PCX file: F-A.PCX") << "the export message stays";
    EXPECT_EQ(failed.beeps, 1);
    EXPECT_FALSE(failed.pointerVisible) << "after DISK FULL the pointer stays hidden";
    EXPECT_FALSE(failed.state.pointerShown);
    EXPECT_FALSE(failed.state.analysisRunning) << "F7 was abandoned";

    expectPictureOfScreen(dir / "F-A.PCX", *saved.screen);
    EXPECT_TRUE(saved.pointerVisible);
    EXPECT_EQ(saved.text(20, 1, 32), padded("Saved F-A.PCX", 32));

    // The same white marker as in a run that never failed. (The abandoned
    // pick left its position as the user location, which F7 greys first.)
    Snapshot clean;
    StepRun reference;
    reference.key("k").functionKey(7).type("FN31PR").key("\r").snapshot(clean);
    ASSERT_EQ(reference.run(dir), 0);
    ASSERT_GT(countColour(*clean.screen, 15), 0);
    for (int y = mapTop; y <= mapBottom; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x)
            ASSERT_EQ(drawnAfter.screen->pixel(x, y) == 15, clean.screen->pixel(x, y) == 15) << x << "," << y;
}

namespace {

// Makes F-A.PCX impossible to create or write for lack of permission, or
// says why it cannot on this machine.
struct PermissionSetup {
    const char* name;
    std::function<std::string(const std::filesystem::path&)> refuse;  // empty text: refused
};

std::string refuseByReadOnlyFolder(const std::filesystem::path& dir) {
    std::filesystem::permissions(dir, std::filesystem::perms(0555));
    // Whoever may write anyway (root) is not stopped by the folder's mode.
    const auto probe = dir / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return {};
    ::close(fd);
    std::filesystem::remove(probe);
    return "this user may write into a read-only folder (root?)";
}

// A kernel setting that no one may write, root included, reached through a
// link of the picture's name.
std::string refuseByReadOnlyTarget(const std::filesystem::path& dir) {
    const char* target = "/proc/sys/kernel/ostype";
    const int fd = ::open(target, O_WRONLY);
    if (fd >= 0) {
        ::close(fd);
        return std::string(target) + " can be opened for writing here";
    }
    if (errno != EACCES && errno != EROFS && errno != EPERM) return std::string(target) + " is not refused for permission";
    std::filesystem::create_symlink(target, dir / "F-A.PCX");
    return {};
}

}  // namespace

TEST_F(ExportRun, PermissionDeniedShowsThePointerAndTheKeyLoopGoesOn) {
    const PermissionSetup setups[] = {
        {"a read-only folder", refuseByReadOnlyFolder},
        {"a link to a read-only file", refuseByReadOnlyTarget},
    };
    int tried = 0;
    for (const PermissionSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        TearDown();
        SetUp();
        const std::string why = setup.refuse(dir);
        if (!why.empty()) {
            std::cout << "[  NOTE    ] not run: the case of " << setup.name << ": " << why << "\n";
            continue;
        }
        ++tried;
        Snapshot failed, after;
        StepRun run;
        run.functionKey(7).functionKey(6).snapshot(failed).key("k").snapshot(after);
        ASSERT_EQ(run.run(dir), 0);
        ASSERT_TRUE(failed.screen && after.screen);
        EXPECT_EQ(failed.text(21, 1, 41), "Permission Denied (Disk write-protected) ");
        EXPECT_TRUE(cellColours(*failed.screen, 21, 1).count(4)) << "in red";
        EXPECT_EQ(failed.text(20, 1, 26), "Creating PCX file: F-A.PCX");
        EXPECT_EQ(failed.beeps, 1);
        EXPECT_TRUE(failed.pointerVisible) << "the pointer is shown with a mouse";
        EXPECT_TRUE(failed.state.pointerShown);
        EXPECT_FALSE(failed.state.analysisRunning);
        // A key works at the key loop.
        EXPECT_TRUE(after.state.keyboardEntry);
        EXPECT_EQ(after.text(20, 76, 4), "kybd");
    }
    if (tried == 0) GTEST_SKIP() << "no way to refuse a write for lack of permission on this machine";
}

TEST_F(ExportRun, AMissingFolderIsADriveNotReady) {
    Snapshot failed, after;
    StepRun run;
    // The current folder disappears under the running program.
    run.then([&] { std::filesystem::remove_all(dir); }).functionKey(6).snapshot(failed).key("k").snapshot(after);
    ASSERT_EQ(run.run(dir), 0);
    ASSERT_TRUE(failed.screen && after.screen);
    EXPECT_EQ(failed.text(21, 1, 15), "Disk not ready ");
    EXPECT_TRUE(cellColours(*failed.screen, 21, 1).count(4));
    EXPECT_EQ(failed.text(20, 1, 26), "Creating PCX file: F-A.PCX");
    EXPECT_TRUE(failed.pointerVisible) << "the pointer is shown with a mouse";
    EXPECT_EQ(after.text(20, 76, 4), "kybd") << "a key works at the key loop";
}

TEST_F(ExportRun, OtherFailuresAreReportedByNumberAndTheExportEnds) {
    // A name too long for the file system: neither full, nor protected, nor missing.
    const std::string longName(300, 'L');
    const std::string expected = "Undefined Error:  " + std::to_string(base::errorNumberFromErrno(ENAMETOOLONG)) + " ";
    Snapshot failed, after;
    StepRun run;
    run.then([&] { run.program.state.pictureBaseName = longName; }).functionKey(6).snapshot(failed);
    run.key("k").snapshot(after);
    ASSERT_EQ(run.run(dir), 0);
    ASSERT_TRUE(failed.screen && after.screen);
    EXPECT_EQ(failed.text(21, 1, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(failed.beeps, 0);
    // The export went on after the failed writing: view set, pointer shown, message erased.
    EXPECT_EQ(failed.text(20, 1, 32), std::string(32, ' '));
    EXPECT_TRUE(failed.pointerVisible);
    EXPECT_EQ(failed.screen->viewport.x1, 20);
    EXPECT_TRUE(failed.screen->world.set);
    EXPECT_EQ(after.text(20, 76, 4), "kybd");
}

TEST_F(ExportRun, AnyPictureNameWritesIntoTheCurrentFolderOnly) {
    const auto outside = dir / "outside";
    std::filesystem::create_directory(outside);
    const auto runDir = dir / "run";
    std::filesystem::create_directory(runDir);
    for (const char* file : {"map.esp", "magdipv2.dat"}) std::filesystem::copy_file(dir / file, runDir / file);

    Snapshot saved;
    StepRun run;
    run.then([&] { run.program.state.pictureBaseName = "../outside/x y.z"; }).functionKey(6).snapshot(saved);
    ASSERT_EQ(run.run(runDir), 0);
    ASSERT_TRUE(saved.screen);
    expectPictureOfScreen(runDir / "___outside_x_y_z.PCX", *saved.screen);
    EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing written beside the run's folder";
    EXPECT_EQ(saved.state.pictureBaseName, "../outside/x y.z") << "the base name itself is left as it was";

    // The message names the file as written (seen where a failure leaves it on the screen).
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing";
    std::filesystem::create_symlink("/dev/full", runDir / "a_b.PCX");
    Snapshot failed;
    StepRun failing;
    failing.then([&] { failing.program.state.pictureBaseName = "a/b"; }).functionKey(6).snapshot(failed);
    ASSERT_EQ(failing.run(runDir), 0);
    ASSERT_TRUE(failed.screen);
    EXPECT_EQ(failed.text(20, 1, 27), "Creating PCX file: a_b.PCX ");
    EXPECT_EQ(failed.text(21, 1, 9), "DISK FULL");
}
