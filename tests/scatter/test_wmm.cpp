// The built-in WMM2025 of the exact field model, and the epoch it runs at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scatter/FieldModel.h"
#include "scatter/Wmm.h"
#include "../support/Wmm2025TestValues.h"

namespace {

const auto& officialCases = testsupport::wmm2025TestValues;
constexpr double componentToleranceNt = testsupport::wmmComponentToleranceNt;
constexpr double angleToleranceDeg = testsupport::wmmAngleToleranceDeg;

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

// At a pole the declination has no meaning; the field itself is that of a
// point a hair beside the pole, seen from any meridian: its total, vertical
// and horizontal strength and its inclination do not depend on which way
// "north" points there.
TEST(Wmm, PolesGiveTheFieldBesideThem) {
    for (const double latitude : {90.0, -90.0}) {
        SCOPED_TRACE(latitude);
        const auto f = scatter::evaluateField(scatter::wmm2025(), latitude, 0, 110, 2026.0);
        const double beside = latitude > 0 ? 89.9999 : -89.9999;
        for (const double longitude : {0.0, 90.0, 200.0}) {
            SCOPED_TRACE(longitude);
            const auto near = scatter::evaluateField(scatter::wmm2025(), beside, longitude, 110, 2026.0);
            EXPECT_NEAR(f.total, near.total, 1.0);
            EXPECT_NEAR(f.down, near.down, 1.0);
            EXPECT_NEAR(f.horizontal, near.horizontal, 1.0);
            EXPECT_NEAR(f.inclinationDeg, near.inclinationDeg, 0.01);
        }
        EXPECT_TRUE(std::isfinite(f.declinationDeg));
    }
}

// The longitude terms of the synthesis are kept per longitude for the
// coefficients last used: a tilted dipole on the equator (where the field
// has a closed form) asked in turn at the same longitudes with two models,
// one of them changed in place, and two epochs must give each its own field.
TEST(Wmm, KeptLongitudeTermsFollowTheModelAndTheEpoch) {
    auto dipole = [](double g10, double g11, double h11, double g11Dot) {
        scatter::WmmModel model;
        model.name = "tilted dipole";
        model.epoch = 2025.0;
        model.nMax = 1;
        model.g = {0, g10, g11};
        model.h = {0, 0, h11};
        model.gDot = {0, 0, g11Dot};
        model.hDot = {0, 0, 0};
        return model;
    };
    scatter::WmmModel first = dipole(-30000, -2000, 5000, 100);
    const scatter::WmmModel second = dipole(-29000, 1500, -4000, 0);
    const double k = std::pow(6371.2 / 6378.137, 3);  // (a / r)^3 on the equator at height 0
    struct Case {
        const scatter::WmmModel* model;
        double g11Change;  // added in place to the first model's g(1,1) before asking
        double year;
        double longitude;
    };
    const Case cases[] = {
        {&first, 0, 2025, -72.5},  {&second, 0, 2025, -72.5}, {&first, 0, 2025, -72.5},
        {&first, 0, 2027, -72.5},  {&first, 0, 2025, 15.25},  {&first, 700, 2025, 15.25},
        {&first, 700, 2025, -72.5}, {&first, 0, 2025, -72.5},  {&second, 0, 2027, 15.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model->name << (c.model == &first ? " 1" : " 2") << " +" << c.g11Change
                                        << " " << c.year << " " << c.longitude);
        first.g[2] = -2000 + c.g11Change;
        const scatter::WmmModel& m = *c.model;
        const double g10 = m.g[1];
        const double g11 = m.g[2] + (c.year - m.epoch) * m.gDot[2];
        const double h11 = m.h[2];
        const double lambda = c.longitude * 3.14159265358979323846 / 180;
        const auto f = scatter::evaluateField(m, 0, c.longitude, 0, c.year);
        EXPECT_NEAR(f.north, -k * g10, 1e-6);
        EXPECT_NEAR(f.east, k * (g11 * std::sin(lambda) - h11 * std::cos(lambda)), 1e-6);
        EXPECT_NEAR(f.down, -2 * k * (g11 * std::cos(lambda) + h11 * std::sin(lambda)), 1e-6);
        // The dip alone is the same number.
        const scatter::WmmParallel parallel = scatter::wmmParallel(m, 0, 0, c.year);
        EXPECT_EQ(scatter::inclinationAt(parallel, c.longitude), f.inclinationDeg);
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
