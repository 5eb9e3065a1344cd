// The World Magnetic Model: a spherical-harmonic model of the main field,
// Gauss coefficients g, h (nT) at an epoch with their secular variation
// (nT per year), evaluated by full synthesis with Schmidt semi-normalised
// associated Legendre functions. The program's exact field model and the
// data tools (tools/dipgen) share this one implementation.
//
// Positions are geodetic on the WGS-84 ellipsoid: latitude in degrees, north
// positive; longitude in degrees, EAST positive; height in km above the
// ellipsoid. Times are decimal years (2026.0 is the start of 2026).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace scatter {

struct WmmModel {
    std::string name;
    double epoch = 0;  // decimal year of the main-field coefficients
    int nMax = 0;      // highest degree
    // Indexed n * (n + 1) / 2 + m for degree n and order m (index 0 unused).
    std::vector<double> g, h;        // nT
    std::vector<double> gDot, hDot;  // nT per year
};

// The highest degree a model may have (WMM uses 12).
constexpr int wmmMaxDegree = 15;

// The WGS-84 ellipsoid (semi-major axis, km; flattening) and the models'
// reference radius a (km) of the spherical harmonics.
constexpr double wgs84SemiMajorAxisKm = 6378.137;
constexpr double wgs84Flattening = 1 / 298.257223563;
constexpr double wmmReferenceRadiusKm = 6371.2;

// The built-in WMM2025 (epoch 2025.0, degree 12).
const WmmModel& wmm2025();

// A model is valid for the five years after its epoch, both ends included.
double validFrom(const WmmModel& model);
double validUntil(const WmmModel& model);

struct FieldElements {
    double north = 0;  // X, nT
    double east = 0;   // Y, nT
    double down = 0;   // Z, nT
    double horizontal = 0;      // H, nT
    double total = 0;           // F, nT
    double inclinationDeg = 0;  // I, degrees below the horizontal (north hemisphere positive)
    double declinationDeg = 0;  // D, degrees east of true north
};

// Where a pair of degrees (pair k: degrees 2k + 1 and 2k + 2) begins in the
// paired terms: the pairs before it hold 3, 5, 7, ... orders.
constexpr int wmmPairOffset(int pair) { return pair * (pair + 2); }

// What the synthesis needs of one latitude, height and time: the Legendre
// functions and the radial factors. Computing it once serves every longitude
// along a parallel (a map row).
struct WmmParallel {
    double latitudeDeg = 0;  // geodetic, degrees
    double cosLat = 0, sinLat = 0;  // of the geocentric latitude
    double psi = 0;                 // geocentric minus geodetic latitude, radians
    double cosPsi = 1, sinPsi = 0;  // its cosine and sine, for the turn to the geodetic frame
    int nMax = 0;
    // P(n, m) and its derivative, kept for the degrees in pairs (1 and 2, 3
    // and 4, ...) that the synthesis sums side by side: entry
    // wmmPairOffset(pair) + m holds order m of both degrees of the pair
    // (order n + 1 of the second degree alone, the first's lane 0 there).
    static constexpr int pairs = (wmmMaxDegree + 1) / 2;
    static constexpr int pairEntries = pairs * (pairs + 2);
    std::array<std::array<double, 2>, pairEntries> pairedP{}, pairedDP{};
    std::array<double, wmmMaxDegree + 1> radialPower{};  // (a / r)^(n + 2)
    // The coefficients at the time asked for (nT), indexed as the model's;
    // shared by every parallel made for the same model and time.
    struct Coefficients {
        std::vector<double> g, h;
    };
    std::shared_ptr<const Coefficients> coefficients;
};
WmmParallel wmmParallel(const WmmModel& model, double latitudeDeg, double heightKm, double decimalYear);
// The field at a longitude (degrees, east positive) on that parallel.
FieldElements evaluateField(const WmmParallel& parallel, double longitudeDeg);
// Its inclinationDeg alone (the same bits), for the many searches that need
// no more.
double inclinationAt(const WmmParallel& parallel, double longitudeDeg);
// Its inclinationDeg and declinationDeg (the same bits), for the searches
// that need the field's direction only.
struct FieldDirectionDeg {
    double inclinationDeg = 0, declinationDeg = 0;
};
FieldDirectionDeg directionAt(const WmmParallel& parallel, double longitudeDeg);
// directionAt (the same bits) and the total intensity F (nT) from the same
// sums, for the searches that bound how fast the direction can turn.
struct FieldDirectionAndTotal {
    FieldDirectionDeg direction;
    double totalNt = 0;
};
FieldDirectionAndTotal directionAndTotalAt(const WmmParallel& parallel, double longitudeDeg);

// The field at a geodetic position and time. At the poles (geocentric
// latitude +-90 degrees) the east component has no direction to refer to:
// it is given as 0 there, so the declination is 0 and the result finite.
FieldElements evaluateField(const WmmModel& model, double latitudeDeg, double longitudeDeg,
                            double heightKm, double decimalYear);

}  // namespace scatter
