// The World Magnetic Model: a spherical-harmonic model of the main field,
// Gauss coefficients g, h (nT) at an epoch with their secular variation
// (nT per year), evaluated by full synthesis with Schmidt semi-normalised
// associated Legendre functions.
//
// Positions are geodetic on the WGS-84 ellipsoid: latitude in degrees, north
// positive; longitude in degrees, EAST positive; height in km above the
// ellipsoid. Times are decimal years (2026.0 is the start of 2026).
#pragma once

#include <string>
#include <vector>

namespace dipgen {

struct WmmModel {
    std::string name;
    double epoch = 0;  // decimal year of the main-field coefficients
    int nMax = 0;      // highest degree
    // Indexed n * (n + 1) / 2 + m for degree n and order m (index 0 unused).
    std::vector<double> g, h;        // nT
    std::vector<double> gDot, hDot;  // nT per year
};

// A model is valid for the five years after its epoch, both ends included.
double validFrom(const WmmModel& model);
double validUntil(const WmmModel& model);

// Reads the coefficient JSON: arrays "main_field_coeff_g", "main_field_coeff_h",
// "secular_var_coeff_g", "secular_var_coeff_h" in the index order above,
// "n_max", "epoch" and "name". Returns false with a message when a key is
// missing or an array is shorter than n_max asks for.
bool parseWmmJson(const std::string& text, WmmModel& model, std::string& error);

struct FieldElements {
    double north = 0;  // X, nT
    double east = 0;   // Y, nT
    double down = 0;   // Z, nT
    double horizontal = 0;      // H, nT
    double total = 0;           // F, nT
    double inclinationDeg = 0;  // I, degrees below the horizontal (north hemisphere positive)
    double declinationDeg = 0;  // D, degrees east of true north
};

// The field at a geodetic position and time. The geocentric latitude of the
// position must not be +-90 degrees (the east component is undefined there);
// everywhere else the result is finite.
FieldElements evaluateField(const WmmModel& model, double latitudeDeg, double longitudeDeg,
                            double heightKm, double decimalYear);

}  // namespace dipgen
