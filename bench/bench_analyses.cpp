// The analyses on the bundled map and dip table, as a user runs them:
// F2's area search for FN31PR-EM79UT, F1's 13 loci around EN61, the full F3
// sweep from FN31PR (and, in the exact model, from JN45 on the Europe map and
// QF56 on the Australia map) and one F4 isocline scan (K = 7).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "features/AuScan.h"
#include "features/AuWorkingArea.h"
#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "platform/headless/ScriptPlatform.h"
#include "scatter/AreaSearch.h"
#include "scatter/FieldGeometry.h"
#include "ui/ScatterDrawing.h"
#include "scatter/LocusTracing.h"
#include "app/StartUp.h"

namespace {

struct Loaded {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io};

    // `mapName`: a bundled map ("europe"), as the command line names it; empty: the default map.
    explicit Loaded(const char* mapName = "") {
        io.mapArgument = mapName;
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(QUORVANE_DATA_DIR);
        app::startUp(program);
        std::filesystem::current_path(previous);
    }

    geodesy::GeoPoint mapFormOf(const std::string& square) {
        std::string text = square;
        const geodesy::GeoPoint radian = geodesy::gridSquareToGeo(text, program.state.gridSquareCodes, [](int) {});
        return {static_cast<float>(radian.latitude * geodesy::radToDeg),
                static_cast<float>(radian.longitude * geodesy::radToDeg)};
    }

    // Station `index` (0 or 1) at the centre of `square`, as F2 sets it.
    void setStation(int index, const std::string& square) {
        const geodesy::GeoPoint at = mapFormOf(square);
        program.state.stations[index] = {at.latitude, at.longitude, square};
    }
};

void BM_FaiAreaSearch(benchmark::State& benchState) {
    Loaded loaded;
    auto& state = loaded.program.state;
    loaded.setStation(0, "FN31PR");
    loaded.setStation(1, "EM79UT");
    for (auto _ : benchState) {
        state.analysisRunning = true;
        benchmark::DoNotOptimize(ui::searchScatterArea(loaded.program));
    }
}
BENCHMARK(BM_FaiAreaSearch)->Unit(benchmark::kMillisecond);

// The same search with the exact field (WMM2025 at 2026.0): every pixel both
// stations reach, no skips.
void BM_FaiAreaSearchExact(benchmark::State& benchState) {
    Loaded loaded;
    auto& state = loaded.program.state;
    state.fieldModel = scatter::FieldModelKind::Exact;
    state.fieldEpoch = 2026.0;
    loaded.setStation(0, "FN31PR");
    loaded.setStation(1, "EM79UT");
    for (auto _ : benchState) {
        state.analysisRunning = true;
        benchmark::DoNotOptimize(ui::searchScatterArea(loaded.program));
    }
}
BENCHMARK(BM_FaiAreaSearchExact)->Unit(benchmark::kMillisecond);

