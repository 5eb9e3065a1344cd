// The runs of a map file against the room of its two images, to the word:
// runs that fill an image up to its last word load, runs that go one word
// further are refused.
//
// The room, from the layout: the upper image is 600 x 215 pixels in the
// planar layout, a 4-byte header then per row four planes of 75 bytes, so
// 4 + 215 * 4 * 75 = 64504 bytes = 32252 words, and the image holds one word
// more: 32253 words. The lower image is 600 x 34: 4 + 34 * 300 = 10204 bytes
// = 5102 words, held in 5103.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/ScriptRun.h"
#include "map/MapFile.h"

namespace {

using testsupport::appendRecord;

constexpr std::size_t upperRoom = 32253;  // words
constexpr std::size_t lowerRoom = 5103;

std::size_t planarWordsOf(int width, int height) { return (4 + static_cast<std::size_t>(height) * 4 * ((width + 7) / 8)) / 2; }

// Runs of 255 words and one shorter run, `words` words in all.
std::vector<std::uint8_t> runsOf(std::size_t words, std::int16_t value) {
    std::vector<std::uint8_t> bytes;
    for (; words > 255; words -= 255) appendRecord(bytes, 255, value);
    appendRecord(bytes, static_cast<std::uint8_t>(words), value);
    return bytes;
}

std::size_t runCount(std::size_t words) { return (words + 254) / 255; }

// A North America map file whose upper image gets `upper` words and whose
// lower image gets `lower` words (0: no runs).
std::vector<std::uint8_t> mapWithRuns(std::size_t upper, std::size_t lower) {
    std::vector<std::uint8_t> bytes;
    appendRecord(bytes, '9', 70);
    appendRecord(bytes, 0, 10);
    appendRecord(bytes, 0, -130);
    appendRecord(bytes, 0, -60);
    appendRecord(bytes, 0, static_cast<std::int16_t>(upper ? runCount(upper) : 0));
    appendRecord(bytes, 0, static_cast<std::int16_t>(lower ? runCount(lower) : 0));
    if (upper) {
        const auto runs = runsOf(upper, 0x1234);
        bytes.insert(bytes.end(), runs.begin(), runs.end());
    }
    if (lower) {
        const auto runs = runsOf(lower, 0x5678);
        bytes.insert(bytes.end(), runs.begin(), runs.end());
    }
    return bytes;
}

std::uint16_t lastWord(const display::Image& image) {
    const std::size_t n = image.bytes.size();
    return static_cast<std::uint16_t>(image.bytes[n - 2] | (image.bytes[n - 1] << 8));
}

TEST(MapRunBounds, TheRoomFollowsFromTheImageLayout) {
    EXPECT_EQ(planarWordsOf(600, 215) + 1, upperRoom);
    EXPECT_EQ(planarWordsOf(600, 34) + 1, lowerRoom);
    EXPECT_EQ(map::upperImageWords, upperRoom);
    EXPECT_EQ(map::lowerImageWords, lowerRoom);
}

TEST(MapRunBounds, RunsMayFillAnImageToItsLastWordAndNoFurther) {
    struct Case {
        const char* name;
        std::size_t upper, lower;
        map::MapLoadStatus expected;
    };
    const Case cases[] = {
        {"upper image filled to its last word", upperRoom, 0, map::MapLoadStatus::Loaded},
        {"upper image one word past", upperRoom + 1, 0, map::MapLoadStatus::InvalidMap},
        {"lower image filled to its last word", 0, lowerRoom, map::MapLoadStatus::Loaded},
        {"lower image one word past", 0, lowerRoom + 1, map::MapLoadStatus::InvalidMap},
        {"both filled to their last words", upperRoom, lowerRoom, map::MapLoadStatus::Loaded},
        {"both filled, the lower one word past", upperRoom, lowerRoom + 1, map::MapLoadStatus::InvalidMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = map::parseMapFile(mapWithRuns(c.upper, c.lower));
        ASSERT_EQ(loaded.status, c.expected);
        if (c.expected != map::MapLoadStatus::Loaded) continue;
        // The room is all there, and the last run reached its last word.
        ASSERT_EQ(loaded.picture.upperImage.bytes.size(), 2 * upperRoom);
        ASSERT_EQ(loaded.picture.lowerImage.bytes.size(), 2 * lowerRoom);
        if (c.upper) {
            EXPECT_EQ(lastWord(loaded.picture.upperImage), 0x1234);
        }
        if (c.lower) {
            EXPECT_EQ(lastWord(loaded.picture.lowerImage), 0x5678);
        }
    }
}

TEST(MapRunBounds, TheProgramRefusesAMapOneWordPastItsImage) {
    struct Case {
        const char* name;
        std::size_t upper, lower;
        bool refused;
    };
    const Case cases[] = {
        {"filled to the last words", upperRoom, lowerRoom, false},
        {"upper one word past", upperRoom + 1, lowerRoom, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = testsupport::makeTempDir("map-bound");
        testsupport::writeFile(dir / "map.esp", mapWithRuns(c.upper, c.lower));
        testsupport::writeFile(dir / "magdipv2.dat", testsupport::simpleDipFile());
        const auto run = testsupport::runScript("key F5\n", dir);
        if (c.refused) {
            EXPECT_NE(run.status, 0);
            EXPECT_EQ(run.text(16, 1, 17), "Invalid map file.");
        } else {
            EXPECT_EQ(run.status, 0);
            EXPECT_NE(run.text(16, 1, 17), "Invalid map file.");
        }
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
