#include "geodesy/SphericalGeometry.h"

#include <cmath>
#include <cstdlib>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"

namespace geodesy {

namespace {

// -1, 0 or +1.
double signOf(double v) {
    return static_cast<double>((v > 0.0) - (v < 0.0));
}

// pi/2 as atan gives it for an infinite argument: the limit of arcsin at +-1.
constexpr float arcsinLimit = 1.57079632679489662f;

}  // namespace

float arcsin(float x) {
    // At |x| >= 1 the quotient below is infinite or the root imaginary; the
    // result is the limit +-pi/2 (what atan gives for an infinite quotient),
    // so a value that rounding pushed just past 1 still lands on the pole.
    if (x >= 1.0f) {
        return arcsinLimit;
    }
    if (x <= -1.0f) {
        return -arcsinLimit;
    }
    const double xd = x;
    return static_cast<float>(std::atan(xd / std::sqrt(1.0 - xd * xd)));
}

BearingDistance bearingAndDistance(float latitude1, float longitude1, float latitude2, float longitude2) {
    const double phi1 = latitude1;
    const double phi2 = latitude2;
    const float deltaLambda = static_cast<float>(static_cast<double>(longitude2) - longitude1);

    const float c = static_cast<float>(std::sin(phi1) * std::sin(phi2) +
                                       std::cos(phi1) * std::cos(phi2) * std::cos(static_cast<double>(deltaLambda)));

    // Antipodal points (or rounding that takes c to -1 or below): every course
    // leads there. The limit returned is distance pi (the single of this
    // operation) and the course due north, bearing 0.
    if (c <= -1.0f) {
        return BearingDistance{0.0f, piSingle};
    }

    float distance = 0.0f;
    if (c < 1.0f) {
        const double cd = c;
        distance = static_cast<float>(static_cast<double>(bearingHalfPi) - std::atan(cd / std::sqrt(1.0 - cd * cd)));
    }

    const float y = static_cast<float>(std::sin(phi2) - std::sin(phi1) * static_cast<double>(c));
    const float x = static_cast<float>(std::cos(phi1) * std::sin(static_cast<double>(distance)));

    // q is the cosine of the bearing. Two distinct points so close that c
    // rounds to 1 leave x = 0 with y != 0: the limit is the course straight to
    // the other latitude, north (q = 1) when y > 0 and south (q = -1) when
    // y < 0, whatever the sign of the zero in x.
    float q = 1.0f;
    if (x != 0.0f) {
        q = static_cast<float>(static_cast<double>(y) / x);
    } else if (y != 0.0f) {
        q = y > 0.0f ? 1.0f : -1.0f;
    }

    float bearing = 0.0f;
    if (q >= 1.0f) {
        bearing = 0.0f;
    } else if (q <= -1.0f) {
        bearing = piSingle;
    } else {
        const double qd = q;
        bearing = static_cast<float>(static_cast<double>(bearingHalfPi) - std::atan(qd / std::sqrt(1.0 - qd * qd)));
    }

    // Point 2 to the west: the course is measured the other way round.
    if (std::sin(static_cast<double>(deltaLambda)) < 0.0) {
        bearing = static_cast<float>(twoPiDouble - bearing);
    }
    return BearingDistance{bearing, distance};
}

GeoPoint destinationPoint(float bearing, float distance, float latitude1, float westLongitude1) {
    const double theta = bearing;
    const double d = distance;
    const double phi1 = latitude1;

    const float s = static_cast<float>(std::sin(phi1) * std::cos(d) + std::cos(phi1) * std::sin(d) * std::cos(theta));
    float latitude2 = arcsin(s);

    // Held off the poles at +-89.9 degrees, so that the longitude step below
    // never divides by the cosine of a pole.
    if (std::fabs(static_cast<double>(latitude2)) > destinationLatitudeLimit) {
        latitude2 = static_cast<float>(signOf(latitude2) * static_cast<double>(89.9f) * piDouble / 180.0);
    }
    const double phi2 = latitude2;

    // The cosine of the longitude difference. A start latitude of exactly
    // +-90 degrees leaves a divisor of (nearly) zero: the quotient is then
    // infinite or not a number, and both are taken like |c| > 0.99999, so the
    // longitude is kept (every meridian passes through the pole).
    const float c = static_cast<float>((std::cos(d) - std::sin(phi1) * std::sin(phi2)) / (std::cos(phi2) * std::cos(phi1)));

    float westLongitude2 = westLongitude1;
    if (std::fabs(c) <= destinationNearUnity) {
        // An eastward bearing (0..pi) lowers the west-positive longitude.
        westLongitude2 = static_cast<float>(static_cast<double>(westLongitude1) -
                                            signOf(piDouble - theta) * static_cast<double>(arccos(c)));
    }

    // Normalised once into 0..2 pi.
    if (westLongitude2 < 0.0f) {
        westLongitude2 = static_cast<float>(static_cast<double>(westLongitude2) + twoPiDouble);
    } else if (static_cast<double>(westLongitude2) > twoPiDouble) {
        westLongitude2 = static_cast<float>(static_cast<double>(westLongitude2) - twoPiDouble);
    }
    return GeoPoint{latitude2, westLongitude2};
}

}  // namespace geodesy
