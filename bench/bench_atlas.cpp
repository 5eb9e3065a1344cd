// Maps made from the world atlas: reading data/world.atlas, making the map
// of a frame (the whole world, a continent, one grid square: what start-up,
// zoom and pan do), and exact F2 on continent-sized frames made from it
// (Japan PM95-PM53, Europe JN45-JO62, South America GG66-GF49) and across
// 180 degrees (the Pacific, RH91-AH16); the azimuthal view about
// JN45 made at 1,000 km, 5,000 km and the whole Earth, and exact F2 on the
// view about PM95 (1,000 km) against the frame of the same area.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/StartUp.h"
#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "map/Atlas.h"
#include "map/Frames.h"
#include "map/MapEncode.h"
#include "map/Rasterise.h"
#include "map/ViewProjection.h"
#include "platform/headless/ScriptPlatform.h"
#include "ui/ScatterDrawing.h"

namespace {

const std::string atlasPath = std::string(QUORVANE_DATA_DIR) + "/world.atlas";

const map::Atlas& atlas() {
    static const map::Atlas loaded = [] {
        map::Atlas a;
        std::string error;
        if (!map::readAtlasFile(atlasPath, a, error)) throw std::runtime_error(error);
        return a;
    }();
    return loaded;
}

void BM_ReadAtlas(benchmark::State& state) {
    for (auto _ : state) {
        map::Atlas a;
        std::string error;
        benchmark::DoNotOptimize(map::readAtlasFile(atlasPath, a, error));
    }
}
BENCHMARK(BM_ReadAtlas)->Unit(benchmark::kMillisecond);

// The map of a frame as the program makes it: rasterised and turned into the
// two images of the map view.
void makeFrame(benchmark::State& state, const map::MapRect& rect) {
    const map::Atlas& a = atlas();
    for (auto _ : state) {
        const map::MapPicture picture = map::pictureOfRaster(map::renderMap(a, rect));
        benchmark::DoNotOptimize(picture.upperImage.bytes.data());
    }
}
void BM_MakeFrameWorld(benchmark::State& state) { makeFrame(state, {90, -90, -180, 180}); }
void BM_MakeFrameContinent(benchmark::State& state) { makeFrame(state, {15, -57, -95, -30}); }  // South America
void BM_MakeFrameAcross180(benchmark::State& state) { makeFrame(state, {-30, -50, 160, 185}); }  // New Zealand
void BM_MakeFrameCity(benchmark::State& state) { makeFrame(state, {42, 41, -74, -72}); }  // FN31: one grid square
BENCHMARK(BM_MakeFrameWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeFrameContinent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeFrameAcross180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeFrameCity)->Unit(benchmark::kMillisecond);

// The azimuthal view's picture as V and zoom make it.
void makeAzimuthal(benchmark::State& state, double radiusKm) {
    const map::Atlas& a = atlas();
    const map::ViewProjection view = map::azimuthalProjection(map::MapFrame{}, 45.5, 9.0, radiusKm);
    for (auto _ : state) {
        const map::MapPicture picture = map::pictureOfRaster(map::renderAzimuthal(a, view));
        benchmark::DoNotOptimize(picture.upperImage.bytes.data());
    }
}
void BM_MakeAzimuthal1000km(benchmark::State& state) { makeAzimuthal(state, 1000); }
void BM_MakeAzimuthal5000km(benchmark::State& state) { makeAzimuthal(state, 5000); }
void BM_MakeAzimuthalWholeEarth(benchmark::State& state) { makeAzimuthal(state, 20000); }
BENCHMARK(BM_MakeAzimuthal1000km)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeAzimuthal5000km)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeAzimuthalWholeEarth)->Unit(benchmark::kMillisecond);

struct Loaded {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io};

    explicit Loaded(const char* region) : Loaded(map::findRegion(region)->rect, region) {}
    Loaded(const map::MapRect& rect, const char* name, const kernel::AzimuthalStart& azimuthal = {}) {
        program.mapRequest.fromAtlas = true;
        program.mapRequest.rect = rect;
        program.mapRequest.name = name;
        program.mapRequest.azimuthal = azimuthal;
        program.mapRequest.atlas = std::make_shared<map::Atlas>(atlas());
        program.fieldRequest.kindGiven = true;
        program.fieldRequest.kind = scatter::FieldModelKind::Exact;
        program.fieldRequest.epochGiven = true;
        program.fieldRequest.epoch = 2026.0;
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(QUORVANE_DATA_DIR);
        app::startUp(program);
        std::filesystem::current_path(previous);
    }

    void setStation(int index, const std::string& square) {
        std::string text = square;
        const geodesy::GeoPoint radian = geodesy::gridSquareToGeo(text, program.state.gridSquareCodes, [](int) {});
        program.state.stations[index] = {static_cast<float>(radian.latitude * geodesy::radToDeg),
                                         static_cast<float>(radian.longitude * geodesy::radToDeg), square};
    }
};

void exactF2(benchmark::State& benchState, Loaded& loaded, const char* first, const char* second) {
    loaded.setStation(0, first);
    loaded.setStation(1, second);
    for (auto _ : benchState) {
        loaded.program.state.analysisRunning = true;
        benchmark::DoNotOptimize(ui::searchScatterArea(loaded.program));
    }
}
void exactF2(benchmark::State& benchState, const char* region, const char* first, const char* second) {
    Loaded loaded(region);
    exactF2(benchState, loaded, first, second);
}
void BM_FaiAreaSearchExactJapan(benchmark::State& state) { exactF2(state, "japan", "PM95", "PM53"); }
void BM_FaiAreaSearchExactPacific(benchmark::State& state) { exactF2(state, "pacific", "RH91", "AH16"); }
void BM_FaiAreaSearchExactSouthAmerica(benchmark::State& state) { exactF2(state, "south-america", "GG66", "GF49"); }
// Europe has no named region: a frame of the same size as Japan's over it.
void BM_FaiAreaSearchExactEurope(benchmark::State& state) {
    Loaded loaded({60, 35, -5, 25}, "FRAME");
    exactF2(state, loaded, "JN45", "JO62");
}
BENCHMARK(BM_FaiAreaSearchExactJapan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaiAreaSearchExactEurope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaiAreaSearchExactSouthAmerica)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaiAreaSearchExactPacific)->Unit(benchmark::kMillisecond);

// The disc of 1,000 km about PM95 spans about 18 degrees of latitude and 24
// of longitude: the frame of the same area beside it.
void BM_FaiAreaSearchExactAzimuthalPm95(benchmark::State& state) {
    kernel::AzimuthalStart azimuthal;
    azimuthal.given = azimuthal.centreGiven = true;
    azimuthal.latitudeDeg = 35.5;
    azimuthal.longitudeDeg = 139.0;
    azimuthal.radiusKm = 1000;
    Loaded loaded({44, 26, 126, 152}, "FRAME", azimuthal);
    exactF2(state, loaded, "PM95", "PM53");
}
void BM_FaiAreaSearchExactSameAreaFramePm95(benchmark::State& state) {
    Loaded loaded({44, 26, 126, 152}, "FRAME");
    exactF2(state, loaded, "PM95", "PM53");
}
BENCHMARK(BM_FaiAreaSearchExactAzimuthalPm95)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaiAreaSearchExactSameAreaFramePm95)->Unit(benchmark::kMillisecond);

}  // namespace
