// The help page (F9, and ? or H at the menu): shown over the screen, and
// whatever was there, a running analysis included, goes on unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/ScriptRun.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

// Links to the bundled data in a temporary folder: the runs never work in the source tree.
const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything of the screen model that a user or a later drawing can see.
void expectSameScreen(const display::Screen& got, const display::Screen& expected) {
    EXPECT_TRUE(got.pixels == expected.pixels) << "pixels differ";
    EXPECT_TRUE(got.text == expected.text) << "text differs";
    EXPECT_EQ(got.cursorRow, expected.cursorRow);
    EXPECT_EQ(got.cursorCol, expected.cursorCol);
    EXPECT_EQ(got.foreground, expected.foreground);
    EXPECT_EQ(got.viewport.x1, expected.viewport.x1);
    EXPECT_EQ(got.viewport.y2, expected.viewport.y2);
    EXPECT_EQ(got.world.set, expected.world.set);
    EXPECT_EQ(got.world.left, expected.world.left);
    EXPECT_EQ(got.world.top, expected.world.top);
}

class Help : public ::testing::Test {
protected:
    void SetUp() override { out = testsupport::makeTempDir("help"); }
    void TearDown() override { std::filesystem::remove_all(out); }
    std::filesystem::path out;
};

TEST_F(Help, PageComesAndGoesLeavingTheScreenAsItWas) {
    // A screen with something on it: the user's marker, "kybd", F8's height.
    const std::string before = "key k\nkey F7\ntype FN31PR\nenter\nkey F8\n";
    const std::string after = "key F8\n";
    const RunResult plain = runScript(before + after, dataDir());
    ASSERT_EQ(plain.status, 0);
    struct Case {
        const char* open;
        const char* close;
    };
    const Case cases[] = {
        {"key F9", "key x"}, {"key ?", "key Esc"}, {"key h", "key Enter"}, {"key H", "key F9"}, {"key F9", "key q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " / " + c.close);
        const std::filesystem::path page = out / "page.txt";
        std::filesystem::remove(page);
        const RunResult run = runScript(
            before + c.open + "\ntext " + page.string() + "\n" + c.close + "\n" + after, dataDir());
        ASSERT_EQ(run.status, 0);
        const std::string shown = readText(page);
        EXPECT_NE(shown.find("Quorvane help"), std::string::npos) << shown;
        EXPECT_NE(shown.find("F10"), std::string::npos);
        EXPECT_NE(shown.find("Scattering height 120 km"), std::string::npos) << "the height in force";
        EXPECT_NE(shown.find("map.esp"), std::string::npos);
        EXPECT_NE(shown.find("magdipv2.dat"), std::string::npos);
        EXPECT_NE(shown.find("within 0.25\u00B0"), std::string::npos);
        expectSameScreen(run.screen, plain.screen);
        EXPECT_EQ(run.state.scatterGeometry.height, plain.state.scatterGeometry.height) << "F8 after the page ran once";
    }
}

TEST_F(Help, F9DuringTheF2SearchLetsTheSearchGoOnToTheSameMarks) {
    const std::string f2 = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";
    testsupport::RunOptions keyboard;
    keyboard.mouse = false;
    const RunResult plain = runScript(f2, dataDir(), keyboard);
    ASSERT_EQ(plain.status, 0);
    const std::filesystem::path during = out / "during.txt";
    const std::filesystem::path searching = out / "searching.txt";
    const RunResult helped = runScript(f2 + "steps 200\ntext " + searching.string() + "\nkey F9\ntext " +
                                           during.string() + "\nkey x\n",
                                       dataDir(), keyboard);
    ASSERT_EQ(helped.status, 0);
    EXPECT_NE(readText(searching).find("% completed"), std::string::npos) << "F9 came in the middle of the search";
    EXPECT_NE(readText(during).find("Quorvane help"), std::string::npos);
    expectSameScreen(helped.screen, plain.screen);
    EXPECT_EQ(helped.state.pictureBaseName, "FN31EM79") << "the search ran to its end";
}

}  // namespace
