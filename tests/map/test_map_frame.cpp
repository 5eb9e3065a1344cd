// Screen pixels to positions: the read-out's conversion of the map frame.
#include <gtest/gtest.h>

#include "geodesy/GridSquare.h"
#include "map/MapFrame.h"

namespace {

TEST(PixelToGeo, CornersOfTheView) {
    map::MapFrame frame;  // view (20, 14) - (619, 262): 600 x 249 pixels
    frame.topLatitude = 60.0f;
    frame.bottomLatitude = 20.0f;
    frame.leftLongitude = -130.0f;
    frame.rightLongitude = -60.0f;

    // The top-left pixel is exactly (N, W).
    const map::PixelPosition topLeft = map::pixelToGeo(20, 14, frame);
    EXPECT_EQ(topLeft.point.latitude, 60.0f);
    EXPECT_EQ(topLeft.point.longitude, -130.0f);
    EXPECT_EQ(topLeft.gridSquare, geodesy::geoToGridSquare(60.0f, -130.0f));
    EXPECT_EQ(topLeft.gridSquare, "CP50AA");

    // The bottom-right pixel stops one pixel's worth short of (S, E).
    const map::PixelPosition bottomRight = map::pixelToGeo(619, 262, frame);
    EXPECT_FLOAT_EQ(bottomRight.point.latitude, 20.0f + 40.0f / 249.0f);
    EXPECT_FLOAT_EQ(bottomRight.point.longitude, -60.0f - 70.0f / 600.0f);
    EXPECT_EQ(bottomRight.gridSquare, geodesy::geoToGridSquare(bottomRight.point.latitude, bottomRight.point.longitude));

    // The middle column is halfway in longitude.
    const map::PixelPosition middle = map::pixelToGeo(320, 138, frame);
    EXPECT_FLOAT_EQ(middle.point.longitude, -95.0f);
    EXPECT_FLOAT_EQ(middle.point.latitude, 60.0f - 124.0f * 40.0f / 249.0f);
}

TEST(PixelToGeo, TopEdgeAtNinetyDegreesShowsFieldS) {
    map::MapFrame frame;
    frame.topLatitude = 90.0f;
    frame.bottomLatitude = 0.0f;
    frame.leftLongitude = -180.0f;
    frame.rightLongitude = 180.0f;
    EXPECT_EQ(map::pixelToGeo(20, 14, frame).gridSquare, "AS00AA");
    EXPECT_EQ(map::pixelToGeo(20, 15, frame).gridSquare.substr(0, 2), "AR");
}

}  // namespace
