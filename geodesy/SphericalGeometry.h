// Great circles on the spherical Earth (radius 6365 km).
#pragma once

#include <cmath>

#include "geodesy/Constants.h"
#include "geodesy/GeoPoint.h"

namespace geodesy {

// atan(x / sqrt(1 - x^2)), radians. At |x| >= 1 it gives the limit +-pi/2.
float arcsin(float x);
// Radians, 0..pi; exactly 0 at 1 and pi (single) at -1; beyond +-1 the limit value.
// Inline: a traced locus takes it at every point.
inline float arccos(float x) {
    // Exactly 1 and -1 are the program's own cases; beyond them (from
    // rounding) the nearer limit is taken: 0 above 1, pi below -1.
    if (x >= 1.0f) {
        return 0.0f;
    }
    if (x <= -1.0f) {
        return piSingle;
    }
    const double xd = x;
    return static_cast<float>(static_cast<double>(arccosHalfPi) - std::atan(xd / std::sqrt(1.0 - xd * xd)));
}

struct BearingDistance {
    float bearing = 0;   // initial course, radians clockwise from true north, 0..2 pi
    float distance = 0;  // central angle, radians (x 6365 gives km)
};
// Both points in radian form (longitude EAST positive).
BearingDistance bearingAndDistance(float latitude1, float longitude1, float latitude2, float longitude2);

// Start in west-radian form; returns west-radian form, longitude brought into 0..2 pi.
// bearing radians clockwise from north, distance the central angle in radians.
GeoPoint destinationPoint(float bearing, float distance, float latitude1, float westLongitude1);

}  // namespace geodesy
