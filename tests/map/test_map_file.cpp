// The map file loader: the frame, the runs, and files that lie about their size.
#include <gtest/gtest.h>

#include "../support/ScriptRun.h"
#include "map/MapFile.h"

namespace {

using testsupport::appendRecord;

std::vector<std::uint8_t> header(std::int16_t n1, std::int16_t n2, std::uint8_t tag = '9') {
    std::vector<std::uint8_t> bytes;
    appendRecord(bytes, tag, 70);
    appendRecord(bytes, 0, 10);
    appendRecord(bytes, 0, -130);
    appendRecord(bytes, 0, -60);
    appendRecord(bytes, 0, n1);
    appendRecord(bytes, 0, n2);
    return bytes;
}

std::uint16_t word(const display::Image& image, std::size_t index) {  // 0-based word index
    return static_cast<std::uint16_t>(image.bytes[2 * index] | (image.bytes[2 * index + 1] << 8));
}

TEST(MapFile, FrameAndPixelSteps) {
    const auto loaded = map::parseMapFile(testsupport::simpleMapFile());
    ASSERT_EQ(loaded.status, map::MapLoadStatus::Loaded);
    EXPECT_EQ(loaded.frame.topLatitude, 70);
    EXPECT_EQ(loaded.frame.bottomLatitude, 10);
    EXPECT_EQ(loaded.frame.leftLongitude, -130);
    EXPECT_EQ(loaded.frame.rightLongitude, -60);
    EXPECT_EQ(loaded.frame.viewLeft, 20);
    EXPECT_EQ(loaded.frame.viewTop, 14);
    EXPECT_EQ(loaded.frame.viewRight, 619);
    EXPECT_EQ(loaded.frame.viewBottom, 262);
    EXPECT_FLOAT_EQ(loaded.frame.lonPerPixel, 70.0f / 600.0f);
    EXPECT_FLOAT_EQ(loaded.frame.latPerPixel, 0.2f);
    EXPECT_EQ(word(loaded.picture.upperImage, 0), 600);
    EXPECT_EQ(word(loaded.picture.upperImage, 1), 215);
    EXPECT_EQ(word(loaded.picture.lowerImage, 0), 600);
    EXPECT_EQ(word(loaded.picture.lowerImage, 1), 34);
    EXPECT_EQ(loaded.picture.upperImage.bytes.size(), 2 * map::upperImageWords);
    EXPECT_EQ(loaded.picture.lowerImage.bytes.size(), 2 * map::lowerImageWords);
}

TEST(MapFile, LatitudePerPixelIsRoundedDownToATenth) {
    struct Case {
        int top, bottom;
        float latPerPixel;
    };
    const Case cases[] = {{70, 10, 0.2f}, {50, 26, 0.0f}, {50, 25, 0.1f}, {80, 0, 0.3f}, {10, 70, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        map::MapFrame frame;
        frame.topLatitude = static_cast<float>(c.top);
        frame.bottomLatitude = static_cast<float>(c.bottom);
        frame.leftLongitude = -130;
        frame.rightLongitude = -60;
        map::computePixelSteps(frame);
        EXPECT_EQ(frame.latPerPixel, c.latPerPixel);
    }
}

TEST(MapFile, RunWithCountZeroLeavesThePositionUnchanged) {
    auto bytes = header(3, 1);
    appendRecord(bytes, 2, 0x1111);
    appendRecord(bytes, 0, 0x2222);
    appendRecord(bytes, 1, 0x3333);
    appendRecord(bytes, 1, 0x4444);
    const auto loaded = map::parseMapFile(bytes);
    ASSERT_EQ(loaded.status, map::MapLoadStatus::Loaded);
    EXPECT_EQ(word(loaded.picture.upperImage, 0), 0x1111);
    EXPECT_EQ(word(loaded.picture.upperImage, 1), 0x1111);
    EXPECT_EQ(word(loaded.picture.upperImage, 2), 0x3333);
    EXPECT_EQ(word(loaded.picture.upperImage, 3), 0);
    EXPECT_EQ(word(loaded.picture.lowerImage, 0), 0x4444);
}

// Every malformed file is refused or loads; none is read or written outside
// its bounds (the test build runs under AddressSanitizer).
TEST(MapFile, MalformedFilesAreRefusedOrLoadSafely) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        map::MapLoadStatus expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}, map::MapLoadStatus::InvalidMap});
    cases.push_back({"one byte", {'9'}, map::MapLoadStatus::InvalidMap});
    {
        auto good = testsupport::simpleMapFile();
        good[0] = '8';
        cases.push_back({"wrong tag on a valid map", good, map::MapLoadStatus::InvalidMap});
    }
    {
        auto cut = testsupport::simpleMapFile();
        cut.resize(cut.size() - 4);
        cases.push_back({"truncated records", cut, map::MapLoadStatus::InvalidMap});
    }
    {
        auto cut = header(0, 0);
        cut.resize(10);
        cases.push_back({"header only, cut", cut, map::MapLoadStatus::InvalidMap});
    }
    cases.push_back({"no runs at all", header(0, 0), map::MapLoadStatus::Loaded});
    cases.push_back({"negative N1 and N2", header(-5, -32768), map::MapLoadStatus::Loaded});
    {
        auto bytes = header(1, 32767);
        appendRecord(bytes, 255, 7);
        appendRecord(bytes, 1, 7);
        cases.push_back({"huge N2", bytes, map::MapLoadStatus::InvalidMap});
    }
    {
        auto bytes = header(200, 0);
        for (int k = 0; k < 200; ++k) appendRecord(bytes, 255, -1);  // 51000 words into 32253
        cases.push_back({"runs past the end of the upper image", bytes, map::MapLoadStatus::InvalidMap});
    }
    {
        auto bytes = header(0, 21);
        for (int k = 0; k < 21; ++k) appendRecord(bytes, 255, -1);  // 5355 words into 5103
        cases.push_back({"runs past the end of the lower image", bytes, map::MapLoadStatus::InvalidMap});
    }
    {
        auto bytes = header(1, 0);
        appendRecord(bytes, 2, 0x7fff);  // a header announcing a 32767-pixel image
        cases.push_back({"lying image header", bytes, map::MapLoadStatus::Loaded});
    }
    {
        auto bytes = header(0, 0);
        bytes[4] = 70;  // bottom latitude 70 = top latitude
        bytes[5] = 0;
        cases.push_back({"coinciding edges", bytes, map::MapLoadStatus::InvalidMap});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map::parseMapFile(c.bytes).status, c.expected);
    }

    // The whole program: "Invalid map file." on row 16 and a non-zero exit,
    // or a started program whose map draws without harm.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = testsupport::makeTempDir("badmap");
        testsupport::writeFile(dir / "map.esp", c.bytes);
        testsupport::writeFile(dir / "magdipv2.dat", testsupport::simpleDipFile());
        const auto run = testsupport::runScript("key F5\n", dir);
        if (c.expected == map::MapLoadStatus::InvalidMap) {
            EXPECT_NE(run.status, 0);
            EXPECT_EQ(run.text(16, 1, 17), "Invalid map file.");
        } else {
            EXPECT_EQ(run.status, 0);
        }
        std::filesystem::remove_all(dir);
    }
}

TEST(MapFile, FileNameRule) {
    EXPECT_EQ(map::mapFileName(""), "map.esp");
    EXPECT_EQ(map::mapFileName("EAST"), "EAST.esp");
}

}  // namespace
