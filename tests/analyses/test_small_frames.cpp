// F2 on a map of one degree by one: the box both stations reach is many
// times the map's size and is stepped at the map's own tiny pixels, so only
// its part on the map may be searched. Through the real program, under its
// hang guard; the time it takes is measured by the benchmark
// BM_FaiAreaSearchSmallFrame (bench/bench_analyses.cpp), not here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// A map file with the given edges and a blank picture.
void writeBlankMap(const fs::path& path, int top, int bottom, int left, int right) {
    std::vector<std::uint8_t> bytes;
    for (const int value : {top, bottom, left, right, 0, 0}) {
        bytes.push_back(bytes.empty() ? '9' : 0);
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

TEST(SmallFrames, F2OnAOneDegreeMapEndsAtOnce) {
    const fs::path bundled = QUORVANE_DATA_DIR;
    if (!fs::exists(bundled / "magdipv2.dat")) GTEST_SKIP() << "no bundled dip table";
    struct Case {
        const char* what;
        int top, bottom, left, right;
        const char* keys;  // before F2
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"FN31PR-FN31PS", 42, 41, -73, -72, "", "FN31PR", "FN31PS"},
        {"FQ50AA-FQ50AB at 120 km", 71, 70, -70, -69, "key F8\n", "FQ50AA", "FQ50AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = fs::temp_directory_path() / ("quorvane-smallframe-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeBlankMap(dir / "map.esp", c.top, c.bottom, c.left, c.right);
        fs::create_symlink(bundled / "magdipv2.dat", dir / "magdipv2.dat");
        std::ofstream(dir / "s.qvs") << c.keys << "key k\nkey F2\ntype " << c.first << "\nenter\ntype " << c.second
                                     << "\nenter\ntext after.txt\n";
        // The guard is far above what the search takes once cut to the map
        // (well under a second), and far below what the whole box took.
        const auto outcome = testsupport::runProgramIn(dir, "--field table --script s.qvs", 60);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        const std::string text = testsupport::readText(dir / "after.txt");
        EXPECT_NE(text.find("F2: FAI Path Analysis"), std::string::npos) << "back at the menu:\n" << text;
        fs::remove_all(dir);
    }
}

}  // namespace
