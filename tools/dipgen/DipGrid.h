// The dip table the program reads ("magdipv2.dat"): 56 rows from 10 N to
// 65 N, each of 81 values from 55 W to 135 W, every value the inclination in
// 1/300 degree as a signed 16-bit little-endian integer, no header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dipgen/Wmm.h"

namespace dipgen {

constexpr int dipColumns = 81;  // j: west longitude 55 + j degrees
constexpr int dipRows = 56;     // i: latitude 10 + i degrees
constexpr int firstLatitude = 10;
constexpr int firstWestLongitude = 55;
constexpr double dipUnitsPerDegree = 300;

// Model altitude and epoch limits that the generator accepts.
constexpr double defaultEpoch = 2026.0;
constexpr double defaultHeightKm = 110;
constexpr double minHeightKm = -1;   // the model is specified from 1 km below the ellipsoid
constexpr double maxHeightKm = 850;  // to 850 km above it

struct DipGridOptions {
    double epoch = defaultEpoch;        // decimal year
    double heightKm = defaultHeightKm;  // above the WGS-84 ellipsoid
};

// Empty when the options suit the model, else a sentence saying what is wrong.
std::string checkOptions(const WmmModel& model, const DipGridOptions& options);

// One inclination in table units: degrees x 300, rounded to the nearest whole
// number with halves to even (the default rounding mode).
std::int16_t dipUnits(double inclinationDeg);

// Values in file order: record k = 81 i + j is latitude 10 + i, west longitude 55 + j.
std::vector<std::int16_t> computeDipGrid(const WmmModel& model, const DipGridOptions& options);

// The file's bytes: each value low byte first.
std::vector<std::uint8_t> encodeDipGrid(const std::vector<std::int16_t>& values);

}  // namespace dipgen
