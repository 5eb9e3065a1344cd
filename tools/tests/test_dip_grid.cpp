/*
 * Checks the dip-table generator from the model up to the command line. evaluateField is compared
 * with an independent table of WMM2025 inclinations, and dipUnits turns degrees into whole units
 * of 1/300 degree. computeDipGrid lays those units out row by row over a fixed latitude and
 * longitude grid, and encodeDipGrid writes each one as two little-endian bytes. checkOptions
 * bounds the epoch and height to the model. The DipgenCommand fixture runs the built binary
 * through the shell into a per-process temporary directory, which it creates before each test and
 * removes after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "dipgen/DipGrid.h"
#include "TestSupport.h"

namespace {

using toolstest::wmm2025;

// magvar rounds to 0.01 degree; the two implementations agree far closer than that.
constexpr double independentToleranceDeg = 0.05;

// Any point past the tolerance fails the test, and the largest difference seen is also stored as a
// test property so the report shows the real margin.
TEST(IndependentModel, AgreesWithMagvarOnTheGrid) {
    const auto rows = toolstest::independentRows();
    // Guards against a missing or cut-short CSV letting the loop below pass without checking
    // anything.
    ASSERT_GE(rows.size(), 200u);
    double worst = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.latitude << ", " << r.longitude << ", " << r.altitudeKm << " km, "
                                        << r.epoch);
        const auto f = dipgen::evaluateField(wmm2025(), r.latitude, r.longitude, r.altitudeKm, r.epoch);
        EXPECT_NEAR(f.inclinationDeg, r.inclinationDeg, independentToleranceDeg);
        worst = std::max(worst, std::fabs(f.inclinationDeg - r.inclinationDeg));
    }
    RecordProperty("worst_difference_deg", std::to_string(worst));
}

// Units are degrees times 300, rounded: 66.6571 x 300 = 19997.13 gives 19997, 0.101 gives 30.3 so
// 30, 0.102 gives 30.6 so 31, and negative inputs round to the same magnitudes with the sign kept.
TEST(DipGrid, RoundsToTheNearestThreeHundredthWithHalvesToEven) {
    struct Case {
        double degrees;
        int units;
    };
    const Case cases[] = {
        {55.0, 16500},   {66.6571, 19997}, {-14.9306, -4479}, {0.0, 0},    {90.0, 27000},
        {-90.0, -27000}, {0.101, 30},      {0.102, 31},       {-0.102, -31},
        // Exact halves (0.125 x 300 = 37.5 and so on) go to the even neighbour.
        {0.125, 38},     {0.375, 112},     {-0.375, -112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(dipgen::dipUnits(c.degrees), c.units);
    }
}

TEST(DipGrid, LaysOutRowsFromTenNorthAndColumnsFromFiftyFiveWest) {
    const dipgen::DipGridOptions options;  // 2026.0, 110 km
    // Records run 81 to a row: record 81 * i + j is latitude 10 + i and west longitude 55 + j, so
    // 4535 = 81 * 55 + 80 is 65 N, 135 W, the last of 4536 records. West longitudes are negated
    // for evaluateField, which takes east as positive.
    const auto values = dipgen::computeDipGrid(wmm2025(), options);
    ASSERT_EQ(values.size(), 81u * 56u);
    struct Case {
        std::size_t record;
        double latitude, westLongitude;
    };
    const Case cases[] = {{0, 10, 55}, {80, 10, 135}, {81, 11, 55}, {81 * 30 + 45, 40, 100}, {4535, 65, 135}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const auto f = dipgen::evaluateField(wmm2025(), c.latitude, -c.westLongitude, 110, 2026.0);
        EXPECT_EQ(values[c.record], dipgen::dipUnits(f.inclinationDeg));
    }
    // Dip grows northward everywhere in the table's area.
    for (int j = 0; j < 81; ++j)
        for (int i = 1; i < 56; ++i) EXPECT_GT(values[81 * i + j], values[81 * (i - 1) + j]) << j << " " << i;
}

// Each value is a two's complement 16-bit word, low byte first: 16500 is 0x4074, giving 0x74 0x40,
// and -4479 is 0xEE81, giving 0x81 0xEE.
TEST(DipGrid, EncodesSignedValuesLowByteFirst) {
    const std::vector<std::int16_t> values = {16500, -4479, 0, -1, 256};
    const std::vector<std::uint8_t> expected = {0x74, 0x40, 0x81, 0xEE, 0, 0, 0xFF, 0xFF, 0x00, 0x01};
    EXPECT_EQ(dipgen::encodeDipGrid(values), expected);
}

// Both bounds are inclusive: the epoch must lie in 2025.0 to 2030.0 and the height in -1 to 850
// km, and a NaN in either is refused. An empty string from checkOptions means accepted; otherwise
// it holds the reason.
TEST(DipGrid, RefusesEpochsAndHeightsOutsideTheModel) {
    struct Case {
        double epoch, heightKm;
        bool accepted;
    };
    const Case cases[] = {
        {2026.0, 110, true},   {2025.0, 110, true},  {2030.0, 110, true},  {2024.99, 110, false},
        {2030.01, 110, false}, {2026.0, -1, true},   {2026.0, 850, true},  {2026.0, -1.5, false},
        {2026.0, 851, false},  {NAN, 110, false},    {2026.0, NAN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.epoch << " " << c.heightKm);
        const std::string problem = dipgen::checkOptions(wmm2025(), {c.epoch, c.heightKm});
        EXPECT_EQ(problem.empty(), c.accepted) << problem;
    }
}

// The command line: a refused option or an unwritable output exits non-zero
// and leaves no file behind.
class DipgenCommand : public testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time from sharing a
    // directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dipgen-test-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string base() const {
        return std::string(DIPGEN_BINARY) + " --coefficients " QUORVANE_SOURCE_DIR "/tools/dipgen/wmm-2025.json";
    }
    // Counts only top-level entries, so an output or temporary file left beside the target shows
    // up as an extra entry.
    std::size_t filesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
};

TEST_F(DipgenCommand, WritesTheTableAndRefusesBadOptions) {
    const auto out = dir / "magdipv2.dat";
    ASSERT_EQ(toolstest::run(base() + " --output " + out.string()), 0);
    // 4536 records of two bytes each.
    EXPECT_EQ(std::filesystem::file_size(out), 9072u);
    // Removed so the failing runs below start from an empty directory, where any file they leave
    // is counted.
    std::filesystem::remove(out);
    struct Case {
        const char* what;
        std::string options;
    };
    const Case cases[] = {
        {"epoch before the model", " --epoch 2024.5"},
        {"epoch after the model", " --epoch 2030.5"},
        {"epoch not a number", " --epoch soon"},
        {"altitude too high", " --altitude 900"},
        {"unknown option", " --colour red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(toolstest::run(base() + c.options + " --output " + out.string()), 0);
        EXPECT_EQ(filesInDir(), 0u);
    }
}

TEST_F(DipgenCommand, AnUnwritableOutputLeavesTheOldFileAndNoTemporary) {
    // The target is a directory: the final rename fails after the temporary was written.
    const auto target = dir / "taken";
    std::filesystem::create_directories(target / "inside");
    EXPECT_NE(toolstest::run(base() + " --output " + target.string()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    // Only the target directory remains, so no partial output or temporary file was left next to
    // it.
    EXPECT_EQ(filesInDir(), 1u);
    // A directory that does not exist.
    EXPECT_NE(toolstest::run(base() + " --output " + (dir / "missing" / "magdipv2.dat").string()), 0);
    // A missing parent directory also fails without creating anything.
    EXPECT_EQ(filesInDir(), 1u);
}

// Two runs with the same options must give identical bytes, so nothing in the output may depend on
// the run itself.
TEST_F(DipgenCommand, SameBytesOnEveryRun) {
    const auto a = dir / "a.dat", b = dir / "b.dat";
    ASSERT_EQ(toolstest::run(base() + " --epoch 2027.3 --altitude 95 --output " + a.string()), 0);
    ASSERT_EQ(toolstest::run(base() + " --epoch 2027.3 --altitude 95 --output " + b.string()), 0);
    std::vector<std::uint8_t> x, y;
    std::string error;
    ASSERT_TRUE(toolio::readFile(a, x, error));
    ASSERT_TRUE(toolio::readFile(b, y, error));
    EXPECT_EQ(x, y);
}

}  // namespace
