// The help page (F9, and ? or H at the menu): shown over the screen, and
// whatever was there, a running analysis included, goes on unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "../support/Golden.h"
#include "../support/PngFile.h"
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

namespace {

// The colours of the map area (the map's pixel rectangle) of a screen.
std::set<int> mapColours(const display::Screen& screen) {
    std::set<int> colours;
    for (int y = 14; y <= 262; ++y) {
        for (int x = 20; x <= 619; ++x) colours.insert(screen.pixel(x, y));
    }
    return colours;
}

// The palette colour of each pixel of a screenshot the program wrote; empty when it cannot be read.
std::vector<int> screenshotColours(const std::filesystem::path& path) {
    const testsupport::RgbPicture picture = testsupport::readPng(path);
    std::vector<int> colours;
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x) colours.push_back(picture.paletteColourAt(int(x), int(y)));
    return colours;
}

TEST_F(Help, SwatchesOfTheAuFeaturesAreTheColoursTheirPicturesShow) {
    // F3 and F4 combine their drawing with the map: the help page shows each
    // swatch in a colour the finished picture has on the map, and says "over land".
    testsupport::RunOptions keyboard;
    keyboard.mouse = false;
    const std::filesystem::path page = out / "page.txt";
    const std::filesystem::path shot = out / "page.png";
    const RunResult help =
        runScript("key ?\ntext " + page.string() + "\nscreenshot " + shot.string() + "\n", dataDir(), keyboard);
    ASSERT_EQ(help.status, 0);
    const std::vector<int> helpPixels = screenshotColours(shot);
    ASSERT_EQ(helpPixels.size(), std::size_t(display::screenWidthPx) * display::screenHeightPx);
    std::vector<std::string> rows;
    {
        std::istringstream text(readText(page));
        for (std::string line; std::getline(text, line);) rows.push_back(line);
    }
    const RunResult bare = runScript("", dataDir(), keyboard);
    const std::set<int> before = mapColours(bare.screen);
    struct Case {
        const char* key;
        std::string script;
        std::size_t swatches;
    };
    const Case cases[] = {
        {" F3 ", "key F3\ntype FN31PR\nenter\n", 3},
        {" F4 ", "key F4\ntype 5\nenter\ntype FN31PR\nenter\n", 2},
    };
    const std::string block = "\u2588";  // the swatch as the text file writes it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const RunResult picture = runScript(c.script, dataDir(), keyboard);
        ASSERT_EQ(picture.status, 0);
        const std::set<int> shown = mapColours(picture.screen);
        int legendRow = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].rfind(c.key, 0) == 0 && rows[r].find(block) != std::string::npos) legendRow = int(r) + 1;
        }
        ASSERT_NE(legendRow, 0) << readText(page);
        const std::string& row = rows[legendRow - 1];
        EXPECT_NE(row.find("over land: "), std::string::npos) << row;
        std::size_t swatches = 0;
        int col = 1;  // columns counted in characters, not bytes
        for (std::size_t k = 0; k < row.size(); ++col) {
            const bool isBlock = row.compare(k, block.size(), block) == 0;
            k += isBlock ? block.size() : (static_cast<unsigned char>(row[k]) < 0x80 ? 1 : row[k] & 0x20 ? 3 : 2);
            if (!isBlock) continue;
            ++swatches;
            const int x = (col - 1) * 8 + 3, y = (legendRow - 1) * 14 + 7;
            const int colour = helpPixels[std::size_t(y) * display::screenWidthPx + x];
            SCOPED_TRACE("swatch in column " + std::to_string(col) + ", colour " + std::to_string(colour));
            EXPECT_TRUE(shown.count(colour)) << "a colour the picture shows";
            EXPECT_FALSE(before.count(colour)) << "and one the drawing brought";
        }
        EXPECT_EQ(swatches, c.swatches);
        EXPECT_FALSE(shown.count(11)) << "no bright cyan in the picture";
    }
}

}  // namespace
