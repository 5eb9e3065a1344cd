// The built-in WMM2025 of the exact field model, and the epoch it runs at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scatter/FieldModel.h"
#include "scatter/Wmm.h"

namespace {

// The twelve test values of the WMM2025 report (NOAA/NCEI, WMM2025_TEST_VALUES):
// geodetic height above the WGS-84 ellipsoid, components in nT rounded to
// 0.1 nT, angles in degrees rounded to 0.01 degree.
struct OfficialCase {
    double year, heightKm, latitude, longitude;
    double x, y, z, inclination, declination;
};
const OfficialCase officialCases[] = {
    {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 83.21, 1.28},
    {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, -14.93, -0.16},
    {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, -72.00, 68.78},
    {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 83.26, 0.85},
    {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, -15.08, -0.15},
    {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, -72.19, 68.21},
    {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 83.24, 2.59},
    {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, -14.65, -0.24},
    {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, -71.92, 68.49},
    {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 83.29, 2.16},
    {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, -14.81, -0.23},
    {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, -72.10, 67.93},
};
constexpr double componentToleranceNt = 0.051;  // half the last published digit and a hair
constexpr double angleToleranceDeg = 0.01;

TEST(Wmm, BuiltInModelMatchesTheOfficialTestValues) {
    for (const auto& c : officialCases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.heightKm << " km " << c.latitude << ", " << c.longitude);
        const auto f = scatter::evaluateField(scatter::wmm2025(), c.latitude, c.longitude, c.heightKm, c.year);
        EXPECT_NEAR(f.north, c.x, componentToleranceNt);
        EXPECT_NEAR(f.east, c.y, componentToleranceNt);
        EXPECT_NEAR(f.down, c.z, componentToleranceNt);
        EXPECT_NEAR(f.inclinationDeg, c.inclination, angleToleranceDeg);
        EXPECT_NEAR(f.declinationDeg, c.declination, angleToleranceDeg);
        // The field direction the scans use: the same angles in radians, as singles.
        const auto direction = scatter::fieldDirectionAt(scatter::exactFieldModel(c.year), static_cast<float>(c.latitude),
                                                         static_cast<float>(c.longitude), static_cast<float>(c.heightKm));
        EXPECT_NEAR(direction.dip * 57.29577951, c.inclination, angleToleranceDeg);
        EXPECT_NEAR(direction.declination * 57.29577951, c.declination, angleToleranceDeg);
    }
}

TEST(Wmm, PolesGiveAFiniteFieldWithoutDeclination) {
    for (const double latitude : {90.0, -90.0}) {
        const auto f = scatter::evaluateField(scatter::wmm2025(), latitude, 0, 110, 2026.0);
        EXPECT_TRUE(std::isfinite(f.inclinationDeg));
        EXPECT_GT(std::fabs(f.inclinationDeg), 70.0);
        EXPECT_TRUE(std::isfinite(f.declinationDeg));
    }
}

TEST(FieldModelEpoch, DatesAndTypedEpochs) {
    // Held to the model's span.
    EXPECT_EQ(scatter::epochOfDate(2024, 100), 2025.0);
    EXPECT_EQ(scatter::epochOfDate(2031, 0), 2030.0);
    EXPECT_EQ(scatter::epochOfDate(2026, 0), 2026.0);
    EXPECT_DOUBLE_EQ(scatter::epochOfDate(2028, 183), 2028.5);  // a leap year
    struct Case {
        const char* text;
        bool accepted;
        double epoch;
    };
    const Case cases[] = {{"2026.5", true, 2026.5}, {"2025", true, 2025.0}, {"2030.0", true, 2030.0},
                          {"1990", false, 0},       {"2030.01", false, 0},  {"x", false, 0},
                          {"", false, 0},           {"2026x", false, 0},    {"nan", false, 0},
                          // decimal only, with no blanks on either side
                          {" 2026", false, 0},      {"2026 ", false, 0},    {"0x7E9", false, 0},
                          {"2.026e3", false, 0},    {"+2026", false, 0},    {"2026.", true, 2026.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double epoch = 0;
        std::string error;
        EXPECT_EQ(scatter::parseEpoch(c.text, epoch, error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(epoch, c.epoch);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
    EXPECT_EQ(scatter::fieldModelLabel(scatter::exactFieldModel(2026.0)), "WMM 2026.0");
    EXPECT_EQ(scatter::fieldModelLabel(scatter::exactFieldModel(2029.99)), "WMM 2029.9");
}

}  // namespace
