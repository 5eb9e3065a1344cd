// The expected echo loss against perpendicular, and the shading's classes.
#include <gtest/gtest.h>

#include "scatter/AspectLoss.h"

namespace {

TEST(AspectLoss, CurveAndClasses) {
    struct Case {
        double deviationSumDeg;
        double lossDb;
        int lossClass;
    };
    // The aspect angle is half the sum: 11 dB a degree to 2 degrees, 6 to 5,
    // 3 beyond.
    const Case cases[] = {
        {0.0, 0.0, 0},    {0.5, 2.75, 0},  {-0.5, 2.75, 0}, {1.0, 5.5, 1},
        {1.5, 8.25, 2},   {2.0, 11.0, 3},  {4.0, 22.0, -1}, {6.0, 28.0, -1},       {10.0, 40.0, -1},
        {20.0, 55.0, -1}, {-20.0, 55.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviationSumDeg);
        EXPECT_NEAR(scatter::aspectLossDb(c.deviationSumDeg), c.lossDb, 1e-9);
        EXPECT_EQ(scatter::lossClassOf(scatter::aspectLossDb(c.deviationSumDeg)), c.lossClass);
    }
    // The classes' edges belong to the class below.
    EXPECT_EQ(scatter::lossClassOf(3.0), 0);
    EXPECT_EQ(scatter::lossClassOf(3.0001), 1);
    EXPECT_EQ(scatter::lossClassOf(20.0), 3);
    EXPECT_EQ(scatter::lossClassOf(20.0001), -1);
}

}  // namespace
