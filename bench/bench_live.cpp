// One live step (L): the previous live result taken away, the analysis
// computed for a new pointer pixel and drawn, as a pick does at every
// pointer move; alternately at two pixels, so that every step is a new
// position. F1 at EN61 and beside it, F2's second station at EM79 and
// beside it with FN31PR as the first, F3 at FN31 and beside it; both field
// models (arguments: 0 the dip table, 1 WMM2025 at 2026.0).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/StartUp.h"
#include "features/AuWorkingArea.h"
#include "features/FaiPath.h"
#include "features/IsoflectionLoci.h"
#include "platform/headless/ScriptPlatform.h"
#include "ui/LocationEntry.h"

namespace {

struct Loaded {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io};

    explicit Loaded(bool exact) {
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(QUORVANE_DATA_DIR);
        app::startUp(program);
        std::filesystem::current_path(previous);
        program.state.liveMode = true;
        program.state.analysisRunning = true;
        if (exact) {
            program.state.fieldModel = scatter::FieldModelKind::Exact;
            program.state.fieldEpoch = 2026.0;
        }
    }
};

// Screen pixels on the bundled map (70 N to 10 N, 130 W to 60 W).
struct Pixel {
    int x, y;
};

void liveSteps(benchmark::State& benchState, const ui::LivePreview& preview, Loaded& loaded, Pixel a, Pixel b) {
    bool atA = false;
    for (auto _ : benchState) {
        atA = !atA;
        const Pixel p = atA ? a : b;
        ui::showLiveResult(loaded.program, preview, p.x, p.y);
    }
}

void BM_LiveStepF1(benchmark::State& benchState) {
    Loaded loaded(benchState.range(0) == 1);
    liveSteps(benchState, features::drawIsoflectionLoci, loaded, {388, 132}, {392, 134});
}
BENCHMARK(BM_LiveStepF1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LiveStepF2(benchmark::State& benchState) {
    Loaded loaded(benchState.range(0) == 1);
    // FN31PR, as a pick leaves it.
    loaded.program.state.stations[0] = {41.729f, -72.708f, "FN31PR"};
    liveSteps(benchState, features::drawFaiAreaFor, loaded, {419, 139}, {423, 141});
}
BENCHMARK(BM_LiveStepF2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LiveStepF3(benchmark::State& benchState) {
    Loaded loaded(benchState.range(0) == 1);
    liveSteps(benchState, features::auPreview(features::sweepAuWorkingArea), loaded, {511, 131}, {515, 133});
}
BENCHMARK(BM_LiveStepF3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
