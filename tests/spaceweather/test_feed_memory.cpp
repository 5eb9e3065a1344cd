// What the feed readers may take: feeds up to the download cap read in a
// bounded address space. The readers run in tests/support/read_feed.cpp,
// built without the sanitizers, under `ulimit -v`: a reader that made a tree
// of every value (about 100 bytes each, 485 MB for 8 MiB of `[0,0,...]`)
// is ended by the limit instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/spaceweather/FeedShapes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

// The whole address space the helper may take: its own program and
// libraries (about 10 MiB), the 8 MiB of the file twice over (the bytes
// read, the stream's buffer), and room to spare for the reading itself.
constexpr int addressSpaceKiB = 64 * 1024;

std::string readFeedLimited(const char* kind, const fs::path& file) {
    const testsupport::ProcessOutcome outcome = testsupport::runShellCommand(
        "ulimit -v " + std::to_string(addressSpaceKiB) + " && exec " + testsupport::shellQuoted(QUORVANE_READ_FEED) +
        " " + kind + " " + testsupport::shellQuoted(file.string()) + " 2026-05-28T01:00 2>&1");
    if (outcome.status != 0) return "ended with status " + std::to_string(outcome.status) + ": " + outcome.output;
    return outcome.output;
}

TEST(FeedMemory, FeedsUpToTheDownloadCapAreReadInABoundedAddressSpace) {
    const fs::path dir = testsupport::makeTempDir("feed-memory");
    const std::string row = R"({"time_tag":"2026-05-27T21:00:00","Kp":3.33})";
    struct Case {
        const char* name;
        const char* kind;
        std::string text;
        const char* result;  // the start of what the helper says
    };
    const Case cases[] = {
        // The real feed's largest file: read whole, every point.
        {"the whole OVATION grid", "aurora", testsupport::fullOvationText(), "ok 2026-05-28 01:35 UTC 89\n"},
        // The attacks of 8 MiB: refused, never held as a tree.
        {"8 MiB of [0,0,...] as K-index", "kp", testsupport::repeatedList("0"), "refused: "},
        {"8 MiB of [{},...] as K-index", "kp", testsupport::repeatedList("{}"), "refused: "},
        {"8 MiB of [0,0,...] as aurora", "aurora", testsupport::repeatedList("0"), "refused: "},
        {"8 MiB of points as aurora", "aurora",
         R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-05-28T01:35:00Z","coordinates":)" +
             testsupport::repeatedList("[0,60,5]", testsupport::feedCapBytes - 100) + "}",
         "refused: "},
        // 8 MiB of real K-index rows (half a million values): read whole.
        {"8 MiB of K-index rows", "kp", testsupport::repeatedList(row), "ok 3.33 2026-05-27 21:00 UTC\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.text.size(), testsupport::feedCapBytes);
        const fs::path file = dir / "feed.json";
        std::ofstream(file, std::ios::binary) << c.text;
        const std::string said = readFeedLimited(c.kind, file);
        EXPECT_EQ(said.rfind(c.result, 0), 0u) << said;
        // One line, whatever it says.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

}  // namespace
