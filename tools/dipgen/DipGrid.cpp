/*
 * Checks the generator's options against the model, evaluates the field on the table's
 * latitude-longitude lattice and turns each inclination into the table's little-endian 16-bit
 * bytes. main calls checkOptions first, then computeDipGrid, whose values go unchanged in order to
 * encodeDipGrid.
 */
#include "dipgen/DipGrid.h"

#include <cmath>
#include <cstdio>

namespace dipgen {

std::string checkOptions(const WmmModel& model, const DipGridOptions& options) {
    char text[200];
    // The range tests are negated so that a NaN, for which every comparison is false, is rejected
    // too.
    if (!(options.epoch >= validFrom(model) && options.epoch <= validUntil(model))) {
        std::snprintf(text, sizeof text, "epoch %.4g is outside the validity of %s (%.1f to %.1f)", options.epoch,
                      model.name.c_str(), validFrom(model), validUntil(model));
        return text;
    }
    if (!(options.heightKm >= minHeightKm && options.heightKm <= maxHeightKm)) {
        std::snprintf(text, sizeof text, "altitude %.4g km is outside the model's range (%.0f to %.0f km)",
                      options.heightKm, minHeightKm, maxHeightKm);
        return text;
    }
    return {};
}

// For example, 63.5 degrees gives 63.5 x 300 = 19050.
std::int16_t dipUnits(double inclinationDeg) {
    // |dip| <= 90 degrees, so the scaled value stays within +-27000.
    return static_cast<std::int16_t>(std::nearbyint(inclinationDeg * dipUnitsPerDegree));
}

std::vector<std::int16_t> computeDipGrid(const WmmModel& model, const DipGridOptions& options) {
    std::vector<std::int16_t> values;
    values.reserve(dipColumns * dipRows);
    // Rows are outer and columns inner, so value k = 81 i + j. For instance, i = 1 and j = 2 is
    // latitude 11, west longitude 57.
    for (int i = 0; i < dipRows; ++i) {
        for (int j = 0; j < dipColumns; ++j) {
            const double latitude = firstLatitude + i;
            // The table counts west longitude positive and evaluateField takes east positive, so
            // west 57 becomes east -57.
            const double eastLongitude = -(firstWestLongitude + j);
            const FieldElements field = evaluateField(model, latitude, eastLongitude, options.heightKm, options.epoch);
            values.push_back(dipUnits(field.inclinationDeg));
        }
    }
    return values;
}

std::vector<std::uint8_t> encodeDipGrid(const std::vector<std::int16_t>& values) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size() * 2);
    for (std::int16_t v : values) {
        // The unsigned cast keeps the two's-complement bits: -1 gives bytes FF FF, and 19050
        // (0x4A6A) gives 6A then 4A.
        const auto u = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

}  // namespace dipgen
