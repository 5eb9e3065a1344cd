// How far the exact model's deviation sum can move away from a point where
// it has been computed: the bound that lets the exact area searches pass
// over pixels that provably hold no mark, without computing them.
//
// The sum is 180 degrees less the two stations' field angles; a field angle
// is the angle between the field line at the scatter point and the straight
// line from there to the station. Positions are (latitude, longitude) in
// map form, and an angle gamma between two of them is taken on the unit
// sphere of those coordinates: the scatter computations' sphere (radius
// R = earthRadiusKm, the scatter point h above it) and the exact model's
// ellipsoid (WGS-84, WMM's field h above it, the field's direction turned
// into the local frame at the same latitude and longitude) both hang on it.
// Moving the point by gamma:
//  - the field's direction turns by at most G D / (F - G D): D <=
//    (a^2 / b + h) gamma bounds the straight distance moved at the
//    scattering height above the ellipsoid (no radius of curvature of the
//    ellipsoid exceeds a^2 / b), F is the field's strength at the first point
//    and G bounds the Frobenius norm of the field's gradient (nT/km) on and
//    near that straight path;
//  - the line to a station turns by at most asin(d / r): d <= (R + h) gamma
//    is the distance the scatter point moves, r its slant range;
// a field angle moves by at most the field's turn plus its line's turn, and
// the sum by twice the field's turn plus both lines' turns.
//
// G, by degree n of the model (coefficients g, h at the epoch searched,
// |g_n| the root sum of the squares of the degree's (nT)), at geocentric
// radius r, reference radius a: the gradient's components are spherical
// harmonics of degree n + 2 on the sphere of radius r; their mean squares
// add up to (n + 1)(2n + 1)(n + 2)(2n + 3) / r^4 times that of the
// potential, a^2 (a / r)^(2n + 2) |g_n|^2 / (2n + 1); and no harmonic of
// degree l exceeds sqrt(2l + 1) times its root mean square. So
//   |grad B_n| <= sqrt((2n + 5)(n + 1)(n + 2)(2n + 3)) (a / r)^(n + 2) |g_n| / r,
// and for the dipole exactly 3 (a / r)^3 |g_1| sqrt(2 + 4 cos^2) / r, at most
// 3 sqrt(6) (a / r)^3 |g_1| / r. Every term falls as r grows; the nearest a
// straight path of length D between two points h above the ellipsoid comes
// to the centre is sqrt((b + h)^2 - D^2 / 4).
//
// The search computes the sum in single precision. Where both field angles
// lie at least alphaKeptOffEnds from 0 and 180 degrees, what it computes is
// within sumErrorDeg of the exact sum: the single positions of the station
// and the scatter point (a few thousandths of a km) turn the line of sight
// by under 1e-4 radian even at the shortest slant range (the height, 80 km
// at least here), the cosine of a field angle so by under 1e-4, and the
// angle by under 1e-4 / sin(alphaKeptOffEnds). The bound keeps the angles
// that far off the ends over the whole disc it proves.
#pragma once

#include "scatter/Wmm.h"

namespace scatter {

// The deviation sum, as the search computes it, at an evaluated point.
struct EvaluatedSum {
    float deltaDeg = 0;                // the signed sum, degrees
    float alpha0 = 0, alpha1 = 0;      // the field angles, radians
    float slant0Km = 0, slant1Km = 0;  // the slant ranges, km
    double fieldNt = 0;                // the field's total intensity F there, nT
};

// What the bound takes of the model and the height, made once per search
// (and again when the height changes).
struct DeviationBound {
    bool usable = false;             // false: nothing is proved (a height below 80 km)
    double gradientNtPerKm = 0;      // G
    double fieldKmPerRadian = 0;     // a^2 / b + h: D per radian of gamma
    double sphereKmPerRadian = 0;    // R + h: d per radian of gamma
};

// The largest disc proved, radians of gamma.
constexpr double largestKeptRadius = 0.05;
// The error of the computed sum where both field angles keep off the ends.
constexpr double sumErrorDeg = 0.1;
constexpr double alphaKeptOffEnds = 0.2;  // radians

// G for the coefficients (nT, indexed n (n + 1) / 2 + m, up to degree nMax)
// at geocentric radius radiusKm and beyond.
double fieldGradientBound(const WmmParallel::Coefficients& coefficients, int nMax, double radiusKm);
// The bound for the coefficients of a parallel (any: they are the model's at
// the time searched) at height heightKm.
DeviationBound deviationBoundOf(const WmmParallel& parallel, double heightKm);

// The angle gamma (radians) around an evaluated point within which the sum,
// as the search computes it, keeps the point's sign and stays at least
// keepOffDeg from 0: 0 when the bound proves no disc larger than
// usefulFrom (radians; a search asks for no disc smaller than its pixels'
// boxes).
double keptSignRadius(const DeviationBound& bound, const EvaluatedSum& at, float keepOffDeg, double usefulFrom = 0);

}  // namespace scatter
