// The field angle of a station seen from a scatter point, worked out
// independently of the program: plain 3-D vectors in double precision.
#pragma once

#include <cmath>

#include "geodesy/SphericalGeometry.h"
#include "scatter/FieldGeometry.h"

namespace fieldref {

// ---------------------------------------------------------------------------
// Independent reference in double: plain 3-D vectors on the sphere of radius
// 6365 km, positions in west-radian form. Magnetic south is the horizontal
// direction at the declination plus 180 degrees; the field line has cos I
// along it and sin I upwards.

struct Vec {
    double x, y, z;
};
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec operator*(double k, Vec a) {
    return {k * a.x, k * a.y, k * a.z};
}
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Reference {
    double alpha;      // radians
    double range;      // km
    double eastShare;  // component along magnetic east of the unit vector to the station
};

inline Reference reference(geodesy::GeoPoint station, const scatter::ScatterPoint& sp, double h) {
    const double phi = sp.ground.latitude;
    const double lambda = -static_cast<double>(sp.ground.longitude);  // east-positive
    const Vec up{std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
    const Vec north{-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda), std::cos(phi)};
    const Vec east{-std::sin(lambda), std::cos(lambda), 0.0};
    const double rho = sp.field.declination;
    const double dip = sp.field.dip;
    const Vec magneticSouth = -1.0 * (std::cos(rho) * north + std::sin(rho) * east);
    const Vec magneticEast = -std::sin(rho) * north + std::cos(rho) * east;
    const Vec field = std::cos(dip) * magneticSouth + std::sin(dip) * up;

    const double phiT = station.latitude;
    const double lambdaT = -static_cast<double>(station.longitude);
    const Vec stationAt =
        6365.0 * Vec{std::cos(phiT) * std::cos(lambdaT), std::cos(phiT) * std::sin(lambdaT), std::sin(phiT)};
    const Vec toStation = stationAt - (6365.0 + h) * up;
    const double r = std::sqrt(dot(toStation, toStation));
    return Reference{std::acos(dot(toStation, field) / r), r, dot(toStation, magneticEast) / r};
}

}  // namespace fieldref
