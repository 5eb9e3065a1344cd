// The screen model's hot paths: the map drawn as images (start-up, every F5,
// the AU features' AND pass), whole-screen images, one text row, and the
// single pixels the scans set.
#include <benchmark/benchmark.h>

#include <memory>

#include "display/Screen.h"

namespace {

using display::PutMode;
using display::Screen;

// A screen full of a pattern that uses all 16 colours.
std::unique_ptr<Screen> patternScreen() {
    auto screen = std::make_unique<Screen>();
    for (int y = 0; y < display::screenHeightPx; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x)
            screen->pixels[std::size_t(y) * display::screenWidthPx + x] = std::uint8_t((x * 7 + y * 3 + x / 5) % 16);
    return screen;
}

void putFullScreen(benchmark::State& state, PutMode mode) {
    auto screen = patternScreen();
    const display::Image image = display::getImage(*screen, 0, 0, 639, 349);
    for (auto _ : state) {
        display::putImage(*screen, 0, 0, image.bytes, mode);
        benchmark::DoNotOptimize(screen->pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 640 * 350);
}

void BM_PutImageFullScreenCopy(benchmark::State& state) { putFullScreen(state, PutMode::Copy); }
void BM_PutImageFullScreenAnd(benchmark::State& state) { putFullScreen(state, PutMode::And); }

// The map as the map file holds it: 600 x 215 at (20, 14) and 600 x 34 at (20, 229).
void drawMapImages(benchmark::State& state, PutMode mode) {
    auto screen = patternScreen();
    const display::Image upper = display::getImage(*screen, 20, 14, 619, 228);
    const display::Image lower = display::getImage(*screen, 20, 229, 619, 262);
    for (auto _ : state) {
        display::putImage(*screen, 20, 14, upper.bytes, mode);
        display::putImage(*screen, 20, 229, lower.bytes, mode);
        benchmark::DoNotOptimize(screen->pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 600 * 249);
}

void BM_DrawMapCopy(benchmark::State& state) { drawMapImages(state, PutMode::Copy); }
void BM_DrawMapAnd(benchmark::State& state) { drawMapImages(state, PutMode::And); }

void BM_GetImageMapRow(benchmark::State& state) {
    auto screen = patternScreen();
    for (auto _ : state) benchmark::DoNotOptimize(display::getImage(*screen, 0, 14, 639, 14));
}

void BM_PrintTextRow(benchmark::State& state) {
    auto screen = std::make_unique<Screen>();
    std::string row = "Lat.: 41.725\xF8 Long.:  -72.708\xF8 FN31PR  Scattering height: 110 km";
    row.resize(display::textColumns, ' ');
    for (auto _ : state) {
        display::setTextPosition(*screen, 20, 1);
        display::printText(*screen, row);
        benchmark::DoNotOptimize(screen->pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 80);
}

// One scanned map point in world coordinates, as the area search sets it.
void BM_DrawPixelWorld(benchmark::State& state) {
    auto screen = std::make_unique<Screen>();
    display::setViewport(*screen, 20, 14, 619, 262);
    display::setWorldWindow(*screen, -130, 70, -60, 10);
    double lon = -130;
    for (auto _ : state) {
        display::drawPixel(*screen, lon, 40.0, 15);
        lon = lon > -60 ? -130 : lon + 0.117;
    }
    benchmark::DoNotOptimize(screen->pixels.data());
}

}  // namespace

BENCHMARK(BM_PutImageFullScreenCopy);
BENCHMARK(BM_PutImageFullScreenAnd);
BENCHMARK(BM_DrawMapCopy);
BENCHMARK(BM_DrawMapAnd);
BENCHMARK(BM_GetImageMapRow);
BENCHMARK(BM_PrintTextRow);
BENCHMARK(BM_DrawPixelWorld);
