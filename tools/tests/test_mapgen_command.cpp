#include <gtest/gtest.h>

#include <filesystem>

#include "common/AtomicFile.h"
#include "mapgen/MapFile.h"
#include "TestSupport.h"

namespace {

// The command line, run on the committed geometry: refused options and
// unwritable outputs exit non-zero and leave no file behind.
class MapgenCommand : public testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mapgen-test-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static std::string render(const std::string& edges, const std::string& output) {
        return std::string(MAPGEN_BINARY) + " render --geometry " QUORVANE_SOURCE_DIR
                                            "/tools/mapgen/north-america.geo " +
               edges + " --output " + output;
    }
    std::size_t filesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
};

TEST_F(MapgenCommand, RendersARectangleAndItsPreview) {
    const auto out = dir / "lakes.esp", png = dir / "lakes.png";
    ASSERT_EQ(toolstest::run(render("--top 50 --bottom 40 --left -95 --right -75", out.string()) + " --png " +
                             png.string()),
              0);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(toolio::readFile(out, bytes, error));
    mapgen::MapRect rect;
    mapgen::Raster raster;
    ASSERT_TRUE(mapgen::decodeMapFile(bytes, rect, raster, error)) << error;
    EXPECT_EQ(rect, (mapgen::MapRect{50, 40, -95, -75}));
    ASSERT_TRUE(toolio::readFile(png, bytes, error));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
    EXPECT_EQ(bytes[3], 'G');
}

TEST_F(MapgenCommand, RefusesBadRectangles) {
    struct Case {
        const char* what;
        const char* edges;
    };
    const Case cases[] = {
        {"top above 90", "--top 91 --bottom 10 --left -130 --right -60"},
        {"bottom below -90", "--top 70 --bottom -95 --left -130 --right -60"},
        {"top below bottom", "--top 10 --bottom 70 --left -130 --right -60"},
        {"top equal to bottom", "--top 40 --bottom 40 --left -130 --right -60"},
        {"left equal to right", "--top 70 --bottom 10 --left -60 --right -60"},
        {"left right of right", "--top 70 --bottom 10 --left -60 --right -130"},
        {"not whole degrees", "--top 70.5 --bottom 10 --left -130 --right -60"},
        {"an edge missing", "--top 70 --bottom 10 --left -130"},
        {"outside the committed geometry", "--top 70 --bottom 10 --left -150 --right -60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(toolstest::run(render(c.edges, (dir / "map.esp").string())), 0);
        EXPECT_EQ(filesInDir(), 0u);
    }
}

TEST_F(MapgenCommand, AnUnwritableOutputLeavesNoFile) {
    const auto target = dir / "taken.esp";
    std::filesystem::create_directories(target / "inside");
    EXPECT_NE(toolstest::run(render("--top 70 --bottom 10 --left -130 --right -60", target.string())), 0);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(filesInDir(), 1u);
    EXPECT_NE(toolstest::run(render("--top 70 --bottom 10 --left -130 --right -60",
                                    (dir / "missing" / "map.esp").string())),
              0);
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(MapgenCommand, RefusesDamagedInputs) {
    const auto bad = dir / "bad.geo";
    const std::string text = "quorvane-map-geometry 2\nregion 0 0 1 1\nland 1\n";
    std::string error;
    ASSERT_TRUE(toolio::writeFileAtomically(bad, std::vector<std::uint8_t>(text.begin(), text.end()), error));
    EXPECT_NE(toolstest::run(std::string(MAPGEN_BINARY) + " render --geometry " + bad.string() +
                             " --top 1 --bottom 0 --left 0 --right 1 --output " + (dir / "x.esp").string()),
              0);
    EXPECT_NE(toolstest::run(std::string(MAPGEN_BINARY) + " preview " + bad.string() + " " +
                             (dir / "x.png").string()),
              0);
    EXPECT_NE(toolstest::run(std::string(MAPGEN_BINARY) + " extract --atlas " + (dir / "nowhere").string() +
                             " --region -135 5 -55 75 --output " + (dir / "x.geo").string()),
              0);
    EXPECT_EQ(filesInDir(), 1u);
}

}  // namespace
