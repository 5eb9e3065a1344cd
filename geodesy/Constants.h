// The geodesy constants, each exactly as the program holds it. Several
// pi-related values differ in their last digits from use to use; every
// operation names the one it uses, and results depend on that choice.
#pragma once

namespace geodesy {

// Radius of the spherical Earth, km.
constexpr double earthRadiusKm = 6365.0;

// Degrees to radians: a truncated pi/180 held in double (0.0174532925194444).
constexpr double degToRad = 0.017453292519444445;
// Radians to degrees.
constexpr double radToDeg = 57.29577951;

// pi, 2 pi and pi/2 held in double.
constexpr double piDouble = 3.1415926535;
constexpr double twoPiDouble = 6.283185307;
constexpr double halfPiDouble = 1.57079632675;

// pi/2 in arccos: the single 1.570796 (1.570796012878418).
constexpr float arccosHalfPi = 1.570796f;
// pi in arccos and bearingAndDistance: the single nearest pi (3.1415927410125732).
constexpr float piSingle = 3.14159265358979f;
// pi/2 in bearingAndDistance: 1.57079, 0.00036 degrees short of pi/2.
constexpr float bearingHalfPi = 1.57079f;

// destinationPoint holds latitudes off the poles at 89.9 degrees:
// the single 89.9 times 3.1415926535 / 180 = 1.5690510241296665.
constexpr double destinationLatitudeLimit = static_cast<double>(89.9f) * piDouble / 180.0;
// Near-unity limit of the longitude-difference cosine in destinationPoint.
constexpr float destinationNearUnity = 0.99999f;

}  // namespace geodesy