// F2 (dip table) on maps of one degree by one: the search box, many times
// the map's size, is stepped at the map's own tiny pixels; only the part on
// the map is searched. Arguments: the case (0: FN31PR-FN31PS at 110 km on
// 42 N to 41 N, 73 W to 72 W; 1: FQ50AA-FQ50AB at 120 km on 71 N to 70 N,
// 70 W to 69 W).
void BM_FaiAreaSearchSmallFrame(benchmark::State& benchState) {
    struct Frame {
        int top, bottom, left, right;
        const char* first;
        const char* second;
        float height;
    };
    static const Frame frames[] = {{42, 41, -73, -72, "FN31PR", "FN31PS", 110},
                                   {71, 70, -70, -69, "FQ50AA", "FQ50AB", 120}};
    const Frame& f = frames[benchState.range(0)];
    Loaded loaded;
    auto& state = loaded.program.state;
    state.fieldModel = scatter::FieldModelKind::Table;
    state.mapFrame.topLatitude = static_cast<float>(f.top);
    state.mapFrame.bottomLatitude = static_cast<float>(f.bottom);
    state.mapFrame.leftLongitude = static_cast<float>(f.left);
    state.mapFrame.rightLongitude = static_cast<float>(f.right);
    map::computePixelSteps(state.mapFrame);
    state.scatterGeometry.height = f.height;
    scatter::updateScatterGeometry(state.scatterGeometry);
    loaded.setStation(0, f.first);
    loaded.setStation(1, f.second);
    for (auto _ : benchState) {
        state.analysisRunning = true;
        benchmark::DoNotOptimize(ui::searchScatterArea(loaded.program));
    }
}
BENCHMARK(BM_FaiAreaSearchSmallFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IsoflectionLoci(benchmark::State& benchState) {
    Loaded loaded;
    auto& state = loaded.program.state;
    const auto scatterer = loaded.mapFormOf("EN61");
    for (auto _ : benchState) {
        state.scatterPoint.ground = {static_cast<float>(scatterer.latitude * geodesy::degToRad),
                                     static_cast<float>(-scatterer.longitude * geodesy::degToRad)};
        state.scatterPoint.field =
            scatter::fieldDirectionAt(scatterer.latitude, scatterer.longitude, state.dipTable, state.dipCell);
        ui::traceLocus(loaded.program, 90, 0);
        for (int k = 1; k <= 6; ++k) {
            ui::traceLocus(loaded.program, static_cast<float>(90 + 2 * k), k);
            ui::traceLocus(loaded.program, static_cast<float>(90 - 2 * k), k);
        }
    }
}
BENCHMARK(BM_IsoflectionLoci)->Unit(benchmark::kMillisecond);

void BM_AuWorkingArea(benchmark::State& benchState) {
    Loaded loaded;
    auto& state = loaded.program.state;
    state.userLocation = loaded.mapFormOf("FN31PR");
    state.entryText = "FN31PR";
    for (auto _ : benchState) {
        try {
            features::plotAuWorkingArea(loaded.program);
        } catch (const kernel::ReturnToMenu&) {
        }
    }
}
BENCHMARK(BM_AuWorkingArea)->Unit(benchmark::kMillisecond);

// F3 in the exact model (WMM2025 at 2026.0). Argument: the station and its
// map (0: FN31PR on the bundled map, 1: JN45 on europe, 2: QF56 on australia).
void BM_AuWorkingAreaExact(benchmark::State& benchState) {
    struct Case {
        const char* mapName;
        const char* square;
    };
    static const Case cases[] = {{"", "FN31PR"}, {"europe", "JN45"}, {"australia", "QF56"}};
    const Case& c = cases[benchState.range(0)];
    Loaded loaded(c.mapName);
    auto& state = loaded.program.state;
    state.fieldModel = scatter::FieldModelKind::Exact;
    state.fieldEpoch = 2026.0;
    state.userLocation = loaded.mapFormOf(c.square);
    state.entryText = c.square;
    for (auto _ : benchState) {
        try {
            features::plotAuWorkingArea(loaded.program);
        } catch (const kernel::ReturnToMenu&) {
        }
    }
    benchState.SetLabel(c.square);
}
BENCHMARK(BM_AuWorkingAreaExact)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AuBoundaryScan(benchmark::State& benchState) {
    Loaded loaded;
    auto& state = loaded.program.state;
    features::AuStation station;
    station.mapForm = loaded.mapFormOf("FN31PR");
    station.pointWestRad = {static_cast<float>(station.mapForm.latitude * geodesy::degToRad),
                            static_cast<float>(-station.mapForm.longitude * geodesy::degToRad)};
    for (auto _ : benchState) {
        state.analysisRunning = true;
        benchmark::DoNotOptimize(features::scanIsocline(loaded.program, station, 70.2f, 0.2f, 5));
    }
}
BENCHMARK(BM_AuBoundaryScan)->Unit(benchmark::kMillisecond);

}  // namespace
