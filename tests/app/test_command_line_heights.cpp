// The command line's --height against F8: F8 steps the scattering height
// through 110, 120, 90 and 100 km and round again, so `quorvane fai ...
// --height H` must give what the same analysis gives on the screen after as
// many F8 presses as reach H from 110. Each height changes the marks, so a
// command line that reaches the wrong height gives other marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ProgramRun.h"
#include "../support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;

struct Height {
    int km;
    int presses;  // F8 presses from the starting 110 km
};
// F8's cycle: 110 -> 120 -> 90 -> 100 -> 110.
constexpr Height heights[] = {{110, 0}, {120, 1}, {90, 2}, {100, 3}};

std::string f8Presses(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "key F8\n";
    return keys;
}

// The height_km of every row of a CSV (the file's own header names the column).
std::vector<std::string> heightColumn(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    int column = -1, k = 0;
    std::istringstream header(line);
    for (std::string name; std::getline(header, name, ',');) {
        if (name == "height_km") column = k;
        ++k;
    }
    std::vector<std::string> values;
    if (column < 0) return values;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i <= column; ++i) std::getline(fields, field, ',');
        values.push_back(field);
    }
    return values;
}

TEST(CommandLineHeights, EachHeightGivesWhatF8ReachingItGivesOnTheScreen) {
    const fs::path dir = testsupport::makeBundledDataDir("cli-heights");
    std::map<int, std::string> byHeight;
    for (const Height& h : heights) {
        SCOPED_TRACE(h.km);
        // The screen: F8 pressed, the row-1 read-out checked, then F2 exported.
        testsupport::RunOptions options;
        options.mouse = false;
        fs::remove(dir / "screen.csv");
        const testsupport::RunResult screen = testsupport::runScript(
            f8Presses(h.presses) + "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nexport screen.csv\n", dir, options);
        ASSERT_EQ(screen.status, 0);
        const std::string onScreen = testsupport::readText(dir / "screen.csv");
        ASSERT_GT(std::count(onScreen.begin(), onScreen.end(), '\n'), 10);
        for (const std::string& value : heightColumn(onScreen)) EXPECT_EQ(value, std::to_string(h.km));

        const testsupport::ProcessOutcome cli = [&] {
            testsupport::ProgramRun run;
            run.dir = dir;
            run.arguments = "fai FN31PR EM79UT --height " + std::to_string(h.km) + " --format csv";
            run.capture = testsupport::ProgramRun::Capture::Output;
            return testsupport::runProgram(run);
        }();
        ASSERT_EQ(cli.status, 0);
        EXPECT_EQ(cli.output, onScreen);
        byHeight[h.km] = cli.output;
    }
    // The heights tell the results apart.
    for (const auto& [a, csvA] : byHeight)
        for (const auto& [b, csvB] : byHeight)
            if (a < b) {
                EXPECT_NE(csvA, csvB) << a << " km and " << b << " km";
            }
    fs::remove_all(dir);
}

TEST(CommandLineHeights, TheReadOutNamesTheHeightF8Reached) {
    for (const Height& h : heights) {
        SCOPED_TRACE(h.km);
        const testsupport::RunResult run = testsupport::runScript(f8Presses(h.presses), testsupport::bundledDataDir());
        // The number right-aligned in three places.
        EXPECT_EQ(run.text(1, 55, 25),
                  std::string("Scattering height: ") + (h.km < 100 ? " " : "") + std::to_string(h.km) + " km");
    }
}

}  // namespace
