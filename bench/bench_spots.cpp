// 100,000 cluster lines read and classed, as a busy opening's night of a
// cluster and the Reverse Beacon Network brings them: AU, FAI and Es spots
// with squares and headings, FT8 and CW skimmer lines without words (the
// distance rule), HF spots left out and announcements not read. The
// counter "lines/s" is the figure to compare.
#include <benchmark/benchmark.h>

#include <string>

#include "spots/SpotLog.h"

namespace {

const char* const shapes[] = {
    "DX de SM2CEW:    144300.0  OH8K         KP15<>KP24 AU 55a qtf20          1834Z",
    "DX de DL8EBW:    144360.0  OK1DFC       JO50<FAI>JN79 qtf150 sk          1942Z",
    "DX de G4FRE:      50125.0  EA7KW        IO91<ES>IM76 599                 1211Z",
    "DX de I5WBE:     144174.0  9A2AE        JN53<>JN75 FT8 -12dB             0812Z",
    "DX de DK8NE-#:    50098.0  LA7SIX       CW    12 dB  22 WPM  BEACON      1815Z",
    "DX de OH2AXH:    144174.0  SM2CEW       KP15 FT8                         1705Z (KP20)",
    "DX de W3LPL:      14025.0  JA1XYZ       CW 599                           2359Z",
    "WWV de W0MU <18>:   SFI=71, A=5, K=3, No Storms -> No Storms",
};

std::string lines(std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        text += shapes[k % (sizeof shapes / sizeof shapes[0])];
        text += '\n';
    }
    return text;
}

void BM_ReadAndClassify100kLines(benchmark::State& state) {
    constexpr std::size_t count = 100000;
    const std::string text = lines(count);
    spots::ReadOptions options;
    options.kIndex = 5;
    for (auto _ : state) {
        const spots::SpotLog log = spots::readSpotSource(text, options);
        benchmark::DoNotOptimize(log.spots.data());
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndClassify100kLines)->Unit(benchmark::kMillisecond);

}  // namespace
