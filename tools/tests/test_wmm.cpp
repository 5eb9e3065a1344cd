#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/AtomicFile.h"
#include "dipgen/Wmm.h"
#include "TestSupport.h"
#include "../../tests/support/Wmm2025TestValues.h"

namespace {

using toolstest::wmm2025;

TEST(WmmModel, ReadsTheCommittedCoefficients) {
    const auto& m = wmm2025();
    EXPECT_EQ(m.nMax, 12);
    EXPECT_EQ(m.epoch, 2025.0);
    EXPECT_EQ(m.g.size(), 91u);
    // g(1,0), g(1,1), h(1,1) and their yearly change as published for WMM2025.
    EXPECT_EQ(m.g[1], -29351.8);
    EXPECT_EQ(m.g[2], -1410.8);
    EXPECT_EQ(m.h[2], 4545.4);
    EXPECT_EQ(m.gDot[1], 12.0);
    EXPECT_EQ(validFrom(m), 2025.0);
    EXPECT_EQ(validUntil(m), 2030.0);
}

// The published test values, one table with the program's own field model tests.
const auto& officialCases = testsupport::wmm2025TestValues;
constexpr double componentToleranceNt = testsupport::wmmComponentToleranceNt;
constexpr double angleToleranceDeg = testsupport::wmmAngleToleranceDeg;

TEST(WmmModel, MatchesTheOfficialTestValues) {
    for (const auto& c : officialCases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.heightKm << " km " << c.latitude << ", " << c.longitude);
        const auto f = dipgen::evaluateField(wmm2025(), c.latitude, c.longitude, c.heightKm, c.year);
        EXPECT_NEAR(f.north, c.x, componentToleranceNt);
        EXPECT_NEAR(f.east, c.y, componentToleranceNt);
        EXPECT_NEAR(f.down, c.z, componentToleranceNt);
        EXPECT_NEAR(f.horizontal, c.h, componentToleranceNt);
        EXPECT_NEAR(f.total, c.f, componentToleranceNt);
        EXPECT_NEAR(f.inclinationDeg, c.inclination, angleToleranceDeg);
        EXPECT_NEAR(f.declinationDeg, c.declination, angleToleranceDeg);
    }
}

TEST(WmmModel, RefusesIncompleteCoefficientFiles) {
    struct Case {
        const char* what;
        std::string json;
    };
    const Case cases[] = {
        {"not JSON", "{ nope"},
        {"no n_max", R"({"epoch": 2025, "main_field_coeff_g": [0]})"},
        {"n_max 0", R"({"n_max": 0, "epoch": 2025})"},
        {"arrays too short", R"({"n_max": 2, "epoch": 2025, "main_field_coeff_g": [0,1,2],
            "main_field_coeff_h": [0,1,2], "secular_var_coeff_g": [0,1,2], "secular_var_coeff_h": [0,1,2]})"},
        {"a text among the figures", R"({"n_max": 1, "epoch": 2025, "main_field_coeff_g": [0,1,"x"],
            "main_field_coeff_h": [0,1,2], "secular_var_coeff_g": [0,1,2], "secular_var_coeff_h": [0,1,2]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dipgen::WmmModel m;
        std::string error;
        EXPECT_FALSE(dipgen::parseWmmJson(c.json, m, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(WmmModel, AnAxialDipoleGivesTheTextbookField) {
    // With g(1,0) alone the field is an axial dipole: in the geocentric frame
    // tan I' = 2 tan(lat'), and the geodetic inclination is I' + (lat' - lat).
    // On the ellipsoid, tan(lat') = (1 - e^2) tan(lat).
    dipgen::WmmModel dipole;
    dipole.name = "dipole";
    dipole.epoch = 2025;
    dipole.nMax = 1;
    dipole.g = {0, -30000, 0};
    dipole.h = {0, 0, 0};
    dipole.gDot = {0, 100, 0};  // reaches -29900 nT one year later
    dipole.hDot = {0, 0, 0};
    const double f = 1 / 298.257223563, e2 = f * (2 - f);
    const double deg = 3.14159265358979323846 / 180;
    struct Case {
        double latitude, longitude;
    };
    const Case cases[] = {{0, 37}, {10, -55}, {40, -100}, {65, -135}, {-60, 120}, {89, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latitude);
        const double geocentric = std::atan((1 - e2) * std::tan(c.latitude * deg));
        const double expected = (std::atan(2 * std::tan(geocentric)) + geocentric) / deg - c.latitude;
        const auto field = dipgen::evaluateField(dipole, c.latitude, c.longitude, 0, 2025);
        EXPECT_NEAR(field.inclinationDeg, expected, 1e-9);
        EXPECT_NEAR(field.declinationDeg, 0, 1e-9);
        EXPECT_NEAR(field.east, 0, 1e-9);
    }
    // On the equator the field is horizontal, |g(1,0)| (a / r)^3 strong.
    const double equatorial = 30000 * std::pow(6371.2 / 6378.137, 3);
    EXPECT_NEAR(dipgen::evaluateField(dipole, 0, 0, 0, 2025).north, equatorial, 1e-6);
    EXPECT_NEAR(dipgen::evaluateField(dipole, 0, 0, 0, 2026).north, equatorial * 29900 / 30000, 1e-6);
}

}  // namespace

namespace {

// The program carries the same coefficients compiled in (scatter/Wmm2025.cpp)
// as the data tools read from tools/dipgen/wmm-2025.json.
TEST(WmmModel, BuiltInCoefficientsAreTheCommittedOnes) {
    const auto& file = wmm2025();
    const auto& builtIn = scatter::wmm2025();
    EXPECT_EQ(builtIn.epoch, file.epoch);
    EXPECT_EQ(builtIn.nMax, file.nMax);
    EXPECT_EQ(builtIn.g, file.g);
    EXPECT_EQ(builtIn.h, file.h);
    EXPECT_EQ(builtIn.gDot, file.gDot);
    EXPECT_EQ(builtIn.hDot, file.hDot);
}

}  // namespace
