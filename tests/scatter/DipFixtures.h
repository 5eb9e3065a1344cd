// Dip tables for the tests: small ones built in the tests, and the bundled
// one. Each is allocated on its own on the heap, so that a read outside its
// 81 x 56 elements lands in the sanitizer's red zone when the tests run under
// -DQUORVANE_SANITIZE=ON.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "scatter/DipTable.h"

namespace scatter::testing {

// A table whose element (j, i) is dipDeg(west longitude 55 + j, latitude
// 10 + i) in 1/300 degree, rounded to a whole number as the file holds it.
template <typename DipDegrees>
std::unique_ptr<DipTable> makeDipTable(DipDegrees dipDeg) {
    auto table = std::make_unique<DipTable>();
    for (int i = 0; i < dipRows; ++i) {
        for (int j = 0; j < dipColumns; ++j) {
            const double units = std::nearbyint(dipDeg(55.0 + j, 10.0 + i) * 300.0);
            table->values[static_cast<std::size_t>(j + dipColumns * i)] = static_cast<float>(units);
        }
    }
    return table;
}

// Dip rising evenly with latitude, the same on every meridian: lines of
// equal dip run due east-west. 30 degrees at 10 N, 85 at 65 N.
inline std::unique_ptr<DipTable> latitudeOnlyTable() {
    return makeDipTable([](double, double lat) { return 20.0 + lat; });
}

// The bundled magdipv2.dat as the program reads it.
inline std::unique_ptr<DipTable> bundledDipTable() {
    std::ifstream file(std::filesystem::path(QUORVANE_DATA_DIR) / "magdipv2.dat", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto table = std::make_unique<DipTable>();
    EXPECT_TRUE(parseDipTable(bytes, *table));
    return table;
}

}  // namespace scatter::testing
