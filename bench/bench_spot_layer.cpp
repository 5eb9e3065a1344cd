// The spot layer (O) with 1,000 spots in its window: a new spot comes, is
// placed, and the layer is drawn again (taken away, drawn anew), as the key
// loop does. A display frame at 60 Hz is 16.7 ms; the time per iteration is
// the figure to compare with it. The spots: 200 AU reports, each its own
// key and a reflection region of a European pair (placed once, shared), and
// 800 tropo and Es reports between squares all over Europe; the map of
// Europe with WMM2025.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/StartUp.h"
#include "features/SpotLayer.h"
#include "platform/headless/ScriptPlatform.h"
#include "spotgeo/SpotGeometry.h"
#include "ui/SpotLayerView.h"

namespace {

struct Loaded {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io};

    Loaded() {
        io.mapArgument = "europe";
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(QUORVANE_DATA_DIR);
        app::startUp(program);
        std::filesystem::current_path(previous);
        program.state.fieldModel = scatter::FieldModelKind::Exact;
        program.state.fieldEpoch = 2026.5;
    }
};

std::string square(int k) {
    // Fields I to K, O and N: squares over Europe.
    const char field[2] = {static_cast<char>('I' + k % 3), static_cast<char>(k % 2 == 0 ? 'O' : 'N')};
    return std::string(field, 2) + std::to_string(k / 3 % 10) + std::to_string(k / 7 % 10);
}

spots::Spot spotOf(int k, spots::Propagation propagation) {
    spots::Spot spot;
    spot.spotter = "S" + std::to_string(k);
    spot.dx = "D" + std::to_string(k);
    spot.spotterSquare = square(k);
    spot.dxSquare = square(k * 7 + 3);
    spot.frequencyKhz = 144300;
    spot.propagation = propagation;
    spot.minuteOfDay = 19 * 60;
    // Distinct keys: the heading tells them apart.
    spot.headingDeg = static_cast<float>(k % 360);
    return spot;
}

// Arg 0: the new spot is an Es report; 1: an AU report (the overlap of the
// regions is made again).
void BM_SpotLayerRedrawAfterANewSpot(benchmark::State& benchState) {
    const bool aurora = benchState.range(0) == 1;
    Loaded loaded;
    kernel::Program& program = loaded.program;
    program.sky.fixedNow = 20436LL * 86400 + 19 * 3600 + 5 * 60;  // 2025-12-14 19:05 UTC
    kernel::SpotLayer& layer = program.spotLayer;
    layer.shown = true;
    spotgeo::PlaceOptions options = ui::spotPlaceOptions(program);
    options.kIndex = 7;
    // One region computed, shared by the AU reports.
    spots::Spot au = spotOf(0, spots::Propagation::Aurora);
    au.spotterSquare = "JO62", au.dxSquare = "IO83", au.headingDeg.reset();
    const auto region = std::make_shared<const spotgeo::PlacedSpot>(spotgeo::placeSpot(au, options));
    for (int k = 0; k < 1000; ++k) {
        const spots::Propagation kind = k < 200 ? spots::Propagation::Aurora
                                                : (k % 2 == 0 ? spots::Propagation::Tropo : spots::Propagation::Es);
        const spots::Spot spot = spotOf(k, kind);
        layer.spots.push_front(spot);
        layer.placed[kernel::spotLayerKey(spot)] =
            kind == spots::Propagation::Aurora ? region : std::make_shared<const spotgeo::PlacedSpot>(spotgeo::placeSpot(spot, options));
    }
    ui::drawSpotLayer(program);
    int next = 1000;
    bool first = true;
    for (auto _ : benchState) {
        // The new spot in the place of the last iteration's (so that 1,001
        // are shown), placed (the worker's part, apart from the window: an
        // Es report's placing, or the shared region), then the layer drawn
        // again.
        if (!first) layer.spots.pop_front();
        first = false;
        const spots::Spot spot = spotOf(next++, aurora ? spots::Propagation::Aurora : spots::Propagation::Es);
        layer.spots.push_front(spot);
        layer.placed[kernel::spotLayerKey(spot)] =
            aurora ? region : std::make_shared<const spotgeo::PlacedSpot>(spotgeo::placeSpot(spot, options));
        ui::removeSpotLayer(program);
        ui::drawSpotLayer(program);
        benchmark::DoNotOptimize(program.screen().pixels.data());
    }
    benchState.counters["drawn px"] = static_cast<double>(layer.drawn.size());
}
BENCHMARK(BM_SpotLayerRedrawAfterANewSpot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
