// The independent field of the exact-model F2 tests: the WMM2025 field
// vector at 110 km, epoch 2026.0, on a 1-degree grid, computed once by the
// npm package geomagnetism (tools/dipgen/make-field-table.js) into
// tests/analyses/independent-field.csv, not by the program; and the
// deviation sum of a scatter point worked out with it.
#pragma once

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "scatter/StationRecord.h"

namespace testsupport {

struct FieldVector {
    double x = 0, y = 0, z = 0;
};
inline FieldVector operator-(FieldVector a, FieldVector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline FieldVector operator*(double k, FieldVector a) { return {k * a.x, k * a.y, k * a.z}; }
inline FieldVector operator+(FieldVector a, FieldVector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline double dot(FieldVector a, FieldVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline FieldVector unit(FieldVector a) { return (1 / std::sqrt(dot(a, a))) * a; }

class IndependentField {
public:
    IndependentField() {
        std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/analyses/independent-field.csv");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#' || line[0] == 'l') continue;
            std::istringstream fields(line);
            int lat = 0, lon = 0;
            FieldVector neD;
            char comma = 0;
            fields >> lat >> comma >> lon >> comma >> neD.x >> comma >> neD.y >> comma >> neD.z;
            nodes[{lat, lon}] = neD;
        }
    }
    std::size_t size() const { return nodes.size(); }
    // North, east, down (nT), interpolated bilinearly between the whole
    // degrees; the longitude is taken within -180..180 first.
    std::optional<FieldVector> at(double lat, double lon) const {
        while (lon > 180) lon -= 360;
        while (lon < -180) lon += 360;
        const int la = static_cast<int>(std::floor(lat)), lo = static_cast<int>(std::floor(lon));
        const double fa = lat - la, fo = lon - lo;
        FieldVector sum;
        for (const auto& [da, dob, w] : {std::tuple{0, 0, (1 - fa) * (1 - fo)}, std::tuple{1, 0, fa * (1 - fo)},
                                        std::tuple{0, 1, (1 - fa) * fo}, std::tuple{1, 1, fa * fo}}) {
            auto it = nodes.find({la + da, lo + dob});
            if (it == nodes.end()) return std::nullopt;
            sum = sum + w * it->second;
        }
        return sum;
    }

private:
    std::map<std::pair<int, int>, FieldVector> nodes;
};

inline const IndependentField& independentField() {
    static const IndependentField field;
    return field;
}

constexpr double fieldPi = 3.14159265358979323846;
constexpr double fieldRad = fieldPi / 180;

inline FieldVector upAt(double lat, double lon) {
    return {std::cos(lat * fieldRad) * std::cos(lon * fieldRad), std::cos(lat * fieldRad) * std::sin(lon * fieldRad),
            std::sin(lat * fieldRad)};
}

// The deviation sum (degrees) at the scatter point 110 km above (lat, lon):
// 180 degrees minus the two angles between the field line and the lines of
// sight to the stations, on the program's sphere of 6365 km, in double.
inline std::optional<double> independentDeviation(double lat, double lon, const scatter::StationRecord& s0,
                                                  const scatter::StationRecord& s1) {
    const auto field = independentField().at(lat, lon);
    if (!field) return std::nullopt;
    const double r = fieldRad;
    const FieldVector up = upAt(lat, lon);
    const FieldVector north = {-std::sin(lat * r) * std::cos(lon * r), -std::sin(lat * r) * std::sin(lon * r),
                               std::cos(lat * r)};
    const FieldVector east = {-std::sin(lon * r), std::cos(lon * r), 0};
    const FieldVector b = unit(field->x * north + field->y * east + (-field->z) * up);
    const FieldVector p = (6365.0 + 110.0) * up;
    double sum = 180;
    for (const auto* s : {&s0, &s1}) {
        const FieldVector u = unit(6365.0 * upAt(s->latitude, s->longitude) - p);
        sum -= std::acos(dot(u, -1.0 * b)) / r;
    }
    return sum;
}

}  // namespace testsupport
