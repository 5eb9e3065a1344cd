// The deviation sum of a clicked scatterer against cases worked by hand.
//
// Everything lies in one meridian plane: the scatter point P, 110 km above
// 40 N 90 W, and two stations on the same meridian, one north and one south
// of it. The dip table rises evenly with latitude (20 degrees plus the
// latitude, equal-dip lines running east-west), so at P the field line lies
// in that plane too, pointing north and down at the dip I = 60 degrees.
//
// In the plane, with angles at P counted from the nadir (towards the
// station's side), a station at central angle s from P's ground point is
// seen at
//     theta = atan( R sin s / ((R + h) - R cos s) ),    R = 6365, h = 110 km,
// and the field line runs at 90 - I = 30 degrees from the nadir towards the
// north. The angles between the field line and the two lines of sight are
//     north station: |30 - theta_N|,   south station: 30 + theta_S,
// and the deviation sum is 180 degrees minus the two.
//
// Case 1: stations 5 degrees north (45 N) and 7 degrees south (33 N):
//     theta_N = atan(554.746 / 134.221) = 76.3987
//     theta_S = atan(775.698 / 157.444) = 78.5265
//     angles 46.3987 and 108.5265: sum of deviations 25.0748 degrees.
// Case 2: both stations half a degree away (40.5 N, 39.5 N):
//     theta = atan(55.544 / 110.242) = 26.7407 on both sides, less than 30,
//     angles 3.2593 and 56.7407: 120 degrees, twice the dip, whatever the
//     (small) distance.
#include <gtest/gtest.h>

#include <cmath>

#include "DipFixtures.h"
#include "scatter/AreaSearch.h"

namespace {

TEST(WorkedDeviation, TwoStationsOnTheScatterPointsMeridian) {
    const auto table = scatter::testing::latitudeOnlyTable();
    scatter::DipCell cell;
    const scatter::FieldModel model = scatter::tableFieldModel(*table, cell);
    scatter::ScatterGeometry geometry;
    geometry.height = 110;
    scatter::updateScatterGeometry(geometry);

    struct Case {
        const char* name;
        float northLatitude, southLatitude;
        double deviation;  // degrees, worked above
    };
    const Case cases[] = {
        {"5 degrees north, 7 south", 45.0f, 33.0f, 25.0748},
        {"half a degree either side", 40.5f, 39.5f, 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const scatter::StationRecord north = {c.northLatitude, -90.0f, "north"};
        const scatter::StationRecord south = {c.southLatitude, -90.0f, "south"};
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "south station first" : "north station first");
            const scatter::ScattererView view =
                swapped ? scatter::viewScatterer(40.0f, -90.0f, south, north, geometry, model)
                        : scatter::viewScatterer(40.0f, -90.0f, north, south, geometry, model);
            EXPECT_NEAR(std::fabs(view.delta), c.deviation, 0.01);
            EXPECT_FALSE(view.reflects);
        }
    }
}

}  // namespace
