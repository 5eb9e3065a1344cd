// The spot layer (O) with 1,000 spots in its window: a new spot comes, is
// placed, and the layer is drawn again (taken away, drawn anew), as the key
// loop does. A display frame at 60 Hz is 16.7 ms; the time per iteration is
// the figure to compare with it. The spots: 200 AU reports, each its own
// key and a reflection region of a European pair (placed once, shared), and
// 800 tropo and Es reports between squares all over Europe; the map of
// Europe with WMM2025.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/StartUp.h"
#include "features/SpotLayer.h"
#include "kernel/SpotBoard.h"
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

// 1,000 spots shown, one new AU spot arrives, the layer redrawn: all that the
// key loop does for it (features::refreshSpotLayer), in its two passes: the
// first takes the spot into the board as the mailbox's report is, asks the
// placer for it and draws the layer (the oldest AU spot gone); the second
// takes the region the placer's worker left and draws the layer with it.
// The worker's placing itself runs on its own thread, apart from the
// window, and is not counted: here the worker places nothing and the region
// is handed over as it would leave it. The 200 AU spots shown have regions
// of eight European pairs (each key its own placement), so that their
// overlap has twos, threes and more; the oldest AU spot goes as the new one
// comes (200 stay, as in a steady evening), the other 800 are tropo and Es
// reports.
void BM_SpotLayerNewAuSpotThroughTheKeyLoop(benchmark::State& benchState) {
    Loaded loaded;
    kernel::Program& program = loaded.program;
    const spaceweather::UnixSeconds now = 20436LL * 86400 + 19 * 3600 + 5 * 60;  // 2025-12-14 19:05 UTC
    program.sky.fixedNow = now;
    program.sky.kp = spaceweather::KpValue{7.0, now - 3600, 3 * 3600};
    kernel::SpotLayer& layer = program.spotLayer;
    layer.shown = true;
    const spotgeo::PlaceOptions options = ui::spotPlaceOptions(program);
    const std::pair<const char*, const char*> pairs[] = {{"JO62", "IO83"}, {"JO59", "IO91"}, {"KO09", "JO22"},
                                                         {"JO40", "IO71"}, {"KP20", "JO65"}, {"JO89", "IO93"},
                                                         {"KO25", "JO50"}, {"JO33", "IO62"}};
    std::vector<spotgeo::PlacedSpot> regions;
    for (const auto& [from, to] : pairs) {
        spots::Spot au = spotOf(0, spots::Propagation::Aurora);
        au.spotterSquare = from, au.dxSquare = to, au.headingDeg.reset();
        regions.push_back(spotgeo::placeSpot(au, options));
    }
    int next = 0;
    // AU spot k: the pair k mod 8 with a heading of its own (k / 8 mod 360
    // degrees), so that any 2,880 running numbers are as many keys, and the
    // region of its pair.
    auto auSpot = [&](int k) {
        spots::Spot spot = spotOf(k, spots::Propagation::Aurora);
        const auto& [from, to] = pairs[static_cast<std::size_t>(k) % std::size(pairs)];
        spot.spotterSquare = from, spot.dxSquare = to;
        spot.headingDeg = static_cast<float>(k / 8 % 360);
        spot.minuteOfDay = 19 * 60 + 5;
        return spot;
    };
    auto placementOf = [&](int k) {
        return std::make_shared<const spotgeo::PlacedSpot>(regions[static_cast<std::size_t>(k) % regions.size()]);
    };
    // The layer's own list, oldest last: every fifth an AU spot.
    for (; next < 1000; ++next) {
        const spots::Spot spot = next % 5 == 0 ? auSpot(next)
                                                : spotOf(next, next % 2 == 0 ? spots::Propagation::Tropo : spots::Propagation::Es);
        layer.spots.push_front(spot);
        layer.placed[kernel::spotLayerKey(spot)] = spot.propagation == spots::Propagation::Aurora
                                                       ? placementOf(next)
                                                       : std::make_shared<const spotgeo::PlacedSpot>(spotgeo::placeSpot(spot, options));
    }
    // The placer as the key loop keeps it for these conditions, with a
    // worker that places nothing until it is told to stop: the key loop
    // leaves the placing to it, and the new spots' placements are handed
    // over below.
    layer.placedUnder = ui::spotPlacingConditions(program);
    layer.placer = kernel::startSpotPlacer(options, program.state.dipTable, false);
    kernel::SpotPlacer* placer = layer.placer.get();
    placer->worker = std::thread([placer] {
        std::unique_lock<std::mutex> lock(placer->mutex);
        placer->wake.wait(lock, [placer] { return placer->stop; });
    });
    layer.heardTaken = program.spots.heard;
    features::refreshSpotLayer(program);
    long auShown = 0;
    for (const auto& [key, placed] : layer.placed) auShown += placed->placing == spotgeo::Placing::AuRegion;
    for (auto _ : benchState) {
        // The oldest AU spot goes (the list's bound or its age), ...
        for (auto it = layer.spots.end(); it != layer.spots.begin();) {
            if ((--it)->propagation == spots::Propagation::Aurora) {
                layer.spots.erase(it);
                break;
            }
        }
        // ... a new one is heard and the key loop's pass draws the layer, ...
        const spots::Spot spot = auSpot(next);
        kernel::SpotReport report;
        report.spots.push_back(spot);
        kernel::takeSpotReport(program.spots, std::move(report));
        features::refreshSpotLayer(program);
        // ... the worker leaves its region, and the next pass draws it.
        {
            const std::lock_guard<std::mutex> lock(placer->mutex);
            placer->done.emplace_back(kernel::spotLayerKey(spot), placementOf(next));
        }
        ++next;
        features::refreshSpotLayer(program);
        benchmark::DoNotOptimize(program.screen().pixels.data());
    }
    std::size_t points = 0;
    for (const spotgeo::PlacedSpot& placed : regions) points += placed.region.points.size();
    benchState.counters["AU shown"] = static_cast<double>(auShown);
    benchState.counters["region pts"] = static_cast<double>(points / regions.size());
    benchState.counters["spots shown"] = static_cast<double>(layer.spots.size());
    benchState.counters["drawn px"] = static_cast<double>(layer.drawn.size());
}
BENCHMARK(BM_SpotLayerNewAuSpotThroughTheKeyLoop)->Unit(benchmark::kMillisecond);

}  // namespace
