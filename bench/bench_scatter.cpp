// The scatter model's inner loop: every scanned map point takes its field
// with fieldDirectionAt (one cell refinement and two meridian searches) and
// one field angle per station. Measured on a smooth synthetic dip table
// rising with latitude, like the real one over North America.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include "geodesy/Constants.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"

namespace {

using scatter::DipTable;

// Dip from 45 degrees at 10 N to 80 at 65 N, a little steeper to the west.
std::unique_ptr<DipTable> smoothTable() {
    auto table = std::make_unique<DipTable>();
    for (int i = 0; i < scatter::dipRows; ++i) {
        for (int j = 0; j < scatter::dipColumns; ++j) {
            const double lat = 10.0 + i;
            const double west = 55.0 + j;
            const double dip = 45.0 + 0.6 * (lat - 10.0) + 0.04 * (west - 95.0) + 1.5 * std::sin(west * 0.1);
            table->values[static_cast<std::size_t>(j + scatter::dipColumns * i)] =
                static_cast<float>(std::nearbyint(dip * 300.0));
        }
    }
    return table;
}

// Scan points spread over the table's interior (map form, longitude east).
struct ScanPoint {
    float latitude;
    float longitude;
};
std::array<ScanPoint, 1024> scanPoints() {
    std::array<ScanPoint, 1024> points{};
    for (std::size_t k = 0; k < points.size(); ++k) {
        points[k].latitude = 15.0f + static_cast<float>((k * 37) % 450) * 0.1f;
        points[k].longitude = -(60.0f + static_cast<float>((k * 53) % 700) * 0.1f);
    }
    return points;
}

void BM_FieldDirectionAt(benchmark::State& state) {
    const auto table = smoothTable();
    const auto points = scanPoints();
    scatter::DipCell cell;
    std::size_t k = 0;
    for (auto _ : state) {
        const ScanPoint& p = points[k++ % points.size()];
        const scatter::FieldDirection field = scatter::fieldDirectionAt(p.latitude, p.longitude, *table, cell);
        benchmark::DoNotOptimize(field);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldDirectionAt);

void BM_RefineDipCell(benchmark::State& state) {
    const auto table = smoothTable();
    scatter::DipCell cell;
    int k = 0;
    for (auto _ : state) {
        // Alternate between cells, as a scan does when it crosses a cell edge.
        scatter::refineDipCell(*table, 20 + (k & 7), 25 + ((k >> 3) & 3), cell);
        ++k;
        benchmark::DoNotOptimize(cell.nodes);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefineDipCell);

void BM_LatitudeOfDip(benchmark::State& state) {
    const auto table = smoothTable();
    std::size_t k = 0;
    for (auto _ : state) {
        const float west = 60.0f + static_cast<float>(k % 70);
        const float dip = 50.0f + static_cast<float>(k % 25);
        const scatter::DipLatitude r = scatter::latitudeOfDip(*table, west, dip);
        benchmark::DoNotOptimize(r);
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LatitudeOfDip);

void BM_FieldAngle(benchmark::State& state) {
    const auto table = smoothTable();
    const auto points = scanPoints();
    scatter::DipCell cell;
    // One station (FN31PR, west-radian form) and scatter points with their fields.
    const geodesy::GeoPoint station{static_cast<float>(41.725 * geodesy::degToRad),
                                    static_cast<float>(72.708 * geodesy::degToRad)};
    std::array<scatter::ScatterPoint, 64> scatterPoints{};
    for (std::size_t k = 0; k < scatterPoints.size(); ++k) {
        const ScanPoint& p = points[k];
        scatterPoints[k].ground = {static_cast<float>(p.latitude * geodesy::degToRad),
                                   static_cast<float>(-p.longitude * geodesy::degToRad)};
        scatterPoints[k].field = scatter::fieldDirectionAt(p.latitude, p.longitude, *table, cell);
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const scatter::FieldAngle angle = scatter::fieldAngle(station, scatterPoints[k++ % scatterPoints.size()], 110.0f);
        benchmark::DoNotOptimize(angle);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldAngle);

}  // namespace
