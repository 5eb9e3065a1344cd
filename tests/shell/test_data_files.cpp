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
    const Case cases[] = {
        {"map folder", "map.esp", folder, 1, 16, "Invalid map file."},
        {"map FIFO", "map.esp", fifo, 1, 16, "Invalid map file."},
        {"map of 2 GB of nothing", "map.esp", sparseZeros, 1, 16, "Invalid map file."},
        {"a map followed by 2 GB", "map.esp", sparseAfter("map.esp"), 0, 1, ""},
        {"map link to nowhere", "map.esp", dangling, 1, 21, "MAP.ESP not found."},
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
        EXPECT_EQ(outcome.output, "");
        const std::string text = testsupport::readText(dir / "last.txt");
        EXPECT_EQ(rowOf(text, c.row).substr(0, c.rowStart.size()), c.rowStart) << text;
        if (c.status == 0) {
            EXPECT_NE(rowOf(text, 1).find("Scattering height: 120 km"), std::string::npos) << text;
        }
        fs::remove_all(dir);
    }
}

}  // namespace
