// Data files that are not what they should be, through the real program: a
// folder, a FIFO or a huge sparse file under the name of the map or the dip
// table gets the program's own message and exit status, at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t twoGigabytes = std::uintmax_t{2} << 30;

// The text row `row` (1-based) of a saved screen text.
std::string rowOf(const std::string& text, int row) {
    std::size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    return text.substr(at, text.find('\n', at) - at);
}

TEST(DataFiles, OddFilesGetTheProgramsOwnAnswer) {
    const fs::path bundled = testsupport::sourceDataDir();
    ASSERT_TRUE(testsupport::bundledDataPresent());
    struct Case {
        const char* what;
        const char* file;                                   // the data file made odd
        std::function<void(const fs::path&)> make;          // makes it at this path
        int status;
        int row;
        std::string rowStart;
    };
    auto folder = [](const fs::path& p) { fs::create_directory(p); };
    auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    auto sparseZeros = [](const fs::path& p) {
        { std::ofstream create(p); }
        fs::resize_file(p, twoGigabytes);
    };
    auto sparseAfter = [&bundled](const char* name) {
        return [&bundled, name](const fs::path& p) {
            fs::copy_file(bundled / name, p);
            fs::resize_file(p, twoGigabytes);
        };
    };
    auto dangling = [](const fs::path& p) { fs::create_symlink("nowhere", p); };
    auto loop = [](const fs::path& p) {
        fs::create_symlink(p.filename().string() + ".other", p);
        fs::create_symlink(p.filename(), p.string() + ".other");
    };
    // Under the name in capitals, so that only the case-blind match finds it.
    auto upperFifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo((p.parent_path() / "MAP.ESP").c_str(), 0600), 0); };
    auto upperZero = [](const fs::path& p) { fs::create_symlink("/dev/zero", p.parent_path() / "MAP.ESP"); };
    const Case cases[] = {
        {"map folder", "map.esp", folder, 1, 16, "Invalid map file."},
        {"map FIFO", "map.esp", fifo, 1, 16, "Invalid map file."},
        {"map of 2 GB of nothing", "map.esp", sparseZeros, 1, 16, "Invalid map file."},
        {"a map followed by 2 GB", "map.esp", sparseAfter("map.esp"), 0, 1, ""},
        {"map link to nowhere", "map.esp", dangling, 1, 21, "MAP.ESP not found."},
        {"map link loop", "map.esp", loop, 1, 16, "Invalid map file."},
        {"MAP.ESP a FIFO", "map.esp", upperFifo, 1, 16, "Invalid map file."},
        {"MAP.ESP a link to /dev/zero", "map.esp", upperZero, 1, 16, "Invalid map file."},
        {"dip table link loop", "magdipv2.dat", loop, 1, 21, "MAGDIPV2.DAT is not a regular file."},
        {"dip table folder", "magdipv2.dat", folder, 1, 21, "MAGDIPV2.DAT is not a regular file."},
        {"dip table FIFO", "magdipv2.dat", fifo, 1, 21, "MAGDIPV2.DAT is not a regular file."},
        {"a dip table followed by 2 GB", "magdipv2.dat", sparseAfter("magdipv2.dat"), 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = testsupport::makeTempDir("datafiles");
        for (const char* file : {"map.esp", "magdipv2.dat"})
            if (std::string(file) != c.file) fs::create_symlink(bundled / file, dir / file);
        c.make(dir / c.file);
        std::ofstream(dir / "s.qvs") << "key F8\n";
        const auto outcome = testsupport::runProgramIn(dir, "--script s.qvs --exit-text last.txt", 60);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        // The screen's message is said on standard error too.
        EXPECT_EQ(outcome.output, c.status == 0 ? "" : "quorvane: " + c.rowStart + "\n");
        const std::string text = testsupport::readText(dir / "last.txt");
        EXPECT_EQ(rowOf(text, c.row).substr(0, c.rowStart.size()), c.rowStart) << text;
        if (c.status == 0) {
            EXPECT_NE(rowOf(text, 1).find("Scattering height: 120 km"), std::string::npos) << text;
        }
        fs::remove_all(dir);
    }
}

// A writer waiting on a FIFO under the map's name is left waiting: the
// FIFO is refused without being opened.
TEST(DataFiles, AFifoIsRefusedWithoutReleasingItsWriter) {
    const fs::path bundled = QUORVANE_DATA_DIR;
    if (!fs::exists(bundled / "map.esp")) GTEST_SKIP() << "no bundled map";
    const fs::path dir = fs::temp_directory_path() / ("quorvane-fifowriter-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink(bundled / "magdipv2.dat", dir / "magdipv2.dat");
    ASSERT_EQ(::mkfifo((dir / "map.esp").c_str(), 0600), 0);
    std::ofstream(dir / "s.qvs") << "key F8\n";
    const auto outcome = testsupport::runShellCommand(
        "cd '" + dir.string() + "' && (printf 9 > map.esp & echo $! > writer.pid) && sleep 0.3 && " +
        "timeout -s KILL 60 '" + std::string(QUORVANE_BINARY) + "' --script s.qvs 2>&1; echo status $?; " +
        "sleep 0.3; kill -0 $(cat writer.pid) && echo writer waiting; kill $(cat writer.pid)");
    EXPECT_EQ(outcome.output, "quorvane: Invalid map file.\nstatus 1\nwriter waiting\n");
    fs::remove_all(dir);
}

// A broken entry in one data folder (a link loop, a FIFO) does not hide a
// good file in the next; a map named with a folder is looked up there only,
// its folders taken as typed and only its own name without regard to case.
TEST(DataFiles, BrokenEntriesDoNotHideGoodFilesAndFoldersKeepTheirCase) {
    const fs::path bundled = QUORVANE_DATA_DIR;
    if (!fs::exists(bundled / "east.esp")) GTEST_SKIP() << "no bundled maps";
    const fs::path root = fs::temp_directory_path() / ("quorvane-brokenentries-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path work = root / "work";
    const fs::path data = root / "xdg" / "quorvane";
    fs::create_directories(work);
    fs::create_directories(data);
    fs::create_directories(work / "Maps" / "East");
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::create_symlink(bundled / file, data / file);
    fs::create_symlink(bundled / "east.esp", work / "Maps" / "East" / "east.esp");
    fs::create_symlink("map.esp", work / "map.esp");  // a loop of one
    ASSERT_EQ(::mkfifo((work / "magdipv2.dat").c_str(), 0600), 0);
    std::ofstream(work / "s.qvs") << "key F8\n";
    const std::string xdg = "export XDG_DATA_HOME='" + (root / "xdg").string() + "'";
    struct Case {
        const char* map;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"Maps/East/east", 0, ""},
        {"Maps/East/EAST", 0, ""},
        {"maps/east/east", 1, "quorvane: maps/east/EAST.ESP not found.\n"},
        {"Maps/East/map", 1, "quorvane: Maps/East/MAP.ESP not found.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const auto outcome = testsupport::runProgramIn(work, std::string("--script s.qvs ") + c.map, 60, xdg);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_EQ(outcome.output, c.output);
    }
    fs::remove_all(root);
}

}  // namespace
